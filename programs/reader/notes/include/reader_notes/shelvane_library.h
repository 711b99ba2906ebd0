// Binds the reader to the library module: libShelvane.so is loaded once by
// absolute path from the program folder, and every book then gets a
// `ShelvaneReadInfoContext` over a table of its own from `Shelvane_new`,
// and a book whose player keeps its place itself is recorded as read
// through such a table.  Without the library the players get no context and
// keep no notes, and nothing is recorded.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "reader/read_info_context.h"
#include "reader/reader_services.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "shelvane/shelvane.h"

namespace Qorin {

// The maker of note contexts whose tables come from newTable.
ReadInfoContextMaker MakeShelvaneContextMaker(ShelvaneNewFunction newTable);

// The recorder of books read whose tables come from newTable: the book's
// store keys are read from its file name as the shelf names its files.
LastReadRecorder MakeShelvaneLastReadRecorder(ShelvaneNewFunction newTable);

// `Shelvane_new` of "libShelvane.so" in the folder (loaded on the first
// call and kept for the program's life); null when the folder is not
// absolute or the library or its entry is missing.
ShelvaneNewFunction LoadShelvaneFromFolder(std::u16string_view programFolder);

// `Shelvane_takeDamageNotice` of the same library as a taker of its notice
// about damaged library files; null when it cannot be loaded.
LibraryNoticeTaker LoadShelvaneNoticeFromFolder(std::u16string_view programFolder);

// `Shelvane_damageNoticeSeen` of the same library: the notice taken last
// was seen; null when it cannot be loaded.
LibraryNoticeSeen LoadShelvaneNoticeSeenFromFolder(std::u16string_view programFolder);

// The program's end, once its window is gone: gives the notes the closed
// books' module objects still send (the place saved at the close) up to
// `limit` to reach the store (`Shelvane_endCloseUploads` of the same
// library); nothing when it cannot be loaded.
void EndShelvaneCloseUploads(std::u16string_view programFolder, std::chrono::milliseconds limit);

// Puts the maker, the recorder and the notice taker over the program
// folder's library in the services; false (nothing put) when it cannot be
// loaded.
bool InstallShelvaneNoteContexts(ReaderServices& services, std::u16string_view programFolder);

// Opens the library once, at the program's start and before any window or
// book reads its files, so that a damaged file is recovered there (and
// only there): the notes' tables made later share what this one opened.
// The library stays open while the answer lives.  Null (and no library
// folder made) when there is no library folder or no library module.
std::shared_ptr<Shelvane_Tag> OpenShelvaneLibrary(std::u16string_view programFolder);

}  // namespace Qorin
