// The bulk downloader's folders and player starts (see downloader_paths.h).
#include "fetchery/downloader_paths.h"

#include <filesystem>

#include "launch/launch_targets.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "storebook/book_folders.h"

namespace lumeno::fetchery {
namespace {

// Settles the downloader's book folders once, at construction, and passes book starts on to
// startWithBook with the matching launch target and the program folder.
bool makeFolder(const std::u16string& folder) {
  std::error_code error;
  std::filesystem::create_directories(toNativePath(folder), error);
  // A folder that already exists is a success: create_directories then returns false but leaves
  // the error clear, so the error is tested and not the result.
  return !error;
}

}  // namespace

DownloaderPaths::DownloaderPaths() : installFolder_(fromNativePath(programFolder())) {
  const BookFolders folders = bookFolders();
  if (folders.root.empty()) return;
  // The members are set after all three folders exist, so they are either all filled or all empty.
  if (!makeFolder(folders.root) || !makeFolder(folders.defaultShelf) || !makeFolder(folders.audioBooks)) return;
  bookRoot_ = folders.root;
  shelfFolder_ = folders.defaultShelf;
  audioBookFolder_ = folders.audioBooks;
}

bool DownloaderPaths::openBook(const std::u16string& path) const {
  return startWithBook(kLaunchReader, installFolder_, u"file", path);
}

bool DownloaderPaths::openAudioBook(const std::u16string& path) const {
  return startWithBook(kLaunchAudioBookPlayer, installFolder_, u"file", path);
}

}  // namespace lumeno::fetchery
