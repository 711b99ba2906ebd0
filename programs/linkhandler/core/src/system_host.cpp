// The link handler's real surroundings: see system_host.h.
#include "linkhandler/system_host.h"

#include <system_error>

#include "httpdown/http_down.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/window_messages.h"

namespace lumeno {

// Connects the dispatcher's requests to HTTP, the shelf's window and a new process. A start goes
// from the folder to the launcher file to the process: a failure in the first two steps reports
// NotFound, and one in the last reports Failed.
std::optional<std::filesystem::path> readInstallFolder() {
  std::filesystem::path folder = programFolder();
  if (folder.empty()) return std::nullopt;
  return folder;
}

LauncherPath appendLauncherPath(const std::filesystem::path& folder) {
  LauncherPath launcher{folder / "OrvikLoader"};
  std::error_code error;
  // The error_code overloads report a path that cannot be examined as absent instead of throwing,
  // and a folder of that name does not count.
  launcher.exists = std::filesystem::exists(launcher.path, error) && !std::filesystem::is_directory(launcher.path, error);
  return launcher;
}

std::u16string SystemLinkHandlerHost::fetchLinkReply(const std::u16string& address) {
  CHttpDown down(address);
  // A failed Open reads like an empty reply, which the dispatcher turns into a message.
  return down.Open() ? down.ReadText() : std::u16string();
}

bool SystemLinkHandlerHost::sendToRunningShelf(const std::u16string& commandLine) {
  // False makes the dispatcher start the launcher with the same command line.
  if (!windowExists(kShelfCaption)) return false;
  // As with the original message, whether the shelf accepted the line is
  // not asked: a shelf that exists has been told.
  sendCommandLine(kShelfCaption, commandLine);
  return true;
}

LauncherStart SystemLinkHandlerHost::startLauncher(const std::u16string& commandLine) {
  const std::optional<std::filesystem::path> folder = readInstallFolder();
  if (!folder) return LauncherStart::NotFound;
  const LauncherPath launcher = appendLauncherPath(*folder);
  if (!launcher.exists) return LauncherStart::NotFound;
  return startProgram(fromNativePath(launcher.path), commandLine) ? LauncherStart::Started : LauncherStart::Failed;
}

}  // namespace lumeno
