// W618DeviceLibrary: the reader's binding to the maker's e-reader device
// library, used by the main window's command that copies the open book to
// the device.  It is a thin face over the shelf services' binding
// (shelf::W618Device), which owns the loaded library and its entry points:
// this class names the library file itself, tells the user when the file
// cannot be loaded, and remembers the device folder found last, asking the
// library again only when that folder has gone (the device was unplugged).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace shelf {
class W618Device;
}

namespace Qorin {

class W618DeviceLibrary {
 public:
  // Shows a text in a message box with an OK button and the program's title.
  using MessageBoxFunction = std::function<void(const std::u16string& text)>;

  explicit W618DeviceLibrary(MessageBoxFunction showMessage = {});
  ~W618DeviceLibrary();
  W618DeviceLibrary(const W618DeviceLibrary&) = delete;
  W618DeviceLibrary& operator=(const W618DeviceLibrary&) = delete;

  // The device library in the program folder, as the main window loads it.
  static std::u16string DefaultLibraryPath();

  // Loads the library file `libraryPath`.  When the file cannot be loaded
  // the user is shown "ErrorCode : <errno>" and false comes back; a library
  // lacking one of the five entry points gives false without a message (the
  // shelf services' binding does not keep it, so nothing ever calls it).
  bool Load(std::u16string_view libraryPath);

  // The book folder of the connected device: the folder found last while it
  // still exists, else the folder of the last device the library can select
  // (empty when there is none, or nothing was loaded).
  std::u16string GetDevicePath();

 private:
  MessageBoxFunction showMessage;
  std::unique_ptr<shelf::W618Device> module;
  std::u16string devicePath;
};

}  // namespace Qorin
