// Journalled installation of a set of staged files; see install_set.h.
#include "update/install_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "update/file_installer.h"

namespace lumeno::update {

namespace {

namespace fs = std::filesystem;

// Never a manifest file's staged name: those have no leading dot.
constexpr char kJournalName[] = ".install-set";
constexpr char kJournalHeader[] = "lumeno install set 1";

fs::path journalPath(const fs::path& stagingFolder) { return stagingFolder / kJournalName; }

bool writeDurably(const fs::path& file, const std::string& text) {
  const fs::path part = file.string() + ".part";
  const int descriptor = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  written = ::fsync(descriptor) == 0 && written;
  ::close(descriptor);
  std::error_code error;
  if (written) fs::rename(part, file, error);
  if (!written || error) {
    fs::remove(part, error);
    return false;
  }
  syncFolder(file.parent_path());
  return true;
}

// The moves of a journal; empty when it is missing or not whole (a journal
// is renamed into place only once written, so that means none was begun).
std::vector<StagedMove> readJournal(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != kJournalHeader) return {};
  std::vector<StagedMove> moves;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return {};
    moves.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return moves;
}

// A copy already moved is gone from the staging folder; the rest are moved now.
bool finishMoves(const std::vector<StagedMove>& moves) {
  bool all = true;
  for (const auto& move : moves) {
    std::error_code error;
    if (!fs::exists(move.staged, error)) continue;
    all = moveIntoPlace(move.staged, move.destination) && all;
  }
  return all;
}

}  // namespace

bool installSet(const fs::path& stagingFolder, const std::vector<StagedMove>& moves) {
  if (moves.empty()) return true;
  std::string journal = std::string(kJournalHeader) + "\n";
  for (const auto& move : moves) journal += move.staged.string() + "\t" + move.destination.string() + "\n";
  if (!writeDurably(journalPath(stagingFolder), journal)) return false;
  if (!finishMoves(moves)) return false;
  std::error_code error;
  fs::remove(journalPath(stagingFolder), error);
  return true;
}

void recoverStagingFolder(const fs::path& stagingFolder) {
  std::error_code error;
  if (!fs::is_directory(stagingFolder, error)) return;
  const fs::path journal = journalPath(stagingFolder);
  if (fs::exists(journal, error) && finishMoves(readJournal(journal))) fs::remove(journal, error);
  for (fs::directory_iterator entry(stagingFolder, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code removeError;
    if (entry->path().extension() == ".part") fs::remove(entry->path(), removeError);
  }
}

}  // namespace lumeno::update
