// Download, verification and replacement of one file; see file_installer.h.
#include "update/file_installer.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "platform/ascii_number.h"
#include "platform/paths.h"

namespace lumeno::update {

namespace {

namespace fs = std::filesystem;

bool startsAsProgram(const fs::path& file) {
  char head[4] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(head, sizeof head);
  const std::string_view start(head, static_cast<size_t>(in.gcount()));
  return start.starts_with(
             "\x7f"
             "ELF") ||
         start.starts_with("#!");
}

// A download is written as a plain file: the copy that replaces a file
// takes that file's permissions, so an updated program can still be run,
// and a program the update adds may be run by whoever may read it.
bool setPermissions(const fs::path& replaced, const fs::path& staged) {
  std::error_code error;
  const fs::file_status status = fs::status(replaced, error);
  if (!error && fs::is_regular_file(status)) {
    fs::permissions(staged, status.permissions(), error);
    return !error;
  }
  if (!startsAsProgram(staged)) return true;
  const fs::perms readable = fs::status(staged, error).permissions();
  if (error) return false;
  fs::perms execute = fs::perms::owner_exec;
  if ((readable & fs::perms::group_read) != fs::perms::none) execute |= fs::perms::group_exec;
  if ((readable & fs::perms::others_read) != fs::perms::none) execute |= fs::perms::others_exec;
  fs::permissions(staged, execute, fs::perm_options::add, error);
  return !error;
}

// The signed size of the entry; -1 when it is not a plain decimal number
// (such an entry can never verify).
int64_t signedSize(const UpdateFileEntry& entry) {
  const std::optional<int64_t> size = asciiNumber<int64_t>(entry.size);
  return size && *size >= 0 ? *size : -1;
}

}  // namespace

void syncFolder(const fs::path& folder) {
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

bool moveIntoPlace(const fs::path& staged, const fs::path& destination) {
  std::error_code error;
  fs::create_directories(destination.parent_path(), error);
  if (error || !setPermissions(destination, staged)) return false;
  fs::rename(staged, destination, error);
  if (error) return false;
  syncFolder(destination.parent_path());
  return true;
}

bool FileInstaller::download(const UpdateFileEntry& entry, const fs::path& staged, UpdateProgressCallback progress) {
  const int64_t limit = signedSize(entry);
  if (limit < 0) return false;
  if (entry.site == manifest.server) {
    if (!manifest.client) return false;
    manifest.client->setStopFlag(stop);
    const bool saved =
        manifest.client->request(entry.path) && manifest.client->saveResponseFile(staged, progress, limit);
    manifest.client->setStopFlag(nullptr);
    return saved;
  }
  if (!other || otherServer != entry.site) {
    other = std::make_unique<UpdateNetClient>(entry.site + u"/");
    otherServer = entry.site;
    other->setStopFlag(stop);
    if (!other->connect()) {
      releaseOtherServer();
      return false;
    }
  }
  other->setStopFlag(stop);
  const bool saved = other->request(entry.path) && other->saveResponseFile(staged, progress, limit);
  other->setStopFlag(nullptr);
  return saved;
}

void FileInstaller::releaseOtherServer() {
  other.reset();
  otherServer.clear();
}

StageOutcome FileInstaller::stage(const UpdateFileGroup& group, const UpdateFileEntry& entry,
                                  UpdateProgressCallback progress) {
  if (!entry.hasSafeName()) return StageOutcome::DownloadFailed;
  const fs::path staged = stagedPath(group, entry);
  if (!download(entry, staged, progress)) return StageOutcome::DownloadFailed;
  if (entry.verifyDownload(staged)) return StageOutcome::Verified;
  std::error_code error;
  fs::remove(staged, error);
  return StageOutcome::NotVerified;
}

}  // namespace lumeno::update
