// Installing one manifest file: download it into the staging folder (over
// the manifest's connection when it lies on the update server, else over one
// connection per other server, kept while consecutive files share it),
// verify the staged copy, then either rename it over the installed file or
// leave it staged for the after-service.  The installed file is replaced
// only by a rename of a verified copy, so it is always the old or the new
// version, never a partial one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "update/manifest_source.h"
#include "update/update_manifest.h"
#include "update/update_net_client.h"

namespace lumeno::update {

enum class InstallOutcome {
  Installed,
  LeftStaged,  // verified, waits for the after-service
  DownloadFailed,
  NotVerified,  // the staged copy stays where it is
  MoveFailed,
};

class FileInstaller {
 public:
  // `manifest` is the fetch whose client serves files on the update server.
  explicit FileInstaller(FetchedManifest& manifest) : manifest(manifest) {}

  // Downloads and verifies `entry`; with `holdBack` a verified copy stays
  // staged, otherwise it replaces the installed file.
  InstallOutcome install(const UpdateFileGroup& group, const UpdateFileEntry& entry, bool holdBack,
                         UpdateProgressCallback progress);

  // Ends the connection to the current other server.
  void releaseOtherServer();

 private:
  bool download(const UpdateFileEntry& entry, const std::filesystem::path& staged, UpdateProgressCallback progress);

  FetchedManifest& manifest;
  std::unique_ptr<UpdateNetClient> other;
  std::u16string otherServer;
};

// Renames a verified staged copy over `destination`, creating its folder;
// a replaced file's permissions carry over to the new copy.
bool moveIntoPlace(const std::filesystem::path& staged, const std::filesystem::path& destination);

}  // namespace lumeno::update
