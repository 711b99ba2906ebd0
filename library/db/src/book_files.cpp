// The book files of the library on disk: the extension of each book-file
// type (the run environment's store file types) and the deletion of an
// item's files.  A book file is named
// <book or serial number><split number><extension>; its companions share
// that name with other extensions.
//
// Names come from rows that came from the store, so deletion guards itself:
// the number must be letters and digits (never empty, never a path), and
// the folder must lie inside the configured book folder or the library
// folder once both are made canonical.  Names are matched ignoring ASCII
// case, as the file system the shelf was written for did.
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "storebook/book_kinds.h"

namespace fs = std::filesystem;

namespace {

fs::path canonicalOrEmpty(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? fs::path() : canonical;
}

fs::path bookFolder() { return lumeno::toNativePath(VantiroRegistry::create()->getBookFolder()); }

std::vector<fs::path> canonicalRoots(std::initializer_list<fs::path> folders) {
  std::vector<fs::path> roots;
  for (const fs::path& root : folders) {
    fs::path canonical = canonicalOrEmpty(root);
    if (!canonical.empty() && canonical.has_relative_path()) roots.push_back(std::move(canonical));
  }
  return roots;
}

std::vector<fs::path> deletionRoots() { return canonicalRoots({library_files::libraryFolder(), bookFolder()}); }

// True when `path` is a root or lies below one (`strictly`: below only).
bool insideRoots(const fs::path& path, bool strictly, const std::vector<fs::path>& roots = deletionRoots()) {
  const fs::path canonical = canonicalOrEmpty(path);
  if (canonical.empty()) return false;
  for (const fs::path& root : roots) {
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
    if (rootEnd == root.end() && (!strictly || pathAt != canonical.end())) return true;
  }
  return false;
}

// The non-directory entries of the folder of `bookPath` whose names
// `matches` accepts, once the folder is known to be ours.  The folder is
// the one holding the book's file as it lies on disk, so a folder whose
// name holds "\" is never mistaken for the folders the same text would
// name when taken apart.
template <class Matches>
std::vector<fs::path> matchingFiles(std::u16string_view bookPath, Matches&& matches) {
  const fs::path folder = lumeno::diskPath(bookPath).parent_path();
  std::vector<fs::path> found;
  if (folder.empty() || !insideRoots(folder, false)) return found;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->is_directory(error) && !entry->is_symlink(error)) continue;
    if (matches(lumeno::fromNativePath(entry->path().filename()))) found.push_back(entry->path());
  }
  return found;
}

void removeFiles(const std::vector<fs::path>& files) {
  std::error_code error;
  for (const fs::path& file : files) fs::remove(file, error);  // a missing or locked file stays
}

bool isSplitNum(std::u16string_view splitNum) { return splitNum.empty() || lumeno::isStoreNumber(splitNum); }

// The name itself, or the name followed by "." and any extension.
bool isNameWithAnyExtension(std::u16string_view name, std::u16string_view base) {
  return lumeno::equalsIgnoreCase(name, base) ||
         (name.size() > base.size() && lumeno::startsWithIgnoreCase(name, base) && name[base.size()] == u'.');
}

}  // namespace

std::u16string Shelvane::getFileExtension(std::u16string_view fileType) { return lumeno::StoreFileExtension(fileType); }

std::vector<fs::path> Shelvane::bookFilesWithPrefix(std::u16string_view prefix, std::u16string_view path) {
  if (!lumeno::isStoreNumber(prefix)) return {};
  return matchingFiles(path, [&](std::u16string_view name) { return lumeno::startsWithIgnoreCase(name, prefix); });
}

std::vector<fs::path> Shelvane::filesOfBook(std::u16string_view bookNum, std::u16string_view splitNum,
                                            std::u16string_view fileType, std::u16string_view path, bool allFiles) {
  if (!lumeno::isStoreNumber(bookNum) || !isSplitNum(splitNum)) return {};
  const std::u16string base = std::u16string(bookNum) + std::u16string(splitNum);
  if (allFiles) return matchingFiles(path, [&](std::u16string_view name) { return isNameWithAnyExtension(name, base); });
  const std::u16string fileName = base + getFileExtension(fileType);
  return matchingFiles(path, [&](std::u16string_view name) { return lumeno::equalsIgnoreCase(name, fileName); });
}

void Shelvane::deleteBookFiles(std::u16string_view prefix, std::u16string_view path, bool) {
  // Every caller deletes all the prefix's files; the flag is kept for them.
  removeFiles(bookFilesWithPrefix(prefix, path));
}

void Shelvane::deleteFilesOfBook(std::u16string_view bookNum, std::u16string_view splitNum,
                                 std::u16string_view fileType, std::u16string_view path, bool allFiles) {
  removeFiles(filesOfBook(bookNum, splitNum, fileType, path, allFiles));
}

void Shelvane::deleteVolumeFiles(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view path,
                                 bool) {
  deleteFilesOfBook(bookNum, splitNum, u"", path, true);
}

void Shelvane::deleteFiles(const FileDeletions& files) { removeFiles(files); }

void Shelvane::deleteFilesNoRowLists(const FileDeletions& files, const std::vector<std::u16string>& listed) {
  // A file is listed by a row that names it or a file of its name with
  // another extension (its companions: the reading place, the cover).
  const auto stemOf = [](const fs::path& file) {
    const std::string name = file.filename().string();
    return lumeno::asciiLowered(name.substr(0, name.find('.')));
  };
  std::set<std::string> listedStems;
  for (const std::u16string& file : listed) listedStems.insert(stemOf(lumeno::diskPath(file)));
  std::vector<fs::path> doomed;
  for (const fs::path& file : files) {
    const std::string stem = stemOf(file);
    // The record is ours, but what it names is checked all the same: a
    // store number's file inside the book folder, never a folder (the
    // library's own files lie beside the record).
    std::error_code error;
    if (!lumeno::isStoreNumber(lumeno::utf8ToUtf16(stem)) || listedStems.contains(stem) ||
        !file.has_parent_path() || !insideRoots(file.parent_path(), false, canonicalRoots({bookFolder()})) ||
        fs::is_directory(fs::symlink_status(file, error)))
      continue;
    doomed.push_back(file);
  }
  removeFiles(doomed);
}

void Shelvane::deleteFolder(std::u16string_view path) {
  const fs::path target = lumeno::toNativePath(path);
  if (target.empty() || !insideRoots(target, true)) return;
  std::error_code error;
  fs::remove_all(target, error);
}
