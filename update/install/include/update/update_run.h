// What every update library does first: finish a set of files a killed run
// left half-installed in the staging folder, fetch the signed manifest, parse
// it, and read one of its elements as a file group for this program folder.
#pragma once

#include <optional>
#include <string>

#include "update/manifest_source.h"
#include "update/update_manifest.h"

namespace lumeno::update {

struct OpenedManifest {
  FetchedManifest fetched;
  XmlNode root;
};

// Recovers the staging folder (install_set.h), then fetches the manifest;
// nothing when it cannot be fetched or its signature fails.
std::optional<OpenedManifest> openManifest(const char16_t* stagingFolder);

// Options for reading a group into the running program's folder.
GroupOptions programGroupOptions(const char16_t* stagingFolder, bool createStaging, bool testInstalled);

}  // namespace lumeno::update
