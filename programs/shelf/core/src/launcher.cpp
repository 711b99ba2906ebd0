// Starting the reader and the audio-book player; see launcher.h.
#include "shelfapp/launcher.h"

#include <filesystem>
#include <system_error>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "runenv/running_programs.h"

namespace lumeno::shelfapp {

namespace {

constexpr std::chrono::milliseconds kPlayerCloseWait{5000};

}  // namespace

Launcher::Launcher() {
  findInstallFolder();
  findBookFolders();
}

void Launcher::findInstallFolder() {
  const std::optional<std::u16string> location =
      readRegistryString(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumeno",
                         u"InstallLocation");
  installFolder_ = location && !location->empty() ? *location : fromNativePath(programFolder());
}

void Launcher::findBookFolders() {
  const std::filesystem::path documents = documentsFolder();
  if (documents.empty()) return;
  bookBaseFolder_ = joinPath(fromNativePath(documents), u"Book");
  defaultShelfFolder_ = joinPath(bookBaseFolder_, u"기본책꽂이");
  audioBookFolder_ = joinPath(bookBaseFolder_, u"오디오북");
  std::error_code error;
  std::filesystem::create_directories(toNativePath(defaultShelfFolder_), error);
  std::filesystem::create_directories(toNativePath(audioBookFolder_), error);
}

std::u16string Launcher::commandLine(std::u16string_view key, std::u16string_view value) {
  if (value.empty() || value.find(u'"') != std::u16string_view::npos) return {};
  return u"/" + std::u16string(key) + u":\"" + std::u16string(value) + u"\"";
}

bool Launcher::start(std::u16string_view program, std::u16string_view key, std::u16string_view value,
                     bool player) const {
  const std::u16string line = commandLine(key, value);
  if (line.empty() || installFolder_.empty()) return false;
  // A new player would find the old one's lock held and end unseen: the old
  // one is asked to close and its lock awaited.
  if (player) closeRunningProgram(kAudioBookPlayerCaption, kAudioBookPlayerInstance, kPlayerCloseWait);
  const std::filesystem::path folder = toNativePath(installFolder_);
  return startProgram(fromNativePath(folder / toNativePath(program)), line, folder);
}

bool Launcher::startReaderWithFile(std::u16string_view path) const { return start(u"Lumeno", u"file", path, false); }
bool Launcher::startAudioBookWithFile(std::u16string_view path) const { return start(u"Sonaro", u"file", path, true); }
bool Launcher::startReaderWithOpen(std::u16string_view address) const {
  return start(u"Lumeno", u"open", address, false);
}
bool Launcher::startAudioBookWithOpen(std::u16string_view address) const {
  return start(u"Sonaro", u"open", address, true);
}

}  // namespace lumeno::shelfapp
