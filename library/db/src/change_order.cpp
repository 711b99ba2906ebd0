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
#include <optional>
#include <utility>
#include <vector>

#include "db/damaged_database.h"
#include "db/library_files.h"
#include "db/library_recovery.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/set_aside.h"

namespace library_files {

namespace {

// Twenty digits hold any 64-bit count: the line is always this long.
constexpr size_t kDigits = 20;
// The room a ceiling written leaves above the order that passed it: the
// writes it takes before the file is written again.
constexpr uint64_t kRoom = 256;

// What stands under a file's name: another file there, or the same one
// written since, compares unequal.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  bool operator==(const FileState&) const = default;
};

std::optional<FileState> stateOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
  return FileState{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

std::filesystem::path notesFile(const std::filesystem::path& folder) {
  return folder / lumeno::toNativePath(kReadInfoFile);
}

// What this process knows of the orders in one library folder, and what it
// set aside there that is not told yet.
struct Known {
  uint64_t highest = 0;  // the sound orders read of the rows or handed out
  // The notes file as it stood once this process read its rows' highest
  // (and wrote in the same operation): none before the first read.
  std::optional<FileState> rowsReadIn;
  bool damageSaid = false;
};

class Process {
 public:
  Known of(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    return known_[folder];
  }
  void handedOut(const std::filesystem::path& folder, uint64_t order) {
    // One at the bound (taken above damage) counts for nothing.
    if (!isSoundOrder(int64_t(order))) return;
    std::lock_guard lock(mutex_);
    Known& known = known_[folder];
    known.highest = std::max(known.highest, order);
  }
  // Whether the damage is to be said (the first time).
  bool rowsRead(const std::filesystem::path& folder, uint64_t highest, bool damaged) {
    std::lock_guard lock(mutex_);
    Known& known = known_[folder];
    known.highest = std::max(known.highest, highest);
    const bool say = damaged && !known.damageSaid;
    known.damageSaid = known.damageSaid || damaged;
    return say;
  }
  void rowsReadIn(const std::filesystem::path& folder, std::optional<FileState> notes) {
    std::lock_guard lock(mutex_);
    known_[folder].rowsReadIn = notes;
  }
  void setAside(DamagedFile file) {
    std::lock_guard lock(mutex_);
    untold_.push_back(std::move(file));
  }
  std::vector<DamagedFile> takeUntold() {
    std::lock_guard lock(mutex_);
    return std::exchange(untold_, {});
  }

 private:
  std::mutex mutex_;
  std::map<std::filesystem::path, Known> known_;
  std::vector<DamagedFile> untold_;
};

Process& process() {
  static Process known;
  return known;
}

std::filesystem::path ceilingFile(const std::filesystem::path& folder) {
  return folder / lumeno::toNativePath(kChangeOrderFile);
}

// The ceiling the file holds, when it reads whole.
struct Ceiling {
  uint64_t count = 0;
  bool whole = false;
};

// Moves what is not a regular file out of the name, never opening it (a
// pipe would wait for a writer), so that a new file can be made there; it
// is told once the caller let the locks go.
void setAsideOddThing(const std::filesystem::path& file, unsigned mode) {
  const std::filesystem::path keptAs = lumeno::setAsideDamaged(file);
  if (keptAs.empty()) {
    std::fprintf(stderr, "Library: %s is not a regular file and could not be set aside\n", file.c_str());
    return;
  }
  std::fprintf(stderr, "Library: %s is not a regular file; kept as %s\n", file.c_str(), keptAs.c_str());
  process().setAside({file, keptAs, 0, causeOfFileKind(mode), 0, {}, {}});
}

// The ceiling in the file; none when nothing is there or it does not read
// as one (said on stderr): the order is then taken above what is known,
// and the file written again.
Ceiling ceilingIn(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode)) {
    setAsideOddThing(file, info.st_mode);
    return {};
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  char text[kDigits + 1] = {};
  ssize_t read = -1;
  if (fd >= 0) {
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) read = ::pread(fd, text, sizeof text, 0);
    ::close(fd);
  }
  uint64_t count = 0;
  const auto [end, error] = std::from_chars(text, text + kDigits, count);
  // A ceiling at the bound or past it is damage, as a row's order is.
  if (read != ssize_t(sizeof text) || error != std::errc() || end != text + kDigits || text[kDigits] != '\n' ||
      !isSoundOrder(int64_t(count))) {
    std::fprintf(stderr, "Library: the order of note changes in %s did not read\n", file.c_str());
    return {};
  }
  return {count, true};
}

