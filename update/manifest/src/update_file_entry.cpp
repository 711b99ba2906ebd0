// The update decisions for one manifest file; see update_file_entry.h.
#include "update/update_file_entry.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "update/file_digest.h"

namespace lumeno::update {

namespace {

struct LocalState {
  std::optional<VersionNumbers> version;
  std::optional<FileSizeAndDigest> content;
};

// The two parts are independent: a readable file without a version note has content but no
// version.
LocalState readLocalState(const std::filesystem::path& file) {
  return {readStampedVersion(file), readSizeAndDigest(file)};
}

// The manifest's version against a file's stamped one: an empty text means
// "the file carries no version".
bool sameVersion(std::u16string_view manifestVersion, const std::optional<VersionNumbers>& local) {
  // With a text, missing places count as 0, so "1.2" matches a stamped 1.2.0.0. With an empty
  // text, a stamped file does not match.
  if (trim(manifestVersion).empty()) return !local.has_value();
  return local.has_value() && parseVersionNumbers(manifestVersion) == *local;
}

// Sizes compare as text, so a manifest size of "0123" does not match a local "123". An empty local
// digest marks a failed read and must not match an empty manifest digest.
bool sameContent(const std::u16string& size, const std::u16string& md5, const FileSizeAndDigest& local) {
  return local.size == size && !local.md5.empty() && equalsIgnoreCase(local.md5, md5);
}

}  // namespace

UrlParts splitUpdateUrl(std::u16string_view url) {
  size_t from = 0;
  size_t scheme = url.find(u"://");
  if (scheme != std::u16string_view::npos) from = scheme + 3;
  size_t split = url.find(u'/', from);
  if (split == std::u16string_view::npos) return {u"", std::u16string(url)};
  return {std::u16string(url.substr(0, split)), std::u16string(url.substr(split))};
}

// `versionNumbers` is parsed from the member `version`, not the moved-from parameter, so `version`
// must stay declared before it. A name given by the manifest wins over the one in the URL; if it
// is not acceptable, the URL's name is not tried instead.
UpdateFileEntry::UpdateFileEntry(std::u16string name_, std::u16string url_, std::u16string version_,
                                 std::u16string size_, std::u16string md5_, std::u16string destDir_,
                                 std::u16string manifestDestName_, bool versionRule_)
    : name(std::move(name_)),
      url(std::move(url_)),
      version(std::move(version_)),
      versionNumbers(parseVersionNumbers(version)),
      size(std::move(size_)),
      md5(std::move(md5_)),
      destDir(std::move(destDir_)),
      manifestDestName(std::move(manifestDestName_)),
      versionRule(versionRule_) {
  UrlParts parts = splitUpdateUrl(url);
  site = std::move(parts.site);
  path = std::move(parts.path);
  if (!manifestDestName.empty()) {
    destName = manifestDestName;
    safeName = isSafeFileName(destName);
  } else if (auto fromUrl = fileNameFromUrl(url)) {
    destName = *fromUrl;
    safeName = true;
  }
  destPath = joinPath(destDir, destName);
}

bool UpdateFileEntry::needsUpdate() {
  LocalState local = readLocalState(toNativePath(destPath));
  if (local.version) {
    localVersionNumbers = *local.version;
    localVersion = formatVersion(*local.version);
  }
  // Local fields are written only for what was found; a missing file leaves them as they were.
  if (local.content) {
    localSize = local.content->size;
    localMd5 = local.content->md5;
  }
  bool replace;
  if (!local.content) {
    replace = true;  // nothing installed yet
  } else if (versionRule && local.version && versionNumbers < *local.version) {
    replace = false;  // never go back to an older version
  } else if (!versionRule && !sameVersion(version, local.version)) {
    replace = true;
  } else {
    replace = !sameContent(size, md5, *local.content);
  }
  // The flag is only ever set here, so a later call that returns false does not clear it.
  if (replace) needsUpdateFlag = true;
  return replace;
}

bool UpdateFileEntry::verifyDownload(const std::filesystem::path& staged) const {
  // Unlike needsUpdate(), this ignores `versionRule`: the staged copy must carry exactly the
  // manifest's version, or none if the manifest gives none.
  if (!sameVersion(version, readStampedVersion(staged))) return false;
  auto content = readSizeAndDigest(staged);
  return content && sameContent(size, md5, *content);
}

}  // namespace lumeno::update
