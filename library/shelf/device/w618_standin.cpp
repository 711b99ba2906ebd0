// The project's stand-in for the e-reader's device library (libqztW618.so):
// the folders named by the setting HKCU "Software\Lumeno\W618" value
// "DeviceFolders" (separated by ";") are the devices; each folder that
// exists counts as one connected device, whose book folder is the folder
// itself.  The shelf reaches it only through the five entry points below,
// as it would reach the maker's library.
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

constexpr size_t kRecordSize = 384;
constexpr size_t kFolderOffset = 112;

std::mutex stateMutex;
std::vector<std::string> connected;  // the connected devices' folders, CP949
int loadedIndex = -1;

std::vector<std::string> configuredFolders() {
  const auto setting =
      lumeno::readRegistryString(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\W618", u"DeviceFolders");
  std::vector<std::string> folders;
  if (!setting) return folders;
  std::u16string_view rest = *setting;
  while (!rest.empty()) {
    const size_t end = rest.find(u';');
    const std::u16string_view folder = lumeno::trim(rest.substr(0, end));
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(lumeno::toNativePath(folder), error)) {
      folders.push_back(lumeno::utf16ToCp949(folder));
    }
    rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
  }
  return folders;
}

}  // namespace

LUMENO_API void NprInit() {
  std::lock_guard lock(stateMutex);
  connected = configuredFolders();
  loadedIndex = -1;
}

LUMENO_API int NprGetConnectedCount() {
  std::lock_guard lock(stateMutex);
  return static_cast<int>(connected.size());
}

LUMENO_API int NprLoadDeviceInfo(int index) {
  std::lock_guard lock(stateMutex);
  if (index < 0 || index >= static_cast<int>(connected.size())) return 0;
  // A folder that went away since the count is a device that was unplugged.
  std::error_code error;
  if (!std::filesystem::is_directory(lumeno::toNativePath(lumeno::cp949ToUtf16(connected[index])), error)) return 0;
  loadedIndex = index;
  return 1;
}

LUMENO_API void NprGetDeviceInfo(void* record) {
  std::lock_guard lock(stateMutex);
  if (!record || loadedIndex < 0) return;
  const std::string& folder = connected[static_cast<size_t>(loadedIndex)];
  const size_t length = std::min(folder.size(), kRecordSize - kFolderOffset - 1);
  std::memcpy(static_cast<char*>(record) + kFolderOffset, folder.data(), length);
  static_cast<char*>(record)[kFolderOffset + length] = '\0';
}

#ifndef LUMENO_STANDIN_WITHOUT_GET_VALUE  // the broken variant of the binding's tests
LUMENO_API int NprGetValue() { return 0; }
#endif
