// Files in the user's folders, never through a final symbolic link; see
// platform/user_files.h.
#include "platform/user_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

#include "file_store.h"

namespace lumeno {
namespace {

// Names a refused file once per process: a program touches its settings at
// every change, and one line says enough.
void reportRefusal(const std::filesystem::path& file, const char* why) {
  static std::mutex reportedLock;
  static std::set<std::filesystem::path> reported;
  std::lock_guard lock(reportedLock);
  if (reported.insert(file).second)
    std::fprintf(stderr, "Lumeno: the file %s is not read and not changed: %s.\n", file.c_str(), why);
}

constexpr const char* kLinkReason = "it is a symbolic link";

}  // namespace

int openUserFileForWriting(const std::filesystem::path& file, int flags, mode_t mode) {
  const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0 && errno == ELOOP) {
    reportRefusal(file, kLinkReason);
    errno = ELOOP;
  }
  return fd;
}

std::optional<std::string> readUserFile(const std::filesystem::path& file, size_t maxBytes) {
  detail::ReadRefusal refusal = detail::ReadRefusal::None;
  auto bytes = detail::readFileIfPresent(file, maxBytes, &refusal, detail::FinalLink::Refuse);
  switch (refusal) {
    case detail::ReadRefusal::None:
      return bytes;
    case detail::ReadRefusal::SymbolicLink:
      reportRefusal(file, kLinkReason);
      break;
    case detail::ReadRefusal::NotRegular:
      reportRefusal(file, "it is not a regular file");
      break;
    case detail::ReadRefusal::TooLarge:
      reportRefusal(file, "it is larger than a file of its kind may be");
      break;
  }
  return std::nullopt;
}

bool refusesWrites(const std::filesystem::path& file) {
  // The effective rights (AT_EACCESS), which are what an open meets.
  auto refused = [](const std::filesystem::path& path, int mode) {
    return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0 &&
           (errno == EROFS || errno == EACCES || errno == EPERM);
  };
  // Replacements and database journals are new files beside the file.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::error_code error;
  return (std::filesystem::exists(file, error) && refused(file, W_OK)) || refused(folder, W_OK | X_OK);
}

}  // namespace lumeno
