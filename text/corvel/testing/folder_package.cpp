// Reading a folder into an in-memory package.
#include "folder_package.h"

#include <fstream>
#include <sstream>

#include "memory_package.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// A file that cannot be opened gives an empty string, not an error, so it still enters the package
// with no bytes.
std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool pngSize(const std::string& bytes, SIZE& size) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1A\n";
  // The size fields end at byte 24, so this length check keeps the reads below in bounds.
  if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0) return false;
  auto bigEndian32 = [&](size_t at) {
    // The uint8_t casts stop a negative char from sign-extending over the higher bytes; 00 00 01
    // 90 reads as 400.
    return int32_t((uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
                   (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3])));
  };
  size = SIZE{bigEndian32(16), bigEndian32(20)};
  return true;
}

}  // namespace

void addFolderToPackage(const std::filesystem::path& root, MemoryPackage& package) {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
    if (!entry.is_regular_file()) continue;
    std::u16string path = lumeno::utf8ToUtf16(std::filesystem::relative(entry.path(), root).generic_string());
    std::string bytes = readBytes(entry.path());
    SIZE size;
    // The size must be taken before addFile, which is given the moved bytes.
    if (pngSize(bytes, size)) package.imageSizes[path] = size;
    package.addFile(path, std::move(bytes));
  }
}

}  // namespace Qorin
