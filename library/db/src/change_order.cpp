// The order of note changes and its ceiling beside the notes file
// (change_order.h).
#include "db/change_order.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>

#include "db/library_files.h"
#include "platform/paths.h"

namespace library_files {

namespace {

// Twenty digits hold any 64-bit count: the line is always this long.
constexpr size_t kDigits = 20;
// The room a ceiling written leaves above the order that passed it: the
// writes it takes before the file is written again.
constexpr uint64_t kRoom = 256;
// Far below where an order would no longer fit the rows' signed column.
constexpr uint64_t kMostCount = uint64_t(1) << 62;

// The ceiling the file holds; 0 when there is none.  A file that does not
// read as one is said on stderr and counts as none: the order is then
// taken above what is known, and the file written again.
uint64_t ceilingIn(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[kDigits + 1] = {};
  const ssize_t read = ::pread(fd, text, sizeof text, 0);
  ::close(fd);
  uint64_t count = 0;
  const auto [end, error] = std::from_chars(text, text + kDigits, count);
  if (read != ssize_t(sizeof text) || error != std::errc() || end != text + kDigits || text[kDigits] != '\n' ||
      count > kMostCount) {
    std::fprintf(stderr, "Library: the order of note changes in %s did not read\n", file.c_str());
    return 0;
  }
  return count;
}

// Writes the ceiling whole beside the file, synced, and puts it in its
// place, so the one read is always one written whole, whatever cut the
// write.  False when it could not be written (errno tells why).
bool writeCeiling(const std::filesystem::path& folder, const std::filesystem::path& file, uint64_t ceiling) {
  const std::filesystem::path written = file.string() + ".new";
  const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  char line[kDigits + 2];
  std::snprintf(line, sizeof line, "%020llu\n", static_cast<unsigned long long>(ceiling));
  const ssize_t wrote = ::write(fd, line, kDigits + 1);
  if (wrote >= 0 && wrote < ssize_t(kDigits + 1)) errno = ENOSPC;  // a short write: the disk took no more
  const bool whole = wrote == ssize_t(kDigits + 1) && ::fdatasync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!whole) {
    errno = error;
    return false;
  }
  if (::rename(written.c_str(), file.c_str()) != 0) return false;
  // The new name lasts through a power cut too.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// The highest order this process saw handed out in each library folder.
class Seen {
 public:
  uint64_t in(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    const auto found = highest_.find(folder);
    return found == highest_.end() ? 0 : found->second;
  }
  void note(const std::filesystem::path& folder, uint64_t order) {
    std::lock_guard lock(mutex_);
    uint64_t& highest = highest_[folder];
    highest = std::max(highest, order);
  }

 private:
  std::mutex mutex_;
  std::map<std::filesystem::path, uint64_t> highest_;
};

Seen& seen() {
  static Seen process;
  return process;
}

std::filesystem::path ceilingFile(const std::filesystem::path& folder) {
  return folder / lumeno::toNativePath(kChangeOrderFile);
}

// Hands out `order`, first writing a ceiling above it when `ceiling` lies
// below; 0 when that could not be written.
uint64_t handOut(const std::filesystem::path& folder, uint64_t order, uint64_t ceiling) {
  if (order > ceiling && !writeCeiling(folder, ceilingFile(folder), order + kRoom)) return 0;
  seen().note(folder, order);
  return order;
}

}  // namespace

uint64_t takeKeptChangeOrder(const std::filesystem::path& folder, uint64_t keptHighest) {
  const uint64_t ceiling = ceilingIn(ceilingFile(folder));
  return handOut(folder, std::max({ceiling, keptHighest, seen().in(folder)}) + 1, ceiling);
}

uint64_t takeWriteOrder(const std::filesystem::path& folder, uint64_t rowsHighest) {
  const uint64_t ceiling = ceilingIn(ceilingFile(folder));
  struct stat info {};
  const bool keptWait = ::lstat((folder / lumeno::toNativePath(kWaitingNotesFile)).c_str(), &info) == 0;
  return handOut(folder, std::max({rowsHighest, seen().in(folder), keptWait ? ceiling : 0}) + 1, ceiling);
}

void noteOrderSeen(const std::filesystem::path& folder, uint64_t order) { seen().note(folder, order); }

}  // namespace library_files
