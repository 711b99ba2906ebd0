// `W618Device`: the shelf's binding to the maker's e-reader.  It loads the
// device library from the program folder at run time, asks it whether a
// device is connected and where that device keeps its books, and copies an
// own-format book (".qzb") there with progress.  The device-copy dialog
// makes one per run on its worker thread.
//
// The device library's five entry points are all the shelf relies on; the
// project ships a stand-in (libqztW618.so, library/shelf/device) that treats
// configured folders as connected devices.  The reader's device binding is a
// thin face over this one (it names the library file itself and asks for
// each device's folder).  Also the three small path functions the copy and
// the shelf's launcher object use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/loaded_library.h"

namespace shelf {

inline constexpr char16_t kDeviceLibraryName[] = u"libqztW618.so";

// Status codes.
inline constexpr int kDeviceReady = 0;         // a device is connected; or: the book was copied
inline constexpr int kDeviceNoLibrary = 1;     // the library or an entry point is missing
inline constexpr int kDeviceNotConnected = 3;  // no device, or no device names its book folder
inline constexpr int kDeviceCopyFailed = 5;

class W618Device {
 public:
  // (total bytes, bytes copied so far), on the copying thread.
  using Progress = std::function<void(int64_t total, int64_t copied)>;

  // Loads the device library from `programFolder` (with or without a
  // trailing separator).
  explicit W618Device(std::u16string_view programFolder);
  // Loads the device library file `libraryPath` itself.
  struct LibraryFile {
    std::u16string path;
  };
  explicit W618Device(LibraryFile library);
  ~W618Device();
  W618Device(const W618Device&) = delete;
  W618Device& operator=(const W618Device&) = delete;

  void unload();
  // kDeviceReady, kDeviceNoLibrary or kDeviceNotConnected; keeps the count.
  int status();
  // The book folder of the first connected device whose information loads;
  // empty when none does.
  std::u16string getDevicePath();
  // Copies the ".qzb" book beside `bookPath` into the device's book folder:
  // kDeviceReady, kDeviceNotConnected (no device, or none names a folder:
  // nothing is copied anywhere else) or kDeviceCopyFailed.
  int copyBookToDevice(std::u16string_view bookPath, const Progress& progress);
  bool copyBook(std::u16string_view bookPath, std::u16string_view deviceFolder, const Progress& progress);
  // Copies through "<target>.part", renamed when complete, so a broken copy
  // never leaves a cut book on the device.
  static bool copyFile(std::u16string_view source, std::u16string_view target, const Progress& progress);

  // The library path loaded (for the tests and messages).
  const std::u16string& libraryPath() const { return libraryPath_; }
  // Why the library file could not be loaded, errno-style (ENOENT: no such
  // file; ENOEXEC: not a loadable library); 0 when it loaded, even if it
  // was then refused for lacking an entry point.
  int loadError() const { return loadError_; }
  // Whether the library is bound: loaded with all five entry points.
  bool complete() const { return module_.loaded(); }
  // The devices counted by the last status().
  int connectedCount() const { return count_; }
  // The book folder of device `index`; none when the library cannot select
  // that device (its information does not load).
  std::optional<std::u16string> deviceFolder(int index);

 private:
  using InitFn = void (*)();
  using CountFn = int (*)();
  using LoadInfoFn = int (*)(int);
  using GetInfoFn = void (*)(void*);
  using GetValueFn = int (*)();

  lumeno::LoadedLibrary module_;
  int loadError_ = 0;
  std::u16string libraryPath_;
  InitFn init_ = nullptr;
  CountFn connectedCount_ = nullptr;
  LoadInfoFn loadDeviceInfo_ = nullptr;
  GetInfoFn getDeviceInfo_ = nullptr;
  GetValueFn getValue_ = nullptr;
  int count_ = 0;
};

// "C:\Book\a.qzb": file title "a", extension ".qzb", folder "C:\Book\".
// Either separator is accepted; a folder over 259 characters, or a name or
// extension over 255, gives the empty text.
std::u16string pathFileTitle(std::u16string_view path);
std::u16string pathExtension(std::u16string_view path);
std::u16string pathFolder(std::u16string_view path);

}  // namespace shelf
