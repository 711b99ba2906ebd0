// What the link handler does with a link: classify it, ask the store where
// the link needs it, and hand the resulting command line to the running
// shelf or to the launcher.  No window here: the outside world is reached
// through LinkHandlerHost, and what the user must be told comes back in the
// outcome, for the program's window to show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "links/store_links.h"
#include "runenv/running_programs.h"

namespace lumeno {

// The messages the link handler shows.
inline constexpr char16_t kLauncherNotFoundMessage[] = u"리더실행 파일을 찾을 수 없습니다. 리더를 재설치 해 주세요";
inline constexpr char16_t kLauncherFailedMessage[] = u"리더실행에 실패하였습니다. 리더를 재설치 해 주세요";
// A link that is not the store's, or whose values cannot be handed on.
inline constexpr char16_t kRefusedLinkMessage[] = u"올바르지 않은 링크입니다.";
// The store gave no usable book file address.
inline constexpr char16_t kNoBookAddressMessage[] = u"책 파일 주소를 받지 못했습니다. 잠시 후 다시 시도해 주세요.";

// The shelf's window, to which a running shelf answers.

enum class LauncherStart { Started, NotFound, Failed };

class LinkHandlerHost {
 public:
  virtual ~LinkHandlerHost() = default;
  // The store's reply text for an https address; empty when it could not be
  // fetched whole.
  virtual std::u16string fetchLinkReply(const std::u16string& address) = 0;
  // Hands the command line to the running shelf; false when no shelf runs.
  virtual bool sendToRunningShelf(const std::u16string& commandLine) = 0;
  virtual LauncherStart startLauncher(const std::u16string& commandLine) = 0;
};

// What the window does once a link has been handled.
struct LinkOutcome {
  std::vector<std::u16string> messages;  // message boxes, in order
  std::optional<std::u16string> report;  // a debug request's report: the window stays open with it
};

class LinkDispatcher {
 public:
  LinkDispatcher(LinkHandlerHost& host, StoreHosts hosts);

  LinkOutcome dispatchLink(std::u16string_view link);

 private:
  void sendToShelf(const std::u16string& arguments, LinkOutcome& outcome);
  void openStoreItemLink(std::u16string_view link, LinkOutcome& outcome);
  // `address` is the https address to ask; `shownLink` the link as given,
  // for the debug report and its request.
  void openBookInfoLink(const std::u16string& address, std::u16string_view shownLink, LinkOutcome& outcome);
  void startLauncher(const std::u16string& commandLine, LinkOutcome& outcome);

  LinkHandlerHost& host_;
  StoreHosts hosts_;
};

}  // namespace lumeno
