// Download, verification and replacement of one file; see file_installer.h.
#include "update/file_installer.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/paths.h"

namespace lumeno::update {

namespace {

// Makes a finished rename durable: the folder entry is written out.
void syncFolder(const std::filesystem::path& folder) {
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// A download is written as a plain file: the copy that replaces a file
// takes that file's permissions, so an updated program can still be run.
bool keepPermissionsOf(const std::filesystem::path& replaced, const std::filesystem::path& staged) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(replaced, error);
  if (error || !std::filesystem::is_regular_file(status)) return true;
  std::filesystem::permissions(staged, status.permissions(), error);
  return !error;
}

}  // namespace

bool moveIntoPlace(const std::filesystem::path& staged, const std::filesystem::path& destination) {
  std::error_code error;
  std::filesystem::create_directories(destination.parent_path(), error);
  if (error || !keepPermissionsOf(destination, staged)) return false;
  std::filesystem::rename(staged, destination, error);
  if (error) return false;
  syncFolder(destination.parent_path());
  return true;
}

bool FileInstaller::download(const UpdateFileEntry& entry, const std::filesystem::path& staged,
                             UpdateProgressCallback progress) {
  // The caller's progress function may stop the transfer, also while it
  // waits for a byte.
  if (entry.site == manifest.server) {
    if (!manifest.client) return false;
    manifest.client->setStopAsker(progress);
    const bool saved = manifest.client->request(entry.path) && manifest.client->saveResponseFile(staged, progress);
    manifest.client->setStopAsker(nullptr);
    return saved;
  }
  if (!other || otherServer != entry.site) {
    other = std::make_unique<UpdateNetClient>(entry.site + u"/");
    otherServer = entry.site;
    other->setStopAsker(progress);
    if (!other->connect()) {
      releaseOtherServer();
      return false;
    }
  }
  other->setStopAsker(progress);
  const bool saved = other->request(entry.path) && other->saveResponseFile(staged, progress);
  other->setStopAsker(nullptr);
  return saved;
}

void FileInstaller::releaseOtherServer() {
  other.reset();
  otherServer.clear();
}

InstallOutcome FileInstaller::install(const UpdateFileGroup& group, const UpdateFileEntry& entry, bool holdBack,
                                      UpdateProgressCallback progress) {
  if (!entry.hasSafeName()) return InstallOutcome::DownloadFailed;
  const std::filesystem::path staged = stagedPath(group, entry);
  if (!download(entry, staged, progress)) return InstallOutcome::DownloadFailed;
  if (!entry.verifyDownload(staged)) return InstallOutcome::NotVerified;
  if (holdBack) return InstallOutcome::LeftStaged;
  return moveIntoPlace(staged, toNativePath(entry.destPath)) ? InstallOutcome::Installed : InstallOutcome::MoveFailed;
}

}  // namespace lumeno::update
