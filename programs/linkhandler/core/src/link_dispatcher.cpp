// The link handler's decisions: see link_dispatcher.h.
//
// Every link comes from some web page.  Before anything is fetched or
// started, the link's host must be one of the store's hosts; the store is
// always asked over https; an address the store answers with is used only
// when it is an absolute http(s) address on a store host; and no value that
// white space, a quote or a control character could split into further
// command-line keys is handed on.  A log-in result link is passed to the
// shelf exactly as it came (the shelf checks the token it put there).
#include "linkhandler/link_dispatcher.h"

#include "linkhandler/command_lines.h"
#include "linkhandler/store_replies.h"
#include "platform/paths.h"

namespace lumeno {

LinkDispatcher::LinkDispatcher(LinkHandlerHost& host, StoreHosts hosts) : host_(host), hosts_(std::move(hosts)) {}

LinkOutcome LinkDispatcher::dispatchLink(std::u16string_view link) {
  LinkOutcome outcome;
  switch (classifyLink(link, hosts_)) {
    case LinkKind::ShelfCommand:
      if (!isCommandLineSafe(link)) break;
      sendToShelf(u"/url:" + std::u16string(link), outcome);
      return outcome;
    case LinkKind::MemberLink:
    case LinkKind::OrderLink:
      if (!isCommandLineSafe(link)) break;
      sendToShelf(storePageArguments(link), outcome);
      return outcome;
    case LinkKind::StoreItemLink:
      openStoreItemLink(link, outcome);
      return outcome;
    case LinkKind::BookInfoLink: {
      // Only a link to a store host is asked at all.
      const std::optional<std::u16string> address = storeAddressOfLink(link);
      if (!address || !hosts_.isStoreAddress(*address)) break;
      openBookInfoLink(*address, link, outcome);
      return outcome;
    }
  }
  outcome.messages.emplace_back(kRefusedLinkMessage);
  return outcome;
}

void LinkDispatcher::sendToShelf(const std::u16string& arguments, LinkOutcome& outcome) {
  const std::u16string commandLine = shelfCommandLine(arguments);
  if (!host_.sendToRunningShelf(commandLine)) startLauncher(commandLine, outcome);
}

void LinkDispatcher::openStoreItemLink(std::u16string_view link, LinkOutcome& outcome) {
  const std::u16string reply = host_.fetchLinkReply(*storeAddressOfLink(link));
  if (reply.empty()) {
    outcome.messages.emplace_back(kNoBookAddressMessage);
    return;
  }
  const StoreItemRow row = readStoreItemReply(reply);
  std::u16string id = !row.book_num.empty() ? row.book_num : row.serial_num;
  if (id.empty()) {
    if (row.preview_url.empty()) return;  // nothing to open: end quietly
    if (!hosts_.isStoreAddress(row.preview_url) || !isCommandLineSafe(row.preview_url)) {
      outcome.messages.emplace_back(kNoBookAddressMessage);
      return;
    }
    startLauncher(u"/open:" + row.preview_url, outcome);
    return;
  }
  // The numbers go into the next request's query: letters and digits only.
  const std::optional<std::u16string> infoAddress = secureAddress(row.url);
  if (!isStoreNumber(id) || (!row.split_num.empty() && !isStoreNumber(row.split_num)) ||
      (!row.file_type.empty() && !isStoreNumber(row.file_type)) || !infoAddress ||
      !hosts_.isStoreAddress(*infoAddress)) {
    outcome.messages.emplace_back(kNoBookAddressMessage);
    return;
  }
  id += row.split_num + row.file_type;
  openBookInfoLink(*infoAddress + u"?booknum=" + id, row.url + u"?booknum=" + id, outcome);
}

void LinkDispatcher::openBookInfoLink(const std::u16string& address, std::u16string_view shownLink,
                                      LinkOutcome& outcome) {
  const bool debugRequest = shownLink.find(u"op=debug") != std::u16string_view::npos;
  const std::u16string reply = host_.fetchLinkReply(address);
  const std::u16string bookAddress = readBookFileReply(reply);
  const bool usable = hosts_.isStoreAddress(bookAddress) && isCommandLineSafe(bookAddress);
  const std::u16string commandLine = usable ? buildOpenCommandLine(bookAddress) : std::u16string();
  if (usable) {
    startLauncher(commandLine, outcome);
  } else {
    outcome.messages.emplace_back(kNoBookAddressMessage);
  }
  if (debugRequest) {
    outcome.report = std::u16string(shownLink) + u"\r\n" + u"접속\r\n" + reply + u"\r\n" + u"\r\ndownload:" +
                     bookAddress + u"\r\n" + commandLine + u"\r\n";
  }
}

void LinkDispatcher::startLauncher(const std::u16string& commandLine, LinkOutcome& outcome) {
  switch (host_.startLauncher(commandLine)) {
    case LauncherStart::Started:
      break;
    case LauncherStart::NotFound:
      outcome.messages.emplace_back(kLauncherNotFoundMessage);
      break;
    case LauncherStart::Failed:
      outcome.messages.emplace_back(kLauncherFailedMessage);
      break;
  }
}

}  // namespace lumeno
