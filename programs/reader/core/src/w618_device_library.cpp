// The reader's face over the shelf services' device binding: see
// w618_device_library.h.
#include "reader/w618_device_library.h"

#include <filesystem>
#include <system_error>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/w618_device.h"

namespace Qorin {

W618DeviceLibrary::W618DeviceLibrary(MessageBoxFunction showMessage) : showMessage(std::move(showMessage)) {}

W618DeviceLibrary::~W618DeviceLibrary() = default;

std::u16string W618DeviceLibrary::DefaultLibraryPath() {
  return lumeno::joinPath(lumeno::fromNativePath(lumeno::programFolder()), shelf::kDeviceLibraryName);
}

bool W618DeviceLibrary::Load(std::u16string_view libraryPath) {
  module = std::make_unique<shelf::W618Device>(shelf::W618Device::LibraryFile{std::u16string(libraryPath)});
  if (module->loadError() != 0) {
    if (showMessage) showMessage(lumeno::u16format(u"ErrorCode : %d", module->loadError()));
    module.reset();
    return false;
  }
  return module->complete();
}

std::u16string W618DeviceLibrary::GetDevicePath() {
  if (!devicePath.empty()) {
    std::error_code error;
    if (std::filesystem::exists(lumeno::toNativePath(devicePath), error)) return devicePath;
    devicePath.clear();
  }
  if (!module || !module->complete()) return {};
  module->status();  // prepares the library and counts the devices
  // Every device is asked; the last one that can be selected wins.
  for (int index = 0; index < module->connectedCount(); ++index) {
    if (std::optional<std::u16string> folder = module->deviceFolder(index)) devicePath = std::move(*folder);
  }
  return devicePath;
}

}  // namespace Qorin
