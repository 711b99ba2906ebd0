// Run-time loading over dlopen (see loaded_library.h).
#include "platform/loaded_library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/known_folders.h"
#include "platform/paths.h"

namespace lumeno {

LoadedLibrary::LoadedLibrary(std::u16string_view absolutePath) {
  if (absolutePath.empty() || absolutePath.front() != u'/') return;
  handle_ = dlopen(toNativePath(absolutePath).c_str(), RTLD_NOW | RTLD_LOCAL);
}

LoadedLibrary::~LoadedLibrary() { unload(); }

LoadedLibrary::LoadedLibrary(LoadedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

LoadedLibrary& LoadedLibrary::operator=(LoadedLibrary&& other) noexcept {
  if (this != &other) {
    unload();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void LoadedLibrary::unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* LoadedLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

LoadedLibrary programLibrary(std::u16string_view fileName) {
  return LoadedLibrary(joinPath(fromNativePath(programFolder()), fileName));
}

}  // namespace lumeno
