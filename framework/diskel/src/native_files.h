// The Linux side of Diskel: attributes in the Windows bit layout, folder
// listings, name patterns, and the copying, linking and mount look-ups the
// File operations need.  Paths are UTF-16 texts with "/" or "\" separators.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diskel {

constexpr int kMissing = -1;
constexpr int kReadOnly = 1;
constexpr int kHidden = 2;
constexpr int kDirectory = 16;
constexpr int kArchive = 32;
constexpr int kReparsePoint = 1024;

// The attributes of a path, without following a final symbolic link; kMissing when absent.
int attributesOf(std::u16string_view path);
// A folder that is not a link: the only kind tree operations descend into.
inline bool isRealFolder(int attributes) {
  return attributes != kMissing && (attributes & kDirectory) && !(attributes & kReparsePoint);
}
inline bool isLink(int attributes) { return attributes != kMissing && (attributes & kReparsePoint); }

// The current folder, nothing when it cannot be read.
std::optional<std::u16string> currentFolder();

// The names in a folder, without "." and "..", in ordinal order; empty when
// the folder cannot be read.
std::vector<std::u16string> folderEntries(std::u16string_view folder);
// Windows wildcard match: "*" any run, "?" one unit, ASCII case folded; a
// pattern ending in ".*" also matches names without an extension.
bool matchesPattern(std::u16string_view name, std::u16string_view pattern);

// Each returns true on success; errno tells why not.
bool removeEntry(std::u16string_view path);   // a file or a link
bool removeFolder(std::u16string_view path);  // an empty folder
bool makeFolder(std::u16string_view path);
bool createNewFile(std::u16string_view path);
// Renames without ever replacing an existing target; a file on another
// file system is copied and then removed.
bool renameNoReplace(std::u16string_view source, std::u16string_view target);
// Copies a file's bytes and permissions through a temporary file beside the
// target, so the target is either the old file or the whole copy.
bool copyFileAtomically(std::u16string_view source, std::u16string_view target, bool overwrite);
// Makes `target` a link with the same content as the link `source`.
bool copyLink(std::u16string_view source, std::u16string_view target, bool overwrite);
// Last-write time in Windows file-time units, following links; nothing when unreadable.
std::optional<std::int64_t> lastWriteTime(std::u16string_view path);

// Mount points of block devices, "/" first, each ending in "/".
std::vector<std::u16string> driveRoots();
// The label of the volume mounted at `root`: empty when it has none,
// nothing when `root` is not a mount point.
std::optional<std::u16string> volumeLabel(std::u16string_view root);

}  // namespace diskel