// Writes the ceiling whole beside the file, synced, and puts it in its
// place, so the one read is always one written whole, whatever cut the
// write.  False when it could not be written (errno tells why).
bool writeCeiling(const std::filesystem::path& folder, const std::filesystem::path& file, uint64_t ceiling) {
  // Left by a writer killed before its rename; looked for once a run.
  lumeno::removeStaleTemporaries(file);
  char line[kDigits + 2];
  std::snprintf(line, sizeof line, "%020llu\n", static_cast<unsigned long long>(ceiling));
  if (!lumeno::writeFileAtomically(file, std::string_view(line, kDigits + 1), 0600)) return false;
  // The new name lasts through a power cut too.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Hands out `order`, first writing a ceiling above it when `ceiling` lies
// below; 0 when that could not be written, or when the order would pass
// the largest (only orders that are damage lead there).
uint64_t handOut(const std::filesystem::path& folder, uint64_t order, uint64_t ceiling) {
  if (order > kMostOrder) {
    errno = EOVERFLOW;
    return 0;
  }
  if (order > ceiling && !writeCeiling(folder, ceilingFile(folder), order + kRoom)) return 0;
  process().handedOut(folder, order);
  return order;
}

}  // namespace

std::optional<ChangeOrder> takeKeptChangeOrder(const std::filesystem::path& folder, uint64_t keptHighest) {
  const Ceiling ceiling = ceilingIn(ceilingFile(folder));
  const Known known = process().of(folder);
  const uint64_t kept = isSoundOrder(int64_t(keptHighest)) ? keptHighest : 0;
  const uint64_t order = handOut(folder, std::max({ceiling.count, kept, known.highest}) + 1, ceiling.count);
  if (order == 0) return std::nullopt;
  // The rows this process knows are the file's only while the file is the
  // one it read them from, unchanged since.
  const bool rowsKnown = known.rowsReadIn && known.rowsReadIn == stateOf(notesFile(folder));
  return ChangeOrder::kept(order, rowsKnown && ceiling.whole);
}

uint64_t takeWriteOrder(const std::filesystem::path& folder, uint64_t rowsHighest) {
  const Ceiling ceiling = ceilingIn(ceilingFile(folder));
  struct stat info {};
  const bool keptWait = ::lstat((folder / lumeno::toNativePath(kWaitingNotesFile)).c_str(), &info) == 0;
  return handOut(folder, std::max({rowsHighest, process().of(folder).highest, keptWait ? ceiling.count : 0}) + 1,
                 ceiling.count);
}

void learnRowsHighest(const std::filesystem::path& folder, uint64_t highest, bool damagedOrders) {
  if (process().rowsRead(folder, highest, damagedOrders))
    std::fprintf(stderr,
                 "Library: notes in %s carry a change order past %llu, which is damage: they are written over by "
                 "the changes that name them\n",
                 folder.c_str(), static_cast<unsigned long long>(kMostSoundOrder));
}

void learnNotesFileSeen(const std::filesystem::path& folder) {
  process().rowsReadIn(folder, stateOf(notesFile(folder)));
}

void tellSetAsideOrderFiles() {
  for (const DamagedFile& file : process().takeUntold()) recordSetAside(file);
}

}  // namespace library_files
