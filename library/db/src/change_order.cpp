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

// Twenty digits hold any 64-bit count: the line is always this long.
constexpr size_t kDigits = 20;

// The count the file holds.  A file that does not read as a count is said
// on stderr and counted on from 0 (its changes then order among
// themselves, the rows keep theirs).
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
  uint64_t count = 0;
  if (const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
    count = countIn(fd, file);
    ::close(fd);
  }
  // Written whole beside it and put in its place, so the count read is
  // always one written whole, whatever cut the write.
  const std::filesystem::path written = file.string() + ".new";
  const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  char line[kDigits + 2];
  std::snprintf(line, sizeof line, "%020llu\n", static_cast<unsigned long long>(count + 1));
  const ssize_t wrote = ::write(fd, line, kDigits + 1);
  if (wrote >= 0 && wrote < ssize_t(kDigits + 1)) errno = ENOSPC;  // a short write: the disk took no more
  const bool whole = wrote == ssize_t(kDigits + 1) && ::fdatasync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!whole) {
    errno = error;
    return 0;
  }
  if (::rename(written.c_str(), file.c_str()) != 0) return 0;
  // The new name lasts through a power cut too.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return count + 1;
}

}  // namespace library_files
