// Starting the reader and the audio-book player; see launcher.h.
#include "shelfapp/launcher.h"

#include <filesystem>
#include <system_error>

#include "launch/launch_targets.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "storebook/book_folders.h"

namespace lumeno::shelfapp {

// Settles the install folder and the book folders once, at construction. The start methods then
// only pick the program and whether the book is named by "file" or "open", and pass both to
// startWithBook() with the install folder.
Launcher::Launcher() {
  findInstallFolder();
  findBookFolders();
}

void Launcher::findInstallFolder() {
  const std::optional<std::u16string> location =
      readRegistryString(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumeno",
                         u"InstallLocation");
  // A missing or empty registry value falls back to the folder programFolder() gives.
  installFolder_ = location && !location->empty() ? *location : fromNativePath(programFolder());
}

void Launcher::findBookFolders() {
  const BookFolders folders = bookFolders();
  // Without a root the folder members keep their initial values and nothing is created on disk.
  if (folders.root.empty()) return;
  bookBaseFolder_ = folders.root;
  defaultShelfFolder_ = folders.defaultShelf;
  audioBookFolder_ = folders.audioBooks;
  // With an error code, a folder that can't be made doesn't throw out of the constructor; one
  // already there is no error.
  std::error_code error;
  std::filesystem::create_directories(toNativePath(defaultShelfFolder_), error);
  std::filesystem::create_directories(toNativePath(audioBookFolder_), error);
}

bool Launcher::startReaderWithFile(std::u16string_view path) const {
  return startWithBook(kLaunchReader, installFolder_, u"file", path);
}
bool Launcher::startAudioBookWithFile(std::u16string_view path) const {
  return startWithBook(kLaunchAudioBookPlayer, installFolder_, u"file", path);
}
bool Launcher::startReaderWithOpen(std::u16string_view address) const {
  return startWithBook(kLaunchReader, installFolder_, u"open", address);
}
bool Launcher::startAudioBookWithOpen(std::u16string_view address) const {
  return startWithBook(kLaunchAudioBookPlayer, installFolder_, u"open", address);
}

}  // namespace lumeno::shelfapp
