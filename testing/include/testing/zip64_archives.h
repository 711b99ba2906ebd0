// ZIP64 archives written by hand for the tests of many entries and of the
// directory budget: libzip's writer takes far longer for tens of thousands
// of entries, and a directory over the budget is hundreds of megabytes that
// need not exist.  Header-only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumeno::testing {

namespace zip64detail {

inline void put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// The ZIP64 end record of a directory of `members` members and `bytes` bytes
// at `offset`, the record itself at `end64`, its locator, and the end record
// of 16-bit counts that defers to them.
inline std::string endRecords(uint64_t members, uint64_t bytes, uint64_t offset, uint64_t end64) {
  std::string end;
  put(end, 0x06064b50, 4), put(end, 44, 8), put(end, 45, 2), put(end, 45, 2), put(end, 0, 4), put(end, 0, 4);
  put(end, members, 8), put(end, members, 8), put(end, bytes, 8), put(end, offset, 8);
  put(end, 0x07064b50, 4), put(end, 0, 4), put(end, end64, 8), put(end, 1, 4);
  put(end, 0x06054b50, 4), put(end, 0, 2), put(end, 0, 2), put(end, 0xFFFF, 2), put(end, 0xFFFF, 2);
  put(end, 0xFFFFFFFF, 4), put(end, 0xFFFFFFFF, 4), put(end, 0, 2);
  return end;
}

}  // namespace zip64detail

// An archive of `count` empty stored entries named `prefix` followed by 0,
// 1, ..., with a ZIP64 directory.
inline std::string emptyEntriesArchive(uint32_t count, const std::string& prefix = "e") {
  using zip64detail::put;
  std::string local, central;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    const uint64_t offset = local.size();
    put(local, 0x04034b50, 4), put(local, 20, 2), put(local, 0, 2), put(local, 0, 2), put(local, 0, 4);
    put(local, 0, 4), put(local, 0, 4), put(local, 0, 4), put(local, name.size(), 2), put(local, 0, 2);
    local += name;
    put(central, 0x02014b50, 4), put(central, 20, 2), put(central, 20, 2), put(central, 0, 2), put(central, 0, 2);
    put(central, 0, 4), put(central, 0, 4), put(central, 0, 4), put(central, 0, 4), put(central, name.size(), 2);
    put(central, 0, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 4);
    put(central, offset, 4);
    central += name;
  }
  const uint64_t end64 = local.size() + central.size();
  return local + central + zip64detail::endRecords(count, central.size(), local.size(), end64);
}

// Writes `file`: a hole of `bytes` bytes standing for a directory of
// `members` members at offset 0, then its end records.  A sparse file: a
// directory of hundreds of megabytes costs neither disk nor memory, and a
// reader that weighs the end records before reading the directory never
// touches it.
inline void writeDeclaredDirectory(const std::filesystem::path& file, uint64_t members, uint64_t bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).close();
  std::filesystem::resize_file(file, bytes);
  std::ofstream(file, std::ios::binary | std::ios::app) << zip64detail::endRecords(members, bytes, 0, bytes);
}

}  // namespace lumeno::testing
