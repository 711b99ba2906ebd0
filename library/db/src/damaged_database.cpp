// The check of a library file before it is opened; see damaged_database.h.
// It reads the 100-byte header SQLite's file format documents: the text
// "SQLite format 3", the page size at offset 16 and, valid while the numbers
// at offsets 24 and 92 agree, the database's size in pages at offset 28.
#include "db/damaged_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace library_files {
namespace {

constexpr size_t kHeaderBytes = 100;

uint32_t bigEndian(const uint8_t* bytes, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

DatabaseFileState databaseFileState(const std::filesystem::path& file) {
  using enum DatabaseFileState;
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return New;
  if (!S_ISREG(info.st_mode)) return Damaged;
  // An empty file is not renamed: another program may have just made it and
  // be about to write its first pages.
  if (info.st_size == 0) return Empty;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return Sound;  // unreadable is not damaged: SQLite reports it
  std::array<uint8_t, kHeaderBytes> header{};
  const ssize_t got = ::pread(fd, header.data(), header.size(), 0);
  ::close(fd);
  if (got != ssize_t(header.size())) return Damaged;
  if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) return Damaged;
  uint32_t pageSize = bigEndian(&header[16], 2);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return Damaged;
  const bool pageCountValid = bigEndian(&header[24], 4) == bigEndian(&header[92], 4);
  const uint64_t pages = bigEndian(&header[28], 4);
  std::error_code error;
  const bool journal = std::filesystem::exists(file.string() + "-journal", error);
  return pageCountValid && !journal && uint64_t(info.st_size) < pages * pageSize ? Damaged : Sound;
}

}  // namespace library_files
