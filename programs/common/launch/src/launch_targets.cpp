// Starting the launcher's target programs (see launch_targets.h).
#include "launch/launch_targets.h"

#include "platform/command_line.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/window_messages.h"
#include "runenv/running_programs.h"

namespace lumeno {

namespace {

bool startInFolder(std::u16string_view programFolder, LaunchTarget target, const std::vector<std::u16string>& arguments) {
  return startProgram(joinPath(programFolder, LaunchTargetProgram(target)), arguments, toNativePath(programFolder));
}

bool startInFolder(std::u16string_view programFolder, LaunchTarget target, std::u16string_view commandLine) {
  return startInFolder(programFolder, target, splitCommandLine(commandLine));
}

// The new player would find the old one's lock still held and end at once,
// losing the user's start: wait until the old one has let go of it.
void closeRunningPlayer() { closeRunningProgram(kAudioBookPlayerCaption, kAudioBookPlayerInstance, kPlayerCloseWait); }

}  // namespace

bool startReader(std::u16string_view programFolder, std::u16string_view commandLine) {
  return startInFolder(programFolder, kLaunchReader, commandLine);
}

bool startBulkDownloader(std::u16string_view programFolder, std::u16string_view commandLine) {
  return startInFolder(programFolder, kLaunchBulkDownloader, commandLine);
}

bool startAudioBook(std::u16string_view programFolder, std::u16string_view commandLine) {
  closeRunningPlayer();
  return startInFolder(programFolder, kLaunchAudioBookPlayer, commandLine);
}

// A shelf that went away between the look-up and the hand-over is started
// instead, so the command line is not lost.
bool startShelf(std::u16string_view programFolder, std::u16string_view commandLine) {
  if (windowExists(kShelfCaption) && sendCommandLine(kShelfCaption, commandLine)) return true;
  return startInFolder(programFolder, kLaunchShelf, commandLine);
}

bool startLaunchTarget(LaunchTarget target, std::u16string_view programFolder, std::u16string_view commandLine) {
  switch (target) {
    case kLaunchBulkDownloader:
      return startBulkDownloader(programFolder, commandLine);
    case kLaunchAudioBookPlayer:
      return startAudioBook(programFolder, commandLine);
    case kLaunchShelf:
      return startShelf(programFolder, commandLine);
    case kLaunchReader:
      break;
  }
  return startReader(programFolder, commandLine);
}

std::u16string bookArgument(std::u16string_view key, std::u16string_view value) {
  if (value.empty() || value.find(u'"') != std::u16string_view::npos) return {};
  return u"/" + std::u16string(key) + u":\"" + std::u16string(value) + u"\"";
}

std::u16string bookElement(std::u16string_view key, std::u16string_view value) {
  if (std::u16string quoted = bookArgument(key, value); !quoted.empty()) return quoted;
  if (key != u"file" || value.empty() || value.front() == u'"') return {};
  return u"/file:" + std::u16string(value);
}

bool startWithBook(LaunchTarget target, std::u16string_view programFolder, std::u16string_view key,
                   std::u16string_view value) {
  const std::u16string element = bookElement(key, value);
  if (element.empty() || programFolder.empty()) return false;
  if (target == kLaunchAudioBookPlayer) closeRunningPlayer();
  return startInFolder(programFolder, target, std::vector<std::u16string>{element});
}

}  // namespace lumeno
