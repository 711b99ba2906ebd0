// The state of a library entry's book file; see book_file_state.h.
#include "shelfapp/book_file_state.h"

#include <filesystem>

#include "bookpackage/book_package.h"
#include "platform/paths.h"
#include "shelfapp/library_rules.h"
#include "storebook/book_kinds.h"

namespace lumeno::shelfapp {

namespace {

// Decides whether a book's file must be fetched again: a look at the disk comes first, and only a
// file outside the image group is then opened as a package.
bool opensAsArchive(const std::u16string& path) {
  BookPackage* package = BookPackage_open(path.c_str());
  const bool opened = package != nullptr;
  BookPackage_close(&package);
  return opened;
}

}  // namespace

bool hasReadableBookFile(const DownloadDTO& entry) {
  const std::u16string& path = entry.getFileName();
  if (path.empty()) return false;
  std::error_code error;
  const std::filesystem::path file = diskPath(path);
  // A size that can't be read comes back as a huge number, not zero, so the error is tested last
  // to turn such a file away.
  if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) == 0 || error)
    return false;
  return GetFileTypeGroup(path) == kImageBookGroup || opensAsArchive(path);
}

bool needsDownload(const DownloadDTO& entry) { return !isDownloaded(entry) || !hasReadableBookFile(entry); }

}  // namespace lumeno::shelfapp
