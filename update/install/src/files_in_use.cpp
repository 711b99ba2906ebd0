// Walks /proc for processes of this user that execute or map a file; see
// files_in_use.h.
#include "update/files_in_use.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <unordered_set>

namespace lumeno::update {

namespace {

// The owner of a process's folder in /proc stands for the user running it. A process that ended
// since the folder was listed makes stat fail and counts as not ours.
bool ownedByUs(const std::filesystem::path& processFolder) {
  struct stat info {};
  return ::stat(processFolder.c_str(), &info) == 0 && info.st_uid == ::getuid();
}

// Moves every path of `wanted` the maps file names into `found`.
void takeMapped(const std::filesystem::path& mapsFile, std::unordered_set<std::string>& wanted,
                std::unordered_set<std::string>& found) {
  // If the maps file cannot be opened, getline fails at once and nothing is moved.
  std::ifstream maps(mapsFile);
  std::string line;
  while (!wanted.empty() && std::getline(maps, line)) {
    // The address, permission, offset, device and inode columns hold no slash, so the first one
    // starts the path, which runs to the end of the line. Anonymous mappings and names such as
    // "[heap]" have none.
    size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    auto hit = wanted.find(line.substr(slash));
    if (hit == wanted.end()) continue;
    // Insert comes before erase, because erasing invalidates `hit`.
    found.insert(*hit);
    wanted.erase(hit);
  }
}

// /proc reports resolved paths and the match is on exact text, so links must be followed here
// first. A file that does not exist still gets a name, and one that cannot be resolved keeps its
// text as given.
std::string canonicalText(const std::filesystem::path& file) {
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(file, error);
  return (error ? file : canonical).string();
}

}  // namespace

std::vector<std::filesystem::path> filesInUse(const std::vector<std::filesystem::path>& files) {
  // `names` stays index for index with `files`, while `wanted` merges duplicates. The final loop
  // relies on this to return the caller's own paths, in order, with a file listed twice reported
  // twice.
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(canonicalText(file));
  std::unordered_set<std::string> wanted(names.begin(), names.end());
  std::unordered_set<std::string> found;
  const std::string self = std::to_string(::getpid());
  std::error_code error;
  // The walk ends early once every file is found. If /proc cannot be opened or a step fails, it
  // stops and the result holds what was found so far.
  for (auto entry = std::filesystem::directory_iterator("/proc", error);
       !error && !wanted.empty() && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit) || name == self) continue;
    if (!ownedByUs(entry->path())) continue;
    std::error_code linkError;
    auto executable = std::filesystem::read_symlink(entry->path() / "exe", linkError);
    // A hit leaves `wanted`, so neither the maps scan below nor later processes look for it again.
    if (!linkError && wanted.erase(executable.string())) found.insert(executable.string());
    takeMapped(entry->path() / "maps", wanted, found);
  }
  std::vector<std::filesystem::path> inUse;
  for (size_t index = 0; index < files.size(); ++index)
    if (found.contains(names[index])) inUse.push_back(files[index]);
  return inUse;
}

bool anyFileInUse(const std::vector<std::filesystem::path>& files) { return !filesInUse(files).empty(); }

}  // namespace lumeno::update
