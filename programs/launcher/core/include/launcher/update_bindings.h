// The launcher's bindings of the two update libraries, loaded at run time
// rather than linked: `PreparoBinding` (libPreparo.so, which brings the
// prepared files into place) and `ParvoUpdateBinding` (libParvoUpdate.so,
// which finds and installs the product's changed files).
//
// A library is opened only by its absolute path in the launcher's own
// program folder, never through the library search order, so a library
// planted elsewhere (LD_LIBRARY_PATH, the working folder) is never run.
// Every wrapper answers false, 0 or null when the library or one of its
// entry points is missing, or when no update handle is open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/loaded_library.h"

namespace lumeno::launcher {

// The libraries' file names in the program folder.
inline constexpr std::u16string_view kPreparoLibrary = u"libPreparo.so";
inline constexpr std::u16string_view kParvoUpdateLibrary = u"libParvoUpdate.so";

// The progress function handed to ParvoUpdate_process: (total bytes of the
// file, -1 without a length; bytes written in this step).  The library
// ignores its answer.
using UpdateProgressFunction = int32_t (*)(int32_t total, int32_t bytesThisStep);

// What both bindings share: the library, its new and free entry points and
// the one handle they make.  `open` is true when a handle exists already or
// the new function gave one; `close` frees it.
template <typename Handle>
class UpdateLibraryBinding {
 public:
  bool open(std::u16string_view stagingFolder) {
    if (handle) return true;
    if (!newFunction) return false;
    const std::u16string folder(stagingFolder);
    handle = newFunction(folder.c_str());
    return handle != nullptr;
  }
  void close() {
    if (handle && freeFunction) freeFunction(&handle);
    handle = nullptr;
  }

 protected:
  using AskFunction = int32_t (*)(Handle*);

  UpdateLibraryBinding(std::u16string_view programFolder, std::u16string_view libraryName, const char* newName,
                       const char* freeName);
  ~UpdateLibraryBinding() { close(); }
  UpdateLibraryBinding(const UpdateLibraryBinding&) = delete;
  UpdateLibraryBinding& operator=(const UpdateLibraryBinding&) = delete;

  // The answer of an entry point that asks the handle a yes-or-no question.
  bool ask(AskFunction function) const { return handle && function && function(handle) != 0; }

  lumeno::LoadedLibrary library;
  Handle* handle = nullptr;

 private:
  Handle* (*newFunction)(const char16_t*) = nullptr;
  void (*freeFunction)(Handle**) = nullptr;
};

struct PreparoHandle;
struct ParvoUpdateHandle;

class PreparoBinding : public UpdateLibraryBinding<PreparoHandle> {
 public:
  // Loads libPreparo.so from `programFolder`.
  explicit PreparoBinding(std::u16string_view programFolder);

  bool isChanged() const { return ask(isChangedFunction); }
  bool process() const { return ask(processFunction); }

 private:
  AskFunction isChangedFunction = nullptr;
  AskFunction processFunction = nullptr;
};

class ParvoUpdateBinding : public UpdateLibraryBinding<ParvoUpdateHandle> {
 public:
  // Loads libParvoUpdate.so from `programFolder`.
  explicit ParvoUpdateBinding(std::u16string_view programFolder);

  bool isChanged() const { return ask(isChangedFunction); }
  // The notice page's address from the manifest; empty when it gives none.
  std::u16string getNoticeUrl() const;
  int32_t getCount() const;
  // The destination name of file `index`; empty for an index out of range.
  std::u16string getFileName(int32_t index) const;
  bool process(int32_t index, UpdateProgressFunction progress) const;
  bool needAfterService() const { return ask(needAfterServiceFunction); }
  // Ends the transfer of a process running on another thread, and any later
  // process; nothing when the library has no stop.
  void stop() const {
    if (handle && stopFunction) stopFunction(handle);
  }

 private:
  AskFunction isChangedFunction = nullptr;
  const char16_t* (*noticeUrlFunction)(ParvoUpdateHandle*) = nullptr;
  AskFunction countFunction = nullptr;
  const char16_t* (*fileNameFunction)(ParvoUpdateHandle*, int32_t) = nullptr;
  int32_t (*processFunction)(ParvoUpdateHandle*, int32_t, UpdateProgressFunction) = nullptr;
  AskFunction needAfterServiceFunction = nullptr;
  void (*stopFunction)(ParvoUpdateHandle*) = nullptr;
};

}  // namespace lumeno::launcher
