// Run-time binding of libPreparo.so and libParvoUpdate.so from the program
// folder (see update_bindings.h).
#include "launcher/update_bindings.h"

#include "platform/paths.h"

namespace lumeno::launcher {

// Looks up the two entries by name and creates no library object yet. A relative folder gives a
// relative library path, which the tests expect open() to refuse.
template <typename Handle>
UpdateLibraryBinding<Handle>::UpdateLibraryBinding(std::u16string_view programFolder, std::u16string_view libraryName,
                                                   const char* newName, const char* freeName)
    : library(joinPath(programFolder, libraryName)) {
  // The pointer type is taken from the field, so the two cannot drift apart; the compiler cannot
  // check either against what the library exports under that name.
  newFunction = library.entry<decltype(newFunction)>(newName);
  freeFunction = library.entry<decltype(freeFunction)>(freeName);
}

template class UpdateLibraryBinding<PreparoHandle>;
template class UpdateLibraryBinding<ParvoUpdateHandle>;

PreparoBinding::PreparoBinding(std::u16string_view programFolder)
    : UpdateLibraryBinding(programFolder, kPreparoLibrary, "Preparo_new", "Preparo_free") {
  isChangedFunction = library.entry<AskFunction>("Preparo_isChanged");
  processFunction = library.entry<AskFunction>("Preparo_process");
}

ParvoUpdateBinding::ParvoUpdateBinding(std::u16string_view programFolder)
    : UpdateLibraryBinding(programFolder, kParvoUpdateLibrary, "ParvoUpdate_new", "ParvoUpdate_free") {
  isChangedFunction = library.entry<AskFunction>("ParvoUpdate_isChanged");
  noticeUrlFunction = library.entry<decltype(noticeUrlFunction)>("ParvoUpdate_getNoticeUrl");
  countFunction = library.entry<AskFunction>("ParvoUpdate_getCount");
  fileNameFunction = library.entry<decltype(fileNameFunction)>("ParvoUpdate_getFileName");
  processFunction = library.entry<decltype(processFunction)>("ParvoUpdate_process");
  needAfterServiceFunction = library.entry<AskFunction>("ParvoUpdate_needAfterService");
  stopFunction = library.entry<decltype(stopFunction)>("ParvoUpdate_stop");
}

// A missing entry, an unopened library and a null answer all give the same empty string, so
// callers cannot tell them apart.
std::u16string ParvoUpdateBinding::getNoticeUrl() const {
  const char16_t* text = handle && noticeUrlFunction ? noticeUrlFunction(handle) : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

// A negative count becomes 0: for -1 the worker reports 0 files, skips its loop and ends as done.
int32_t ParvoUpdateBinding::getCount() const {
  const int32_t count = handle && countFunction ? countFunction(handle) : 0;
  return count > 0 ? count : 0;
}

std::u16string ParvoUpdateBinding::getFileName(int32_t index) const {
  const char16_t* name = handle && fileNameFunction ? fileNameFunction(handle, index) : nullptr;
  return name ? std::u16string(name) : std::u16string();
}

// Any nonzero answer counts as success. False also covers a library that is not open or lacks the
// entry, and the worker ends its whole run on it.
bool ParvoUpdateBinding::process(int32_t index, UpdateProgressFunction progress) const {
  return handle && processFunction && processFunction(handle, index, progress) != 0;
}

}  // namespace lumeno::launcher
