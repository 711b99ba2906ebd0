// The link handler's real surroundings: the store reached with CHttpDown,
// the running shelf through its message socket, and the launcher started
// from the program folder.
#pragma once

#include <filesystem>
#include <optional>

#include "linkhandler/link_dispatcher.h"

namespace lumeno {

// The folder the launcher is installed in: the program folder (the folder
// of the running program, or $LUMENO_PROGRAM_FOLDER); nothing when unknown.
std::optional<std::filesystem::path> readInstallFolder();

// The launcher's path in `folder`, and whether it is a file there.
struct LauncherPath {
  std::filesystem::path path;
  bool exists = false;
};
LauncherPath appendLauncherPath(const std::filesystem::path& folder);

class SystemLinkHandlerHost final : public LinkHandlerHost {
 public:
  std::u16string fetchLinkReply(const std::u16string& address) override;
  bool sendToRunningShelf(const std::u16string& commandLine) override;
  LauncherStart startLauncher(const std::u16string& commandLine) override;
};

}  // namespace lumeno
