// Which movie a Flash book or a page's Flash object plays, and handing it to
// the Flash window.  Movies come only from the book: an entry of its
// package, or a file inside the book's folder; a path that leaves the
// folder names no movie.  The bytes go to the window in memory, so no movie
// is ever written out or read from anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "reader_flash/flash_window.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

// The path of the model's first Flash object: as written for types 11 and
// 13; for type 12 the file it names inside the book's folder (empty when it
// would leave the folder); empty for other types or without one.
std::u16string FlashFilePath(const QzxBook& book);

// Shows the movie of a Flash book (types 10 to 13) over `rect`; other
// types, or a movie that cannot be found, show nothing.
void ShowFlashBook(QzxBook* book, CFlashDlg* flash, const RECT& rect);

// Shows the movie of a package Flash book: 1 shown, -2 no model, -3 the
// type is not 11 or 13, -4 a type-11 book without a Flash object.
int32_t ShowEmbeddedFlash(QzxBook* book, CFlashDlg* flash, const RECT& rect);

// Plays a movie held in memory (a page's Flash object), named `name`.
int32_t PlayFlashBytes(CFlashDlg* flash, std::string_view bytes, const RECT& rect, const std::u16string& name);

// Plays the movie file a page's Flash object names inside the book's folder
// over `rect`; false (nothing shown) when the path leaves the folder or the
// file cannot be read.
bool PlayFlashFileOfBook(const QzxBook& book, CFlashDlg* flash, std::u16string_view contentPath, const RECT& rect);

// The movie file of a type-12 book, read only when it lies inside the
// book's folder (links resolved); empty otherwise.
std::string ReadFlashFileInFolder(const QzxBook& book, const std::u16string& file);

}  // namespace Qorin
