// How the own-format player gets its image-book models: its open steps
// (QzxBookOpener) make one when the book turns out to be an image book, and
// each is a QzxImageBook over the book model the opener is filling, so it
// reads the model's type and image address, with the player's
// reading-position file and the store host the programs are set up with
// (for a book opened without an image address):
//
//   opener.imageBookFactory = QzxImageBookFactory(opener, readInfoPath, onPage);
//
// `onPage` is the model's page callback, set before its downloader starts:
// the player posts a redraw to its window from it, so a page drawn as
// "loading" is drawn again when its file arrives.
#pragma once

#include <string>

#include "imagebook/qzx_image_book.h"
#include "xmlbook/qzx_book_opener.h"

namespace Qorin {

// `opener` must outlive the factory.
QzxBookOpener::ImageBookFactory QzxImageBookFactory(QzxBookOpener& opener, std::u16string readInfoPath = {},
                                                    QzxImageBook::PageCallback onPage = {});

}  // namespace Qorin
