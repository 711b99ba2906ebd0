// A scripted stand-in for the link handler's surroundings, for tests: store
// replies by address, a shelf that runs or not, and a launcher whose start
// succeeds or fails as told.  Everything asked of it is recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "linkhandler/link_dispatcher.h"

namespace lumeno::testing {

class ScriptedLinkHandlerHost final : public LinkHandlerHost {
 public:
  std::u16string fetchLinkReply(const std::u16string& address) override {
    fetched.push_back(address);
    const auto found = replies.find(address);
    return found == replies.end() ? std::u16string() : found->second;
  }
  bool sendToRunningShelf(const std::u16string& commandLine) override {
    if (!shelfRunning) return false;
    toShelf.push_back(commandLine);
    return true;
  }
  LauncherStart startLauncher(const std::u16string& commandLine) override {
    toLauncher.push_back(commandLine);
    return launcher;
  }

  std::map<std::u16string, std::u16string> replies;
  bool shelfRunning = false;
  LauncherStart launcher = LauncherStart::Started;
  std::vector<std::u16string> fetched;
  std::vector<std::u16string> toShelf;
  std::vector<std::u16string> toLauncher;
};

}  // namespace lumeno::testing
