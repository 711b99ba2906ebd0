// Run-time binding of libPreparo.so and libParvoUpdate.so from the program
// folder (see update_bindings.h).
#include "launcher/update_bindings.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace lumeno::launcher {

LoadedLibrary::LoadedLibrary(const std::u16string& path) {
  // A relative path would make dlopen search: only an absolute one will do.
  if (path.empty() || path.front() != u'/') return;
  handle_ = dlopen(toNativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

LoadedLibrary::~LoadedLibrary() {
  if (handle_) dlclose(handle_);
}

void* LoadedLibrary::entry(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

template <typename Handle>
UpdateLibraryBinding<Handle>::UpdateLibraryBinding(std::u16string_view programFolder, std::u16string_view libraryName,
                                                   const char* newName, const char* freeName)
    : library(joinPath(programFolder, libraryName)) {
  newFunction = entry<decltype(newFunction)>(newName);
  freeFunction = entry<decltype(freeFunction)>(freeName);
}

template class UpdateLibraryBinding<PreparoHandle>;
template class UpdateLibraryBinding<ParvoUpdateHandle>;

PreparoBinding::PreparoBinding(std::u16string_view programFolder)
    : UpdateLibraryBinding(programFolder, kPreparoLibrary, "Preparo_new", "Preparo_free") {
  isChangedFunction = entry<AskFunction>("Preparo_isChanged");
  processFunction = entry<AskFunction>("Preparo_process");
}

ParvoUpdateBinding::ParvoUpdateBinding(std::u16string_view programFolder)
    : UpdateLibraryBinding(programFolder, kParvoUpdateLibrary, "ParvoUpdate_new", "ParvoUpdate_free") {
  isChangedFunction = entry<AskFunction>("ParvoUpdate_isChanged");
  noticeUrlFunction = entry<decltype(noticeUrlFunction)>("ParvoUpdate_getNoticeUrl");
  countFunction = entry<AskFunction>("ParvoUpdate_getCount");
  fileNameFunction = entry<decltype(fileNameFunction)>("ParvoUpdate_getFileName");
  processFunction = entry<decltype(processFunction)>("ParvoUpdate_process");
  needAfterServiceFunction = entry<AskFunction>("ParvoUpdate_needAfterService");
}

std::u16string ParvoUpdateBinding::getNoticeUrl() const {
  const char16_t* text = handle && noticeUrlFunction ? noticeUrlFunction(handle) : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

int32_t ParvoUpdateBinding::getCount() const {
  const int32_t count = handle && countFunction ? countFunction(handle) : 0;
  return count > 0 ? count : 0;
}

std::u16string ParvoUpdateBinding::getFileName(int32_t index) const {
  const char16_t* name = handle && fileNameFunction ? fileNameFunction(handle, index) : nullptr;
  return name ? std::u16string(name) : std::u16string();
}

bool ParvoUpdateBinding::process(int32_t index, UpdateProgressFunction progress) const {
  return handle && processFunction && processFunction(handle, index, progress) != 0;
}

}  // namespace lumeno::launcher
