// Linux file-system calls behind Diskel, each answering in the terms of the
// Windows calls the library was designed around.
#include "native_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <mntent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/paths.h"
#include "platform/text.h"

namespace diskel {
namespace {

// A path without trailing separators (the root keeps its one), so that
// "link/" names the link itself, as "link" does, and is never resolved
// through it.
std::u16string_view withoutTrailingSeparators(std::u16string_view path) {
  while (path.size() > 1 && lumeno::isPathSeparator(path.back())) path.remove_suffix(1);
  return path;
}

std::string native(std::u16string_view path) { return lumeno::toNativePath(withoutTrailingSeparators(path)).string(); }

struct CloseFd {
  int fd;
  ~CloseFd() {
    if (fd >= 0) ::close(fd);
  }
};

// A name beside `target` that no one else uses, for the temporary copy.
std::string temporaryBeside(const std::string& target) {
  // The process id keeps two processes apart, and the atomic counter two calls within one process.
  // Staying in the target's folder lets the finished copy be moved into place by a plain rename.
  static std::atomic<unsigned> counter{0};
  return target + ".diskel-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Moves a finished temporary into place: replacing the target only when
// allowed, and removing the temporary when the move fails.
bool publish(const std::string& temporary, const std::string& target, bool overwrite) {
  // RENAME_NOREPLACE tests and moves in one step, so a target that appears at the last moment is
  // not overwritten; a separate existence test would leave a gap.
  int result = overwrite ? ::rename(temporary.c_str(), target.c_str())
                         : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (result == 0) return true;
  // unlink may set errno itself, and the caller should see why the move failed.
  int saved = errno;
  ::unlink(temporary.c_str());
  errno = saved;
  return false;
}

bool copyBytes(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the buffer, so done advances by what was really written; an
    // interrupted write is repeated with nothing counted.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno != EINTR) return false;
      if (put > 0) done += put;
    }
  }
}

std::string realPathOf(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// Labels in /dev/disk/by-label escape unusual bytes as \xHH.
std::string unescapeLabel(const std::string& name) {
  std::string label;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto unit = [&](std::size_t at) { return char16_t(static_cast<unsigned char>(name[at])); };
    // In My\x20Disk the digits 2 and 0 give 2 * 16 + 0 = 32, a space; i then skips three
    // characters and the loop's own step passes the fourth. A backslash that does not start a full
    // escape is kept as it stands.
    if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() && lumeno::isHexDigit(unit(i + 2)) &&
        lumeno::isHexDigit(unit(i + 3))) {
      label += static_cast<char>(lumeno::hexDigitValue(unit(i + 2)) * 16 + lumeno::hexDigitValue(unit(i + 3)));
      i += 3;
    } else {
      label += name[i];
    }
  }
  return label;
}

template <class Visit>
void forEachMount(Visit visit) {
  // The entry handed to visit lives in a buffer that the next getmntent call overwrites, so
  // visitors must copy the texts they keep.
  FILE* table = ::setmntent("/proc/self/mounts", "r");
  if (table == nullptr) return;
  while (mntent* entry = ::getmntent(table)) visit(*entry);
  ::endmntent(table);
}

}  // namespace

int attributesOf(std::u16string_view path) {
  std::string nativePath = native(path);
  struct stat entry {};
  if (nativePath.empty() || ::lstat(nativePath.c_str(), &entry) != 0) return kMissing;
  int attributes = 0;
  if (S_ISLNK(entry.st_mode)) {
    attributes |= kReparsePoint;
    struct stat target {};
    // The mode of what the link points at replaces the link's own, so a link to a folder carries
    // both kReparsePoint and kDirectory.
    if (::stat(nativePath.c_str(), &target) == 0) entry = target;  // a dangling link keeps its own mode
  }
  attributes |= S_ISDIR(entry.st_mode) ? kDirectory : kArchive;
  // Only the owner's write bit counts, not whether this process may write.
  if (!(entry.st_mode & S_IWUSR)) attributes |= kReadOnly;
  std::u16string_view name = lumeno::lastPathSegment(withoutTrailingSeparators(path));
  if (!name.empty() && name[0] == u'.' && name != u"." && name != u"..") attributes |= kHidden;
  return attributes;
}

std::optional<std::u16string> currentFolder() {
  std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
  if (!folder) return std::nullopt;
  return lumeno::utf8ToUtf16(folder.get());
}

