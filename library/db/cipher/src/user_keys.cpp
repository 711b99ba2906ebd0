// Per-user key files; see user_keys.h.  A new key is written to a private
// temporary file and linked into place, so two programs starting together
// agree on one key: the loser of the link race reads the winner's file.
#include "cipher/user_keys.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/known_folders.h"

namespace Crypt {
namespace {

bool readKey(const std::string& path, KeyBytes& key) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  ssize_t got = read(fd, key.data(), key.size());
  close(fd);
  return got == ssize_t(key.size());
}

bool ensurePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

}  // namespace

void fillRandom(uint8_t* buffer, size_t count) {
  while (count > 0) {
    ssize_t got = getrandom(buffer, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();  // no random source: enciphering with a guessable vector is worse than stopping
    }
    buffer += got;
    count -= size_t(got);
  }
}

std::optional<KeyBytes> loadUserKey(std::string_view purpose) {
  const std::string lumeno = (lumeno::configFolder() / "Lumeno").string();
  const std::string folder = lumeno + "/keys";
  const std::string path = folder + "/" + std::string(purpose) + ".key";
  KeyBytes key{};
  if (readKey(path, key)) return key;

  std::error_code ec;
  std::filesystem::create_directories(lumeno::configFolder(), ec);
  if (!ensurePrivateFolder(lumeno) || !ensurePrivateFolder(folder)) return std::nullopt;
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());  // mode 0600
  if (fd < 0) return std::nullopt;
  fillRandom(key.data(), key.size());
  bool written = write(fd, key.data(), key.size()) == ssize_t(key.size()) && fsync(fd) == 0;
  close(fd);
  if (written && link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) written = false;
  unlink(temporary.c_str());
  if (!written) return std::nullopt;
  if (!readKey(path, key)) return std::nullopt;
  return key;
}

}  // namespace Crypt
