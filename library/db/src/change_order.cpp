// The counter of note changes beside the notes file (change_order.h).
#include "db/change_order.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "db/library_files.h"
#include "platform/paths.h"

namespace library_files {

namespace {

// Twenty digits hold any 64-bit count: the line is always this long, so a
// write replaces the whole of it.
constexpr size_t kDigits = 20;

// The count the file holds; 0 for an empty file.  A file that does not
// read as a count is said on stderr and counted on from 0 (its changes
// then order among themselves, the rows keep theirs).
uint64_t countIn(int fd, const std::filesystem::path& file) {
  char text[kDigits + 1] = {};
  const ssize_t read = ::pread(fd, text, sizeof text, 0);
  if (read <= 0) return 0;
  uint64_t count = 0;
  const auto [end, error] = std::from_chars(text, text + kDigits, count);
  if (error != std::errc() || end != text + kDigits || text[kDigits] != '\n') {
    std::fprintf(stderr, "Library: the order of note changes in %s did not read\n", file.c_str());
    return 0;
  }
  return count;
}

}  // namespace

uint64_t takeChangeOrder(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / lumeno::toNativePath(kChangeOrderFile);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  const uint64_t next = countIn(fd, file) + 1;
  char line[kDigits + 2];
  std::snprintf(line, sizeof line, "%020llu\n", static_cast<unsigned long long>(next));
  const bool written = ::pwrite(fd, line, kDigits + 1, 0) == ssize_t(kDigits + 1) && ::fdatasync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return written ? next : 0;
}

}  // namespace library_files
