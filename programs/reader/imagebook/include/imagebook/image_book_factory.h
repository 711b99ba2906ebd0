// How the own-format player gets its image-book models: its open steps
// (QzxBookOpener) make one when the book turns out to be an image book, and
// each is a QzxImageBook over the book model the opener is filling, so it
// reads the model's type, image address and reading-position file.
//
//   opener.imageBookFactory = QzxImageBookFactory(opener);
//
// The player then gives the model a page callback (SetPageCallback) that
// posts a redraw to its window, so a page drawn as "loading" is drawn again
// when its file arrives.
#pragma once

#include "xmlbook/qzx_book_opener.h"

namespace Qorin {

// `opener` must outlive the factory.
QzxBookOpener::ImageBookFactory QzxImageBookFactory(QzxBookOpener& opener);

}  // namespace Qorin
