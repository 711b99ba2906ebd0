// Walks /proc for processes of this user that execute or map a file; see
// files_in_use.h.
#include "update/files_in_use.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace lumeno::update {

namespace {

bool ownedByUs(const std::filesystem::path& processFolder) {
  struct stat info {};
  return ::stat(processFolder.c_str(), &info) == 0 && info.st_uid == ::getuid();
}

bool mapsAny(const std::filesystem::path& mapsFile, const std::vector<std::string>& wanted) {
  std::ifstream maps(mapsFile);
  std::string line;
  while (std::getline(maps, line)) {
    size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string_view mapped(line);
    mapped.remove_prefix(slash);
    if (std::find(wanted.begin(), wanted.end(), mapped) != wanted.end()) return true;
  }
  return false;
}

}  // namespace

bool anyFileInUse(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> wanted;
  for (const auto& file : files) {
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(file, error);
    wanted.push_back((error ? file : canonical).string());
  }
  if (wanted.empty()) return false;
  const std::string self = std::to_string(::getpid());
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit) || name == self) continue;
    if (!ownedByUs(entry.path())) continue;
    std::error_code linkError;
    auto executable = std::filesystem::read_symlink(entry.path() / "exe", linkError);
    if (!linkError && std::find(wanted.begin(), wanted.end(), executable.string()) != wanted.end()) return true;
    if (mapsAny(entry.path() / "maps", wanted)) return true;
  }
  return false;
}

}  // namespace lumeno::update
