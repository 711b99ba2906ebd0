// Binds the reader to the library module: libShelvane.so is loaded once by
// absolute path from the program folder, and every book then gets a
// `ShelvaneReadInfoContext` over a table of its own from `Shelvane_new`.
// Without the library the players get no context and keep no notes.
#pragma once

#include <string_view>

#include "reader/read_info_context.h"
#include "reader/reader_services.h"
#include "shelvane/shelvane.h"

namespace Qorin {

using ShelvaneNewFunction = Shelvane_Tag* (*)();

// The maker of note contexts whose tables come from newTable.
ReadInfoContextMaker MakeShelvaneContextMaker(ShelvaneNewFunction newTable);

// `Shelvane_new` of "libShelvane.so" in the folder (loaded on the first
// call and kept for the program's life); null when the folder is not
// absolute or the library or its entry is missing.
ShelvaneNewFunction LoadShelvaneFromFolder(std::u16string_view programFolder);

// Puts the maker over the program folder's library in the services; false
// (nothing put) when it cannot be loaded.
bool InstallShelvaneNoteContexts(ReaderServices& services, std::u16string_view programFolder);

}  // namespace Qorin
