// Small-file plumbing; see file_store.h.
#include "file_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_bytes.h"
#include "platform/text.h"

namespace lumeno::detail {
namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(size_t(written));
  }
  return true;
}

}  // namespace

std::optional<std::string> readFileIfPresent(const std::filesystem::path& file, size_t maxBytes, ReadRefusal* refusal,
                                             FinalLink link) {
  if (refusal) *refusal = ReadRefusal::None;
  // Non-blocking, so opening a FIFO does not wait for a writer.
  const int noFollow = link == FinalLink::Refuse ? O_NOFOLLOW : 0;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | noFollow);
  if (fd < 0 && errno == ELOOP && noFollow) {
    if (refusal) *refusal = ReadRefusal::SymbolicLink;
    return std::nullopt;
  }
  if (fd < 0) return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (refusal) *refusal = ReadRefusal::NotRegular;
    ::close(fd);
    return std::nullopt;
  }
  std::string content;
  char buffer[16384];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    if (content.size() + size_t(got) > maxBytes) {
      if (refusal) *refusal = ReadRefusal::TooLarge;
      ::close(fd);
      return std::nullopt;
    }
    content.append(buffer, size_t(got));
  }
  ::close(fd);
  return content;
}

bool makePrivateFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  if (folder.has_parent_path() && folder.parent_path() != folder && !makePrivateFolders(folder.parent_path()))
    return false;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return std::filesystem::is_directory(folder, ec);
}

bool replaceFile(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
  std::string temporary = file.string() + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Held until the descriptor closes: removeStaleTemporaries leaves a
  // temporary alone while its writer lives.
  bool ok = ::flock(fd, LOCK_EX) == 0 && ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temporary.c_str(), file.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

FileLock::FileLock(const std::filesystem::path& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  int result;
  do result = ::flock(fd_, LOCK_EX);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
}

std::string safeFileNameFor(std::u16string_view name, size_t readableBytes, std::string_view suffix) {
  const std::string utf8 = utf16ToUtf8(name);
  std::string out;
  for (char c : utf8) {
    if (out.size() == readableBytes) break;
    bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    out.push_back(plain ? c : '_');
  }
  // A leading dot would hide the file and ".." must never appear as a name.
  if (!out.empty() && out.front() == '.') out.front() = '_';
  uint64_t hash = 14695981039346656037ull;  // FNV-1a: stable across processes and builds
  for (unsigned char c : utf8) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  if (!out.empty()) out.push_back('-');
  out += hex;
  out += suffix;
  return out;
}

}  // namespace lumeno::detail

namespace lumeno {

std::optional<std::string> readFileBytes(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  auto bytes = detail::readFileIfPresent(file);
  // Removed between the check and the read: missing after all.
  if (bytes && bytes->empty() && !std::filesystem::exists(file, error)) return std::nullopt;
  return bytes;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
  return detail::replaceFile(file, bytes, mode);
}

namespace {

constexpr size_t kRandomPart = 6;  // mkostemp's "XXXXXX"

// "<any file>.XXXXXX": a name some replacement could have left behind.
bool mayBeTemporary(std::string_view name) {
  if (name.size() < kRandomPart + 2 || name[name.size() - kRandomPart - 1] != '.') return false;
  return std::all_of(name.end() - kRandomPart, name.end(), [](char c) { return std::isalnum(uint8_t(c)); });
}

// A folder is listed once per run, at its first book's open: the book folder
// may hold thousands of files, and a temporary appears there only when a
// writer is killed, so later opens look up this list instead of the folder.
class TemporaryCandidates {
 public:
  // Takes the candidates of `file` out of its folder's list.
  std::vector<std::filesystem::path> takeFor(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = file.filename().string() + ".";
    std::lock_guard lock(mutex_);
    auto listed = folders_.find(folder);
    if (listed == folders_.end()) listed = folders_.emplace(folder, list(folder)).first;
    std::vector<std::filesystem::path> taken;
    std::erase_if(listed->second, [&](const std::string& name) {
      if (name.size() != prefix.size() + kRandomPart || !name.starts_with(prefix)) return false;
      taken.push_back(folder / name);
      return true;
    });
    return taken;
  }

 private:
  static std::vector<std::string> list(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      std::string name = entry->path().filename().string();
      if (mayBeTemporary(name)) names.push_back(std::move(name));
    }
    return names;
  }

  std::mutex mutex_;
  std::map<std::filesystem::path, std::vector<std::string>> folders_;
};

}  // namespace

void removeStaleTemporaries(const std::filesystem::path& file) {
  static TemporaryCandidates candidates;
  for (const std::filesystem::path& temporary : candidates.takeFor(file)) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(temporary.c_str());
    ::close(fd);
  }
}

}  // namespace lumeno
