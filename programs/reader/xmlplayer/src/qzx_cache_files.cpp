// Cache folders, temporary files and deleting a book; see qzx_cache_files.h.
#include "reader_xml/qzx_cache_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "reader/book_types.h"
#include "reader_xml/read_info_file.h"
#include "storebook/book_file_name.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

namespace {

std::filesystem::path iBookFolder() { return lumeno::appDataFolder() / "Lumeno" / "iBook"; }

// write may take fewer bytes than it was given, so the view is moved past what was written and the
// rest is tried again until nothing is left.
bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) return false;
    bytes.remove_prefix(size_t(written));
  }
  return true;
}

}  // namespace

std::u16string QzxCacheFolder(const QzxBook& book) {
  std::filesystem::path folder = iBookFolder();
  std::error_code error;
  const std::filesystem::path bookFile = lumeno::toNativePath(book.bookPath);
  // A book that is a regular file gets its own folder, named by its file name without the
  // extension: "novel.qzx" leads to iBook/novel/H. Other books share the iBook folder itself.
  if (!book.bookPath.empty() && std::filesystem::is_regular_file(bookFile, error))
    folder = folder / bookFile.stem() / "H";
  // Sets error anew, so a failed check of the book file above does not count as a failure here. If
  // the folder can't be made, the application data folder serves instead.
  std::filesystem::create_directories(folder, error);
  if (error) return lumeno::fromNativePath(lumeno::appDataFolder());
  return lumeno::fromNativePath(folder);
}

std::u16string WriteQzxCacheFile(const QzxBook& book, std::string_view bytes, std::u16string_view name) {
  const std::filesystem::path folder = lumeno::toNativePath(QzxCacheFolder(book));
  // Only the last segment of the name is used, so folders within it can't lead the file out of the
  // cache folder. The two dot names are refused because they stand for folders.
  const std::u16string_view fileName = lumeno::lastPathSegment(name);
  if (fileName == u"." || fileName == u"..") return {};
  if (!fileName.empty()) {
    const std::filesystem::path file = folder / lumeno::toNativePath(fileName);
    std::string path = file.string();
    // The bytes go to a temporary file beside the target, and the rename then replaces the target
    // in one step. A reader sees the old file or the new one, not a half-written one, and a failed
    // write leaves the old file as it was.
    std::string pattern = path + ".XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return {};
    const bool written = writeAll(descriptor, bytes);
    close(descriptor);
    std::error_code error;
    if (written) std::filesystem::rename(pattern, file, error);
    if (!written || error) {
      std::filesystem::remove(pattern, error);
      return {};
    }
    return lumeno::fromNativePath(file);
  }
  // Without a name the file keeps the unique one mkstemp puts into pattern, and that path is
  // returned.
  std::string pattern = (folder / "tfXXXXXX").string();
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return {};
  const bool written = writeAll(descriptor, bytes);
  close(descriptor);
  if (!written) {
    std::error_code error;
    std::filesystem::remove(pattern, error);
    return {};
  }
  return lumeno::fromNativePath(pattern);
}

std::u16string PageCacheFolderOf(std::u16string_view descriptionPath) {
  const std::u16string_view name = lumeno::lastPathSegment(descriptionPath);
  if (name.empty()) return {};
  // substr stops at the end of the name, so a shorter name is used whole.
  const std::filesystem::path folder = iBookFolder() / lumeno::toNativePath(name.substr(0, lumeno::kBookNumberLength));
  std::error_code error;
  return std::filesystem::is_directory(folder, error) ? lumeno::fromNativePath(folder) : std::u16string();
}

void DeleteQzxBookFiles(std::u16string_view bookPath, bool alsoReadInfo) {
  // Only books this player shows, known by their extension: a file of
  // another kind is never taken for a plain-text book by its content.
  if (GetPlayerFamily(GetBookTypeFromPath(bookPath)) != PlayerFamily::kQzx) return;
  const int32_t type = QzxTypeOfPath(bookPath);
  // The book's files are found by the book's place on disk, decided before
  // the book is gone.
  const std::u16string readInfo = alsoReadInfo ? ReadInfoPathOf(bookPath) : std::u16string();
  std::error_code error;
  // The error code keeps remove from throwing, and nothing checks it, so a book file already gone
  // does not stop the later removals.
  std::filesystem::remove(lumeno::diskPath(bookPath), error);
  // An image-book description takes its downloaded pages with it.
  if (type >= 7 && type <= 9) {
    const std::u16string pageCache = PageCacheFolderOf(bookPath);
    if (!pageCache.empty()) std::filesystem::remove_all(lumeno::toNativePath(pageCache), error);
  }
  if (!readInfo.empty()) std::filesystem::remove(lumeno::wholePath(readInfo), error);
}

}  // namespace Qorin
