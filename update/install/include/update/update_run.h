// What every update library does first: fetch the signed manifest, parse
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

// Nothing when the manifest cannot be fetched or its signature fails.
std::optional<OpenedManifest> openManifest();

// Options for reading a group into the running program's folder.
GroupOptions programGroupOptions(const char16_t* stagingFolder, bool createStaging, bool testInstalled);

}  // namespace lumeno::update
