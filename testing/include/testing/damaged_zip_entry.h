// A ZIP archive damaged as a bad sector or a copy mended by a tool leaves
// it: bytes in the middle of one entry's compressed data overwritten, so
// that entry no longer inflates to what its CRC says while the directory
// and every other entry stay whole.  Header-only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumeno::testing {

namespace damagedzipdetail {

inline uint64_t little(const std::string& bytes, size_t at, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
  return value;
}

}  // namespace damagedzipdetail

// Overwrites up to `count` bytes in the middle of the compressed data of the
// entry named `name` (its local data, found through the central directory);
// false when the archive has no such entry.
inline bool overwriteEntryData(std::string& archive, std::string_view name, size_t count = 64) {
  using damagedzipdetail::little;
  const size_t end = archive.rfind(std::string_view("PK\x05\x06", 4));
  if (end == std::string::npos || end + 22 > archive.size()) return false;
  size_t record = size_t(little(archive, end + 16, 4));
  for (uint64_t entries = little(archive, end + 10, 2); entries > 0; --entries) {
    if (record + 46 > archive.size() || little(archive, record, 4) != 0x02014b50) return false;
    const size_t compressed = size_t(little(archive, record + 20, 4));
    const size_t nameLength = size_t(little(archive, record + 28, 2));
    const size_t skipped = nameLength + size_t(little(archive, record + 30, 2) + little(archive, record + 32, 2));
    const size_t local = size_t(little(archive, record + 42, 4));
    if (archive.compare(record + 46, nameLength, name) == 0) {
      if (local + 30 > archive.size()) return false;
      const size_t data = local + 30 + size_t(little(archive, local + 26, 2) + little(archive, local + 28, 2));
      const size_t overwritten = std::min(count, compressed);
      if (data + compressed > archive.size()) return false;
      std::fill_n(archive.begin() + ptrdiff_t(data + (compressed - overwritten) / 2), overwritten, '\x5a');
      return true;
    }
    record += 46 + skipped;
  }
  return false;
}

}  // namespace lumeno::testing
