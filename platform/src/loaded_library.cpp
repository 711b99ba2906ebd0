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

namespace {

// The folder of the loaded file that holds this function: an absolute path
// the loader itself recorded, never one taken from the environment.
std::u16string folderOfThisCode() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&folderOfThisCode), &info) || !info.dli_fname) return {};
  const std::u16string file = fromNativePath(info.dli_fname);
  return std::u16string(parentPath(file));
}

}  // namespace

LoadedLibrary programLibrary(std::u16string_view fileName) {
  LoadedLibrary library(joinPath(fromNativePath(programFolder()), fileName));
  if (!library.loaded()) library = LoadedLibrary(joinPath(folderOfThisCode(), fileName));
  return library;
}

}  // namespace lumeno
