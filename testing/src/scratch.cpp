// Scratch folders and a temporary HOME for tests; see scratch.h.
#include "testing/scratch.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumeno::testing {
namespace {

// Gives tests their own folders, removed with the object that made them, and points HOME and
// related variables into a folder while a TemporaryHome lives. The folders are made under
// LUMENO_TEST_SCRATCH or, when that is unset or empty, under the system's temporary folder.
std::filesystem::path scratchRoot() {
  const char* root = std::getenv("LUMENO_TEST_SCRATCH");
  return root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path() / "lumeno-tests";
}

// Marks a variable that was not set before, so that the destructor removes it instead of leaving
// it empty.
constexpr const char* kUnset = "\x01";

}  // namespace

ScratchFolder::ScratchFolder() {
  static std::atomic<unsigned> counter{0};
  std::filesystem::create_directories(scratchRoot());
  std::string pattern = (scratchRoot() / ("t" + std::to_string(getpid()) + "-" + std::to_string(counter++) +
                                          "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so pattern then holds the path of the new folder.
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // A test may have taken the owner's rights off the folder, which would stop the removal. Errors
  // go to ec, so the destructor does not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// An empty folder selects the object's own scratch folder.
TemporaryHome::TemporaryHome(const std::filesystem::path& folder, bool ownRuntimeFolder)
    : path_(folder.empty() ? scratch_.path() : folder) {
  const std::filesystem::path& home = path_;
  std::vector<std::pair<const char*, std::filesystem::path>> variables = {
      {"HOME", home},
      {"XDG_DATA_HOME", home / ".local/share"},
      {"XDG_CONFIG_HOME", home / ".config"},
      {"XDG_CACHE_HOME", home / ".cache"},
      {"XDG_DOCUMENTS_DIR", home / "Documents"},
      {"LUMENO_MACHINE_DIR", home / "machine"},
  };
  if (ownRuntimeFolder) variables.emplace_back("XDG_RUNTIME_DIR", home / "run");
  for (const auto& [name, value] : variables) {
    const char* old = std::getenv(name);
    // The old value is saved before setenv replaces it.
    saved_.emplace_back(name, old ? old : kUnset);
    std::filesystem::create_directories(value);
    setenv(name, value.c_str(), 1);
  }
  // A runtime folder must be open to its owner only, whatever the umask gave it.
  if (ownRuntimeFolder) std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
}

TemporaryHome::~TemporaryHome() {
  for (const auto& [name, value] : saved_) {
    if (value == kUnset) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace lumeno::testing