std::vector<std::u16string> folderEntries(std::u16string_view folder) {
  std::vector<std::u16string> names;
  struct CloseDir {
    void operator()(DIR* listing) const { ::closedir(listing); }
  };
  std::unique_ptr<DIR, CloseDir> listing(::opendir(native(folder).c_str()));
  if (!listing) return names;
  while (dirent* entry = ::readdir(listing.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.push_back(lumeno::utf8ToUtf16(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool matchesPattern(std::u16string_view name, std::u16string_view pattern) {
  if (pattern == u"*.*") return true;
  // Iterative match with one remembered star: linear in practice, no recursion.
  std::size_t n = 0, p = 0, starAt = std::u16string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || lumeno::asciiToLower(pattern[p]) == lumeno::asciiToLower(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::u16string_view::npos) {
      // On a mismatch the last star takes one more unit and matching resumes behind it. With *ab
      // against aab, b fails on the second a, resumeAt becomes 1, and ab then matches to the end.
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      break;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  if (n == name.size() && p == pattern.size()) return true;
  // A closing .* also accepts a name without any dot: readme fails against read*.* for want of a
  // dot, but passes when tried again with read*.
  bool wantsAnyExtension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*";
  return wantsAnyExtension && name.find(u'.') == std::u16string_view::npos &&
         matchesPattern(name, pattern.substr(0, pattern.size() - 2));
}

bool removeEntry(std::u16string_view path) { return ::unlink(native(path).c_str()) == 0; }
// rmdir takes only an empty folder, so a tree's entries must be gone first.
bool removeFolder(std::u16string_view path) { return ::rmdir(native(path).c_str()) == 0; }
bool makeFolder(std::u16string_view path) { return ::mkdir(native(path).c_str(), 0777) == 0; }

bool createNewFile(std::u16string_view path) {
  // O_EXCL makes the existence test and the creation one step; any entry already there, even a
  // dangling link, makes the call fail.
  int fd = ::open(native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool renameNoReplace(std::u16string_view source, std::u16string_view target) {
  std::string from = native(source), to = native(target);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  struct stat entry {};
  // errno is tested before lstat can change it. EXDEV means that the paths lie on different
  // mounts, where a rename cannot work; only a regular file is then copied instead, while folders
  // and links fail.
  if (errno != EXDEV || ::lstat(from.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) return false;
  if (!copyFileAtomically(source, target, false)) return false;
  if (::unlink(from.c_str()) == 0) return true;
  ::unlink(to.c_str());  // the source stays: undo the copy rather than leave two
  return false;
}

bool copyFileAtomically(std::u16string_view source, std::u16string_view target, bool overwrite) {
  std::string to = native(target);
  CloseFd from{::open(native(source).c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat entry {};
  // fstat asks about the open file, so type and mode belong to the very file being copied even if
  // the path changes meanwhile.
  if (from.fd < 0 || ::fstat(from.fd, &entry) != 0 || !S_ISREG(entry.st_mode)) return false;
  std::string temporary = temporaryBeside(to);
  bool copied;
  {
    CloseFd out{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, entry.st_mode & 07777)};
    if (out.fd < 0) return false;
    // fsync comes before the rename, so that the target's name is not given to a file whose data
    // has yet to reach the disk.
    copied = copyBytes(from.fd, out.fd) && ::fsync(out.fd) == 0;
  }
  if (!copied) {
    ::unlink(temporary.c_str());
    return false;
  }
  return publish(temporary, to, overwrite);
}

bool copyLink(std::u16string_view source, std::u16string_view target, bool overwrite) {
  char content[PATH_MAX];
  ssize_t length = ::readlink(native(source).c_str(), content, sizeof content);
  // readlink cuts a long text without an error, so a completely filled buffer counts as too long.
  // It adds no closing zero either, hence the explicit length below.
  if (length < 0 || length == static_cast<ssize_t>(sizeof content)) return false;
  std::string to = native(target), temporary = temporaryBeside(to);
  if (::symlink(std::string(content, static_cast<std::size_t>(length)).c_str(), temporary.c_str()) != 0) return false;
  return publish(temporary, to, overwrite);
}

std::optional<std::int64_t> lastWriteTime(std::u16string_view path) {
  struct stat entry {};
  if (::stat(native(path).c_str(), &entry) != 0) return std::nullopt;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600LL;
  // A time 1.5 seconds into 1970 gives (1 + 11644473600) * 10000000 + 500000000 / 100 =
  // 116444736015000000.
  return (static_cast<std::int64_t>(entry.st_mtim.tv_sec) + kSecondsFrom1601To1970) * 10000000LL +
         entry.st_mtim.tv_nsec / 100;
}

std::vector<std::u16string> driveRoots() {
  std::vector<std::u16string> roots{u"/"};
  forEachMount([&](const mntent& mount) {
    std::string folder = mount.mnt_dir;
    struct stat entry {};
    // Mounts such as proc, whose source is not a path under /dev/, are left out. A device can also
    // show up mounted on a single file, which the folder test drops.
    if (std::string_view(mount.mnt_fsname).substr(0, 5) != "/dev/" || ::stat(folder.c_str(), &entry) != 0 ||
        !S_ISDIR(entry.st_mode))
      return;
    std::u16string root = lumeno::utf8ToUtf16(folder);
    if (root.back() != u'/') root += u'/';
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  });
  return roots;
}

std::optional<std::u16string> volumeLabel(std::u16string_view root) {
  std::string wanted = lumeno::toNativePath(root).lexically_normal().string();
  while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
  std::optional<std::string> device;
  forEachMount([&](const mntent& mount) {
    if (mount.mnt_dir == wanted) device = mount.mnt_fsname;  // the last mount over a folder wins
  });
  if (!device) return std::nullopt;
  std::string deviceNode = realPathOf(*device);
  std::error_code error;
  for (const auto& label : std::filesystem::directory_iterator("/dev/disk/by-label", error)) {
    // Label entries are links, so both sides are compared as resolved device nodes. realPathOf
    // gives an empty text on failure, and without the first test two failures would count as a
    // match.
    if (!deviceNode.empty() && realPathOf(label.path().string()) == deviceNode)
      return lumeno::utf8ToUtf16(unescapeLabel(label.path().filename().string()));
  }
  return std::u16string();
}

}  // namespace diskel
