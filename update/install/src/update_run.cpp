// The shared first steps of the update libraries; see update_run.h.
#include "update/update_run.h"

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "update/install_set.h"

namespace lumeno::update {

std::optional<OpenedManifest> openManifest(const char16_t* stagingFolder) {
  // Recovery comes before the fetch, so a half-installed set is finished even when the server
  // cannot be reached. A null or empty folder skips it.
  if (stagingFolder && *stagingFolder) recoverStagingFolder(toNativePath(stagingFolder));
  auto fetched = fetchManifest(UpdateServerSettings::current());
  if (!fetched) return std::nullopt;
  // Parsing must precede the return, which moves `fetched` away together with its text. A text
  // without a root element still gives a result, with an empty node as root.
  XmlNode root = parseManifest(fetched->text);
  return OpenedManifest{std::move(*fetched), std::move(root)};
}

GroupOptions programGroupOptions(const char16_t* stagingFolder, bool createStaging, bool testInstalled) {
  // A null folder becomes an empty string here, since a string must not be built from a null
  // pointer.
  return {stagingFolder ? std::u16string(stagingFolder) : std::u16string(), FolderPlaceholders::current(),
          lumeno::programFolder(), createStaging, testInstalled};
}

}  // namespace lumeno::update
