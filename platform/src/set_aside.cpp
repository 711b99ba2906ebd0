// Damaged files kept aside; see platform/set_aside.h.
#include "platform/set_aside.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <system_error>

namespace lumeno {

std::filesystem::path claimAsideName(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return {};
  // The unique name is claimed first (an empty file or folder of the same
  // kind, which the rename then replaces).
  std::string aside = file.string() + ".damaged-XXXXXX";
  if (S_ISDIR(info.st_mode)) {
    if (!::mkdtemp(aside.data())) return {};
  } else {
    const int claimed = ::mkstemp(aside.data());
    if (claimed < 0) return {};
    ::close(claimed);
  }
  return aside;
}

bool moveAside(const std::filesystem::path& file, const std::filesystem::path& claimed) {
  if (std::rename(file.c_str(), claimed.c_str()) == 0) return true;
  // Only the empty file or folder claimed for it goes.
  std::error_code error;
  std::filesystem::remove(claimed, error);
  return false;
}

std::filesystem::path setAsideDamaged(const std::filesystem::path& file) {
  std::filesystem::path claimed = claimAsideName(file);
  if (claimed.empty() || !moveAside(file, claimed)) return {};
  return claimed;
}

}  // namespace lumeno
