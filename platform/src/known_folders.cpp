// XDG folder resolution; see known_folders.h.
#include "platform/known_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "file_store.h"

namespace lumeno {
namespace {

std::filesystem::path fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value && *value == '/') return std::filesystem::path(value);
  return {};
}

// Expands a user-dirs.dirs value: "$HOME/Documents" or an absolute path.
std::filesystem::path expandUserDir(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  if (value.rfind("$HOME", 0) == 0) return homeFolder().string() + value.substr(5);
  if (!value.empty() && value.front() == '/') return value;
  return {};
}

}  // namespace

std::filesystem::path homeFolder() {
  if (auto home = fromEnvironment("HOME"); !home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::filesystem::path appDataFolder() {
  if (auto dir = fromEnvironment("XDG_DATA_HOME"); !dir.empty()) return dir;
  return homeFolder() / ".local" / "share";
}

std::filesystem::path configFolder() {
  if (auto dir = fromEnvironment("XDG_CONFIG_HOME"); !dir.empty()) return dir;
  return homeFolder() / ".config";
}

std::filesystem::path documentsFolder() {
  if (auto dir = fromEnvironment("XDG_DOCUMENTS_DIR"); !dir.empty()) return dir;
  // Read whole, not through a stream: a process's first stream builds the
  // C++ library's whole locale (some 450 KB of its code), which nothing else
  // at a program's start needs.
  const std::string dirs =
      detail::readFileIfPresent(configFolder() / "user-dirs.dirs", detail::kSettingsFileLimit).value_or("");
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  for (std::string_view rest = dirs; !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with(kKey)) {
      if (auto dir = expandUserDir(std::string(line.substr(kKey.size()))); !dir.empty()) return dir;
    }
  }
  return homeFolder() / "Documents";
}

std::filesystem::path machineFolder() {
  if (auto dir = fromEnvironment("LUMENO_MACHINE_DIR"); !dir.empty()) return dir;
  return "/var/lib/lumeno";
}

std::filesystem::path runtimeFolder() {
  if (auto dir = fromEnvironment("XDG_RUNTIME_DIR"); !dir.empty()) return dir;
  std::filesystem::path dir = "/tmp/lumeno-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  // Another user could have made the folder first: only our own, private one will do.
  struct stat info {};
  if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
    return {};
  return dir;
}

std::filesystem::path programFolder() {
  if (auto dir = fromEnvironment("LUMENO_PROGRAM_FOLDER"); !dir.empty()) return dir;
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace lumeno
