// The update manifest "update.xml": its elements turned into the file lists
// the three update libraries work from.  Each library links its own copy of
// this reader; no list or entry crosses a library boundary.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "update/install_paths.h"
#include "update/update_file_entry.h"
#include "xmldom/xml_node.h"

namespace lumeno::update {

// One `files` element with its defaults and entries.
struct UpdateFileSet {
  std::u16string important;
  std::u16string baseUrl;
  std::u16string destDir;
  std::vector<std::unique_ptr<UpdateFileEntry>> entries;
};

// What one element holding `files` children becomes.
struct UpdateFileGroup {
  std::u16string stagingFolder;  // no trailing separator
  FolderPlaceholders placeholders;
  std::vector<UpdateFileSet> sets;
  // Entries, in manifest order, that the needs-update test picked.
  std::vector<UpdateFileEntry*> toUpdate;
  // Entries left out because their name or destination is not acceptable
  // (outside the program folder, or no safe file name): never downloaded.
  std::vector<const UpdateFileEntry*> refused;
};

// The manifest's root element, or the empty node when the text has none.
XmlNode parseManifest(const std::u16string& text);

// The first text of the first `notice` element; empty when there is none.
std::u16string readNoticeUrl(const XmlNode& root);

// The first `product` under the first `productlist` whose name is "lumeno"
// (any case); the empty node when there is none.
XmlNode findReaderProduct(const XmlNode& root);

// Reads `element`'s sets and entries.  Entries whose destination does not
// resolve inside `programFolder` go to `refused`.  With `testInstalled` the
// needs-update test runs on every accepted entry and fills `toUpdate`.
// Creates the staging folder (one level) when `createStaging` is set and it
// is missing.
struct GroupOptions {
  std::u16string stagingFolder;
  FolderPlaceholders placeholders;
  std::filesystem::path programFolder;
  bool createStaging = true;
  bool testInstalled = true;
};
UpdateFileGroup readFileGroup(const XmlNode& element, const GroupOptions& options);

// The destination paths of every `file` under `loader`, in order.
std::vector<std::u16string> readLoaderList(const XmlNode& loader, const FolderPlaceholders& placeholders);

// The staged copy of an entry: the staging folder joined with its name.
std::filesystem::path stagedPath(const UpdateFileGroup& group, const UpdateFileEntry& entry);

}  // namespace lumeno::update
