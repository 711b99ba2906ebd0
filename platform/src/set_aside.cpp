// Damaged files kept aside; see platform/set_aside.h.
#include "platform/set_aside.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace lumeno {

std::filesystem::path setAsideDamaged(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return {};
  // The unique name is claimed first (an empty file or folder of the same
  // kind, which the rename then replaces).
  std::string aside = file.string() + ".damaged-XXXXXX";
  const bool folder = S_ISDIR(info.st_mode);
  if (folder) {
    if (!::mkdtemp(aside.data())) return {};
  } else {
    const int claimed = ::mkstemp(aside.data());
    if (claimed < 0) return {};
    ::close(claimed);
  }
  if (std::rename(file.c_str(), aside.c_str()) != 0) {
    if (folder)
      ::rmdir(aside.c_str());
    else
      ::unlink(aside.c_str());
    return {};
  }
  return aside;
}

}  // namespace lumeno
