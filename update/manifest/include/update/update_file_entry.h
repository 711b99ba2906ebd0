// One file of the update manifest: where it comes from, where it goes, and
// the two decisions the update makes about it — does the installed copy need
// replacing, and is a downloaded copy the file the manifest describes.
// Versions compare as four-number tuples, digests ignore letter case, and a
// missing installed file always needs the update.
#pragma once

#include <filesystem>
#include <string>

#include "update/version_numbers.h"

namespace lumeno::update {

// Splits a URL into its server part and its path (with any query): the
// split point is the first "/" after "://" (or the first "/" when there is
// no "://").  Without a split point the server part is empty and the path is
// the whole URL.
struct UrlParts {
  std::u16string site;
  std::u16string path;
};
UrlParts splitUpdateUrl(std::u16string_view url);

class UpdateFileEntry {
 public:
  UpdateFileEntry(std::u16string name, std::u16string url, std::u16string version, std::u16string size,
                  std::u16string md5, std::u16string destDir, std::u16string manifestDestName, bool versionRule);

  // Tests the installed file at destPath (filling the local fields); true,
  // and the needsUpdate flag set, when it must be replaced.
  bool needsUpdate();
  // True when the file at `staged` matches the manifest's version, size and
  // digest.
  bool verifyDownload(const std::filesystem::path& staged) const;

  // False when no usable file name could be found for the entry (a name with
  // a separator, "..", a control character, or none at all): such an entry
  // is never downloaded.
  bool hasSafeName() const { return safeName; }

  std::u16string name;
  std::u16string url;
  std::u16string version;
  VersionNumbers versionNumbers;
  std::u16string size;
  std::u16string md5;
  std::u16string destDir;
  std::u16string manifestDestName;
  bool versionRule = false;
  std::u16string site;
  std::u16string path;
  std::u16string destPath;
  std::u16string destName;
  bool needsUpdateFlag = false;
  std::u16string localVersion;
  VersionNumbers localVersionNumbers;
  std::u16string localSize;
  std::u16string localMd5;

 private:
  bool safeName = false;
};

}  // namespace lumeno::update
