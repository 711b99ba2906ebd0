// The bulk downloader's folders and player starts (see downloader_paths.h).
#include "fetchery/downloader_paths.h"

#include <filesystem>

#include "launch/launch_targets.h"
#include "platform/known_folders.h"
#include "platform/paths.h"

namespace lumeno::fetchery {
namespace {

bool makeFolder(const std::u16string& folder) {
  std::error_code error;
  std::filesystem::create_directories(toNativePath(folder), error);
  return !error;
}

std::u16string fileArgument(const std::u16string& path) { return u"/file:\"" + path + u"\""; }

bool canStart(const std::u16string& installFolder, const std::u16string& path) {
  return !installFolder.empty() && !path.empty() && path.find(u'"') == std::u16string::npos;
}

}  // namespace

DownloaderPaths::DownloaderPaths() : installFolder_(fromNativePath(programFolder())) {
  const auto documents = documentsFolder();
  if (documents.empty()) return;
  const std::u16string root = joinPath(fromNativePath(documents), u"Book");
  const std::u16string shelf = joinPath(root, u"기본책꽂이");
  const std::u16string audio = joinPath(root, u"오디오북");
  if (!makeFolder(root) || !makeFolder(shelf) || !makeFolder(audio)) return;
  bookRoot_ = root;
  shelfFolder_ = shelf;
  audioBookFolder_ = audio;
}

bool DownloaderPaths::openBook(const std::u16string& path) const {
  return canStart(installFolder_, path) && startReader(installFolder_, fileArgument(path));
}

bool DownloaderPaths::openAudioBook(const std::u16string& path) const {
  return canStart(installFolder_, path) && startAudioBook(installFolder_, fileArgument(path));
}

}  // namespace lumeno::fetchery
