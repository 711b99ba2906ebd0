// Run-time binding of libPreparo.so and libParvoUpdate.so from the program
// folder (see update_bindings.h).
#include "launcher/update_bindings.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace lumeno::launcher {

namespace {

template <typename Function>
Function entryOf(const LoadedLibrary& library, const char* name) {
  return reinterpret_cast<Function>(library.entry(name));
}

std::u16string libraryPath(std::u16string_view programFolder, std::u16string_view name) {
  return joinPath(programFolder, name);
}

}  // namespace

LoadedLibrary::LoadedLibrary(const std::u16string& path) {
  // A relative path would make dlopen search: only an absolute one will do.
  if (path.empty() || path.front() != u'/') return;
  handle_ = dlopen(toNativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

LoadedLibrary::~LoadedLibrary() {
  if (handle_) dlclose(handle_);
}

void* LoadedLibrary::entry(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

PreparoBinding::PreparoBinding(std::u16string_view programFolder)
    : library(libraryPath(programFolder, kPreparoLibrary)) {
  newFunction = entryOf<NewFunction>(library, "Preparo_new");
  freeFunction = entryOf<FreeFunction>(library, "Preparo_free");
  isChangedFunction = entryOf<AskFunction>(library, "Preparo_isChanged");
  processFunction = entryOf<AskFunction>(library, "Preparo_process");
}

PreparoBinding::~PreparoBinding() { close(); }

bool PreparoBinding::open(std::u16string_view stagingFolder) {
  if (handle) return true;
  if (!newFunction) return false;
  const std::u16string folder(stagingFolder);
  handle = newFunction(folder.c_str());
  return handle != nullptr;
}

void PreparoBinding::close() {
  if (handle && freeFunction) freeFunction(&handle);
  handle = nullptr;
}

bool PreparoBinding::isChanged() { return handle && isChangedFunction && isChangedFunction(handle) != 0; }

bool PreparoBinding::process() { return handle && processFunction && processFunction(handle) != 0; }

ParvoUpdateBinding::ParvoUpdateBinding(std::u16string_view programFolder)
    : library(libraryPath(programFolder, kParvoUpdateLibrary)) {
  newFunction = entryOf<NewFunction>(library, "ParvoUpdate_new");
  freeFunction = entryOf<FreeFunction>(library, "ParvoUpdate_free");
  isChangedFunction = entryOf<AskFunction>(library, "ParvoUpdate_isChanged");
  noticeUrlFunction = entryOf<TextFunction>(library, "ParvoUpdate_getNoticeUrl");
  countFunction = entryOf<AskFunction>(library, "ParvoUpdate_getCount");
  fileNameFunction = entryOf<FileNameFunction>(library, "ParvoUpdate_getFileName");
  processFunction = entryOf<ProcessFunction>(library, "ParvoUpdate_process");
  needAfterServiceFunction = entryOf<AskFunction>(library, "ParvoUpdate_needAfterService");
}

ParvoUpdateBinding::~ParvoUpdateBinding() { close(); }

bool ParvoUpdateBinding::open(std::u16string_view stagingFolder) {
  if (handle) return true;
  if (!newFunction) return false;
  const std::u16string folder(stagingFolder);
  handle = newFunction(folder.c_str());
  return handle != nullptr;
}

void ParvoUpdateBinding::close() {
  if (handle && freeFunction) freeFunction(&handle);
  handle = nullptr;
}

bool ParvoUpdateBinding::isChanged() { return handle && isChangedFunction && isChangedFunction(handle) != 0; }

std::u16string ParvoUpdateBinding::getNoticeUrl() {
  const char16_t* text = handle && noticeUrlFunction ? noticeUrlFunction(handle) : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

int32_t ParvoUpdateBinding::getCount() {
  const int32_t count = handle && countFunction ? countFunction(handle) : 0;
  return count > 0 ? count : 0;
}

std::u16string ParvoUpdateBinding::getFileName(int32_t index) {
  const char16_t* name = handle && fileNameFunction ? fileNameFunction(handle, index) : nullptr;
  return name ? std::u16string(name) : std::u16string();
}

bool ParvoUpdateBinding::process(int32_t index, UpdateProgressFunction progress) {
  return handle && processFunction && processFunction(handle, index, progress) != 0;
}

bool ParvoUpdateBinding::needAfterService() {
  return handle && needAfterServiceFunction && needAfterServiceFunction(handle) != 0;
}

}  // namespace lumeno::launcher
