// Test helpers: a fresh scratch folder per test, and a temporary HOME with
// the XDG folders pointed inside it so tests never touch the user's files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumeno::testing {

// A new empty folder, removed with its contents when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME,
// XDG_RUNTIME_DIR, XDG_DOCUMENTS_DIR and LUMENO_MACHINE_DIR into a scratch
// folder (or `folder`, which stays) for the object's lifetime, restoring the
// earlier values afterwards.  Without `ownRuntimeFolder` the session's
// runtime folder stays, where a desktop's display socket lies.
class TemporaryHome {
 public:
  explicit TemporaryHome(const std::filesystem::path& folder = {}, bool ownRuntimeFolder = true);
  ~TemporaryHome();
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  ScratchFolder scratch_;
  std::filesystem::path path_;
  std::vector<std::pair<std::string, std::string>> saved_;  // name, old value ("\x01" = unset)
};

// Writes bytes to a file, creating its folders.
void writeFile(const std::filesystem::path& path, std::string_view bytes);
// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace lumeno::testing
