// Loading libShelvane.so and installing the note contexts over it (see
// shelvane_library.h).
#include "reader_notes/shelvane_library.h"

#include <dlfcn.h>

#include "platform/paths.h"
#include "reader_notes/shelvane_read_info_context.h"

namespace Qorin {

ReadInfoContextMaker MakeShelvaneContextMaker(ShelvaneNewFunction newTable) {
  return [newTable](COstraNav& engine, std::u16string_view bookFile, std::u16string_view memberNumber) {
    return std::make_unique<ShelvaneReadInfoContext>(newTable ? newTable() : nullptr, engine, bookFile,
                                                     memberNumber);
  };
}

ShelvaneNewFunction LoadShelvaneFromFolder(std::u16string_view programFolder) {
  // A relative path would make dlopen search the library path: only the
  // program folder's own copy will do.
  if (programFolder.empty() || programFolder.front() != u'/') return nullptr;
  const std::u16string path = lumeno::joinPath(programFolder, u"libShelvane.so");
  // The library stays loaded for the program's life: tables handed out
  // live until their books close, which may be at exit.
  void* handle = dlopen(lumeno::toNativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return reinterpret_cast<ShelvaneNewFunction>(dlsym(handle, "Shelvane_new"));
}

bool InstallShelvaneNoteContexts(std::u16string_view programFolder) {
  const ShelvaneNewFunction newTable = LoadShelvaneFromFolder(programFolder);
  if (!newTable) return false;
  SetReadInfoContextMaker(MakeShelvaneContextMaker(newTable));
  return true;
}

}  // namespace Qorin
