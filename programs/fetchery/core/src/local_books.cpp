// Book files on disk (see local_books.h).
#include "fetchery/local_books.h"

#include <algorithm>
#include <filesystem>

#include "platform/paths.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"

namespace lumeno::fetchery {
namespace {

bool isBookFile(std::u16string_view name) {
  const BookKind* kind = bookKindOfPathExactly(name);
  return kind && (kind->uses & kBulkDownloaderScan);
}

void scanFolder(const std::filesystem::path& folder, std::vector<LocalBookFile>& files) {
  std::error_code error;
  std::filesystem::directory_iterator listing(folder, error);
  if (error) return;
  std::vector<std::u16string> folders, names;
  for (const auto& entry : listing) {
    const std::u16string name = fromNativePath(entry.path().filename());
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      folders.push_back(name);
    } else if (isBookFile(name)) {
      names.push_back(name);
    }
  }
  // Directory order differs between file systems; sorted sub-folders keep
  // the scan (and so which copy of a book is found first) the same anywhere.
  std::sort(folders.begin(), folders.end());
  for (const auto& name : folders) scanFolder(folder / toNativePath(name), files);
  std::sort(names.begin(), names.end());
  const std::u16string folderText = fromNativePath(folder);
  for (const auto& name : names) {
    BookFileName parsed = parseBookFileName(name, NameReading::BulkDownloader);
    files.push_back({folderText, std::move(parsed.number), std::move(parsed.volume), std::move(parsed.letter), name});
  }
}

}  // namespace

std::vector<LocalBookFile> scanBookFiles(std::u16string_view root) {
  std::vector<LocalBookFile> files;
  if (!root.empty()) scanFolder(toNativePath(root), files);
  return files;
}

}  // namespace lumeno::fetchery
