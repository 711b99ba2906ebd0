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

namespace lumeno::launcher {

// The libraries' file names in the program folder.
inline constexpr std::u16string_view kPreparoLibrary = u"libPreparo.so";
inline constexpr std::u16string_view kParvoUpdateLibrary = u"libParvoUpdate.so";

// The progress function handed to ParvoUpdate_process: (total bytes of the
// file, -1 without a length; bytes written in this step).  It answers
// non-zero to go on and 0 to stop the transfer.
using UpdateProgressFunction = int32_t (*)(int32_t total, int32_t bytesThisStep);

// dlopen by absolute path; closed when destroyed.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::u16string& path);
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The entry point of that name, or null.
  void* entry(const char* name) const;

 private:
  void* handle_ = nullptr;
};

class PreparoBinding {
 public:
  // Loads libPreparo.so from `programFolder`.
  explicit PreparoBinding(std::u16string_view programFolder);
  ~PreparoBinding();
  PreparoBinding(const PreparoBinding&) = delete;
  PreparoBinding& operator=(const PreparoBinding&) = delete;

  // True when a handle is open already or Preparo_new gave one.
  bool open(std::u16string_view stagingFolder);
  void close();
  bool isChanged();
  bool process();

 private:
  struct Handle;
  using NewFunction = Handle* (*)(const char16_t*);
  using FreeFunction = void (*)(Handle**);
  using AskFunction = int32_t (*)(Handle*);

  LoadedLibrary library;
  NewFunction newFunction = nullptr;
  FreeFunction freeFunction = nullptr;
  AskFunction isChangedFunction = nullptr;
  AskFunction processFunction = nullptr;
  Handle* handle = nullptr;
};

class ParvoUpdateBinding {
 public:
  // Loads libParvoUpdate.so from `programFolder`.
  explicit ParvoUpdateBinding(std::u16string_view programFolder);
  ~ParvoUpdateBinding();
  ParvoUpdateBinding(const ParvoUpdateBinding&) = delete;
  ParvoUpdateBinding& operator=(const ParvoUpdateBinding&) = delete;

  bool open(std::u16string_view stagingFolder);
  void close();
  bool isChanged();
  // The notice page's address from the manifest; empty when it gives none.
  std::u16string getNoticeUrl();
  int32_t getCount();
  // The destination name of file `index`; empty for an index out of range.
  std::u16string getFileName(int32_t index);
  bool process(int32_t index, UpdateProgressFunction progress);
  bool needAfterService();

 private:
  struct Handle;
  using NewFunction = Handle* (*)(const char16_t*);
  using FreeFunction = void (*)(Handle**);
  using AskFunction = int32_t (*)(Handle*);
  using TextFunction = const char16_t* (*)(Handle*);
  using FileNameFunction = const char16_t* (*)(Handle*, int32_t);
  using ProcessFunction = int32_t (*)(Handle*, int32_t, UpdateProgressFunction);

  LoadedLibrary library;
  NewFunction newFunction = nullptr;
  FreeFunction freeFunction = nullptr;
  AskFunction isChangedFunction = nullptr;
  TextFunction noticeUrlFunction = nullptr;
  AskFunction countFunction = nullptr;
  FileNameFunction fileNameFunction = nullptr;
  ProcessFunction processFunction = nullptr;
  AskFunction needAfterServiceFunction = nullptr;
  Handle* handle = nullptr;
};

}  // namespace lumeno::launcher
