// Staging one manifest file: download it into the staging folder (over the
// manifest's connection when it lies on the update server, else over one
// connection per other server, kept while consecutive files share it), never
// more bytes than the manifest signs, and verify the staged copy; a copy
// that fails verification is deleted.  Installed files are replaced only by
// renames of verified copies (see install_set.h), so each is always the old
// or the new version, never a partial one.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "update/manifest_source.h"
#include "update/update_manifest.h"
#include "update/update_net_client.h"

namespace lumeno::update {

enum class StageOutcome {
  Verified,  // the staged copy is the file the manifest describes
  DownloadFailed,
  NotVerified,  // the staged copy was deleted
};

class FileInstaller {
 public:
  // `manifest` is the fetch whose client serves files on the update server;
  // once `*stop` (may be null) turns true, transfers end as failed.
  explicit FileInstaller(FetchedManifest& manifest, const std::atomic<bool>* stop = nullptr)
      : manifest(manifest), stop(stop) {}

  // Downloads `entry` to its staged path and verifies it.
  StageOutcome stage(const UpdateFileGroup& group, const UpdateFileEntry& entry, UpdateProgressCallback progress);

  // Ends the connection to the current other server.
  void releaseOtherServer();

 private:
  bool download(const UpdateFileEntry& entry, const std::filesystem::path& staged, UpdateProgressCallback progress);

  FetchedManifest& manifest;
  const std::atomic<bool>* stop;
  std::unique_ptr<UpdateNetClient> other;
  std::u16string otherServer;
};

// Renames a verified staged copy over `destination`, creating its folder.
// A replaced file's permissions carry over to the new copy; a file the
// update adds is executable when it is a program (ELF or "#!" script).
bool moveIntoPlace(const std::filesystem::path& staged, const std::filesystem::path& destination);

// Makes a finished rename in `folder` durable: the folder entry is written out.
void syncFolder(const std::filesystem::path& folder);

}  // namespace lumeno::update
