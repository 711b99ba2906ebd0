// The link handler's decisions with a scripted store, shelf and launcher:
// the command lines built for each kind of link, what is asked of the store,
// and the injection attempts and foreign addresses that are refused with a
// message while nothing is started.
#include <gtest/gtest.h>

#include <map>

#include "linkhandler/link_dispatcher.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// Runs the dispatcher against a host that answers from a table and records what it was asked, so
// each test compares exact addresses and command lines. A test sets replies, shelfRunning and
// launcher first, dispatches one link, then checks the three recorded lists and the outcome. An
// address without a scripted reply yields empty text, just as a failed fetch does, so a wrongly
// built address shows up as a refusal message.
class ScriptedHost final : public LinkHandlerHost {
 public:
  std::u16string fetchLinkReply(const std::u16string& address) override {
    fetched.push_back(address);
    const auto found = replies.find(address);
    return found == replies.end() ? std::u16string() : found->second;
  }
  bool sendToRunningShelf(const std::u16string& commandLine) override {
    // A refused line is not recorded, so toShelf holds only what a running shelf received.
    if (!shelfRunning) return false;
    toShelf.push_back(commandLine);
    return true;
  }
  LauncherStart startLauncher(const std::u16string& commandLine) override {
    // Recorded before the scripted result is returned, so an attempt that fails is counted too.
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

// Item links in these tests name the www host and direct book links the xml host. evil.example is
// in neither list.
const StoreHosts kHosts({u"www.store.example"}, {u"xml.store.example"});

// The address goes into the XML as it stands, so a case must write a quote as &quot; and a tab as
// &#9; to have the character reach the dispatcher after parsing.
std::u16string bookFileReply(std::u16string_view address) {
  return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><lumeno><download url=\"" + std::u16string(address) +
         u"\"/><error num=\"0\" message=\"\"/></lumeno>";
}

// The caller writes the attributes itself; one that is left out reads as empty text, the same as
// one written with an empty value.
std::u16string storeItemReply(std::u16string_view attributes) {
  return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><root><row " + std::u16string(attributes) + u"/></root>";
}

TEST(LinkDispatcherTest, HandsStorePagesAndShelfCommandsToTheShelfOrTheLauncher) {
  struct Case {
    const char16_t* link;
    const char16_t* commandLine;
  };
  const Case cases[] = {
      {u"vantiroshelf://vantiroshelf/orderlist", u"/vantiroshelf /url:vantiroshelf://vantiroshelf/orderlist"},
      // A log-in result keeps its token exactly; none is added.
      {u"vantiroshelf://vantiroshelf/login?member_num=7&token=Zx9-_.", 
       u"/vantiroshelf /url:vantiroshelf://vantiroshelf/login?member_num=7&token=Zx9-_."},
      {u"vantiroshelf://vantiroshelf/login?member_num=7", u"/vantiroshelf /url:vantiroshelf://vantiroshelf/login?member_num=7"},
      {u"vantiroshelfs://www.store.example/a.asp?member_num=5", u"/vantiroshelf /url:https://www.store.example/a.asp?member_num=5"},
      {u"vantiroshelf://www.store.example/a.asp?member_num=&order_num=7", u"/vantiroshelf /url:http://www.store.example/a.asp?member_num=&order_num=7"},
  };
  // The command line must be the same either way; only the receiver changes.
  for (const bool shelfRunning : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(utf16ToUtf8(c.link) + (shelfRunning ? " (shelf running)" : " (no shelf)"));
      ScriptedHost host;
      host.shelfRunning = shelfRunning;
      const LinkOutcome outcome = LinkDispatcher(host, kHosts).dispatchLink(c.link);
      EXPECT_TRUE(outcome.messages.empty());
      EXPECT_FALSE(outcome.report);
      // These links are handed on without asking the store.
      EXPECT_TRUE(host.fetched.empty());
      EXPECT_EQ(shelfRunning ? host.toShelf : host.toLauncher, std::vector<std::u16string>{c.commandLine});
      // A line that the shelf took must not start the launcher as well.
      EXPECT_TRUE((shelfRunning ? host.toLauncher : host.toShelf).empty());
    }
  }
}

// Covers a direct book link, which takes one request, and a store item link, which takes a second
// one built from the row. The row's numbers are joined without separators: 100000001, 01 and 0
// give booknum=100000001010, and se0001, 002 and 0 give se00010020. Where both numbers are empty
// the preview address is opened after a single request, with /open: alone.
TEST(LinkDispatcherTest, OpensBookLinksWithTheAddressTheStoreGives) {
  struct Case {
    const char16_t* link;
    std::map<std::u16string, std::u16string> replies;
    // Compared in order and in full, so a request over http, a repeated one or an extra one fails
    // the case.
    std::vector<std::u16string> fetched;
    const char16_t* commandLine;
  };
  // The second case has an upper-case .BBI, which still selects /iurl:, and a book address in
  // http, which is passed on unchanged. The third names its information service with http, yet the
  // request goes out as https.
  const Case cases[] = {
      {u"vantiroshelf://xml.store.example/info.asp?booknum=100000001010",
       {{u"https://xml.store.example/info.asp?booknum=100000001010", bookFileReply(u"https://xml.store.example/f/1.qzb")}},
       {u"https://xml.store.example/info.asp?booknum=100000001010"},
       u"/open:https://xml.store.example/f/1.qzb /burl:https://xml.store.example/f/1.qzb"},
      {u"vantiroshelfs://xml.store.example/info.asp?booknum=2",
       {{u"https://xml.store.example/info.asp?booknum=2", bookFileReply(u"http://xml.store.example/f/2.BBI")}},
       {u"https://xml.store.example/info.asp?booknum=2"},
       u"/open:http://xml.store.example/f/2.BBI /iurl:http://xml.store.example/f/2.BBI"},
      // A store item: its row names the information service and the numbers.
      {u"vantiroshelf://www.store.example/item.asp?book_num=100000001",
       {{u"https://www.store.example/item.asp?book_num=100000001",
         storeItemReply(u"url=\"http://www.store.example/info.asp\" book_num=\"100000001\" split_num=\"01\" file_type=\"0\"")},
        {u"https://www.store.example/info.asp?booknum=100000001010", bookFileReply(u"https://xml.store.example/f/1.qzb")}},
       {u"https://www.store.example/item.asp?book_num=100000001", u"https://www.store.example/info.asp?booknum=100000001010"},
       u"/open:https://xml.store.example/f/1.qzb /burl:https://xml.store.example/f/1.qzb"},
      {u"vantiroshelf://www.store.example/item.asp?serial_num=se0001",
       {{u"https://www.store.example/item.asp?serial_num=se0001",
         storeItemReply(u"url=\"https://www.store.example/info.asp\" book_num=\"\" serial_num=\"se0001\" split_num=\"002\" file_type=\"0\"")},
        {u"https://www.store.example/info.asp?booknum=se00010020", bookFileReply(u"https://xml.store.example/f/s.qzb")}},
       {u"https://www.store.example/item.asp?serial_num=se0001", u"https://www.store.example/info.asp?booknum=se00010020"},
       u"/open:https://xml.store.example/f/s.qzb /burl:https://xml.store.example/f/s.qzb"},
      {u"vantiroshelf://www.store.example/item.asp?book_num=9",
       {{u"https://www.store.example/item.asp?book_num=9",
         storeItemReply(u"url=\"\" book_num=\"\" serial_num=\"\" preview_url=\"https://xml.store.example/p/9.qzb\"")}},
       {u"https://www.store.example/item.asp?book_num=9"},
       u"/open:https://xml.store.example/p/9.qzb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.link));
    ScriptedHost host;
    host.shelfRunning = true;  // book links never go to the shelf
    host.replies = c.replies;
    const LinkOutcome outcome = LinkDispatcher(host, kHosts).dispatchLink(c.link);
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(host.fetched, c.fetched);
    EXPECT_EQ(host.toLauncher, std::vector<std::u16string>{c.commandLine});
    EXPECT_TRUE(host.toShelf.empty());
  }
}

// Links from any page, and addresses in store replies, that must start
// nothing.  `message` is what the user is told.
TEST(LinkDispatcherTest, RefusesForeignHostsInjectionsAndEmptyAddresses) {
  // Each https address here is what the dispatcher asks for when given the link beside it, so a
  // reply stored under it is the one that gets read.
  const std::u16string info = u"https://xml.store.example/info.asp?booknum=1";
  const std::u16string link = u"vantiroshelf://xml.store.example/info.asp?booknum=1";
  const std::u16string item = u"https://www.store.example/item.asp?book_num=1";
  const std::u16string itemLink = u"vantiroshelf://www.store.example/item.asp?book_num=1";
  struct Case {
    const char* name;
    std::u16string link;
    std::map<std::u16string, std::u16string> replies;
    const char16_t* message;
    // Tells the two stages apart: 0 means the link was refused before the store was asked, 1 that
    // the first reply was unusable. For an item link, 1 also shows that the second request was
    // never sent.
    size_t fetches;
  };
  // A blank, quote, tab or line break could end the value and let the rest, such as
  // /file:evil.epub, be read as a further key. In the item number, 1&amp;x=2 is parsed to 1&x=2,
  // which would add a parameter to the next query; only letters and digits pass.
  const Case cases[] = {
      {"foreign host", u"vantiroshelf://evil.example/info.asp?booknum=1", {}, kRefusedLinkMessage, 0},
      {"store host in the query", u"vantiroshelf://evil.example/?h=www.store.example", {}, kRefusedLinkMessage, 0},
      {"store host as user information", u"vantiroshelf://www.store.example@evil.example/x", {}, kRefusedLinkMessage, 0},
      {"not a store link", u"https://www.store.example/info.asp", {}, kRefusedLinkMessage, 0},
      {"empty link", u"", {}, kRefusedLinkMessage, 0},
      {"blank in a shelf command", u"vantiroshelf://vantiroshelf/x /file:evil.epub", {}, kRefusedLinkMessage, 0},
      {"quote in a shelf command", u"vantiroshelf://vantiroshelf/x\"/file:evil", {}, kRefusedLinkMessage, 0},
      {"line break in a member link", u"vantiroshelf://www.store.example/a?member_num=1\n/fetchery", {},
       kRefusedLinkMessage, 0},
      {"no reply", link, {}, kNoBookAddressMessage, 1},
      {"no address in the reply", link, {{info, u"<?xml version=\"1.0\"?><lumeno><error num=\"-2\"/></lumeno>"}},
       kNoBookAddressMessage, 1},
      {"address on another host", link, {{info, bookFileReply(u"https://evil.example/f/1.qzb")}},
       kNoBookAddressMessage, 1},
      {"relative address", link, {{info, bookFileReply(u"/f/1.qzb")}}, kNoBookAddressMessage, 1},
      {"blank and keys in the address", link,
       {{info, bookFileReply(u"https://xml.store.example/f/1.qzb /file:/home/u/evil.epub /parvo:needAfterService")}},
       kNoBookAddressMessage, 1},
      {"quote in the address", link, {{info, bookFileReply(u"https://xml.store.example/f/&quot;1.qzb")}},
       kNoBookAddressMessage, 1},
      {"tab in the address", link, {{info, bookFileReply(u"https://xml.store.example/f/1.qzb&#9;/fetchery")}},
       kNoBookAddressMessage, 1},
      {"no store item reply", itemLink, {}, kNoBookAddressMessage, 1},
      {"item service on another host", itemLink,
       {{item, storeItemReply(u"url=\"https://evil.example/info.asp\" book_num=\"1\" split_num=\"01\" file_type=\"0\"")}},
       kNoBookAddressMessage, 1},
      {"item number that is no number", itemLink,
       {{item, storeItemReply(u"url=\"https://www.store.example/info.asp\" book_num=\"1&amp;x=2\" split_num=\"01\"")}},
       kNoBookAddressMessage, 1},
      {"preview on another host", itemLink,
       {{item, storeItemReply(u"preview_url=\"https://evil.example/p.qzb\"")}}, kNoBookAddressMessage, 1},
      {"preview with keys", itemLink,
       {{item, storeItemReply(u"preview_url=\"https://xml.store.example/p.qzb /file:x\"")}}, kNoBookAddressMessage,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    host.replies = c.replies;
    const LinkOutcome outcome = LinkDispatcher(host, kHosts).dispatchLink(c.link);
    // Exactly one message is expected, so a refusal is neither silent nor reported twice.
    EXPECT_EQ(outcome.messages, std::vector<std::u16string>{c.message});
    EXPECT_EQ(host.fetched.size(), c.fetches);
    // No shelf runs in these cases, so a line sent towards the shelf would fall through to the
    // launcher and show up here.
    EXPECT_TRUE(host.toLauncher.empty());
    EXPECT_TRUE(host.toShelf.empty());
  }
}

// The store does answer here, but with neither a number nor a preview address. That is not an
// error, unlike an empty reply, which brings a message.
TEST(LinkDispatcherTest, StoreItemWithNothingToOpenEndsQuietly) {
  ScriptedHost host;
  host.replies[u"https://www.store.example/item.asp?book_num=1"] =
      storeItemReply(u"url=\"\" book_num=\"\" serial_num=\"\" preview_url=\"\"");
  const LinkOutcome outcome =
      LinkDispatcher(host, kHosts).dispatchLink(u"vantiroshelf://www.store.example/item.asp?book_num=1");
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_FALSE(outcome.report);
  EXPECT_TRUE(host.toLauncher.empty());
}

// With no shelf running, the shelf command falls through to the launcher, whose result then
// chooses the message.
TEST(LinkDispatcherTest, TellsWhenTheLauncherIsMissingOrFails) {
  for (const auto& [result, message] : {std::pair{LauncherStart::NotFound, kLauncherNotFoundMessage},
                                        std::pair{LauncherStart::Failed, kLauncherFailedMessage}}) {
    ScriptedHost host;
    host.launcher = result;
    const LinkOutcome outcome = LinkDispatcher(host, kHosts).dispatchLink(u"vantiroshelf://vantiroshelf/orderlist");
    EXPECT_EQ(outcome.messages, std::vector<std::u16string>{message});
    // One attempt only: a failed start is not tried again.
    EXPECT_EQ(host.toLauncher.size(), 1u);
  }
}

// The report is added to the normal handling, so the launcher is still started.
TEST(LinkDispatcherTest, DebugRequestReportsTheExchange) {
  ScriptedHost host;
  const std::u16string reply = bookFileReply(u"https://xml.store.example/f/1.qzb");
  // The op=debug part stays in the query sent to the store, so the scripted address must contain
  // it.
  host.replies[u"https://xml.store.example/info.asp?booknum=1&op=debug"] = reply;
  const std::u16string link = u"vantiroshelf://xml.store.example/info.asp?booknum=1&op=debug";
  const LinkOutcome outcome = LinkDispatcher(host, kHosts).dispatchLink(link);
  const std::u16string commandLine = u"/open:https://xml.store.example/f/1.qzb /burl:https://xml.store.example/f/1.qzb";
  EXPECT_EQ(host.toLauncher, std::vector<std::u16string>{commandLine});
  ASSERT_TRUE(outcome.report);
  // The report opens with the link as given, not with the https address that was asked. The raw
  // reply, the address read from it and the command line follow, with line ends of \r\n.
  EXPECT_EQ(*outcome.report, link + u"\r\n접속\r\n" + reply + u"\r\n\r\ndownload:https://xml.store.example/f/1.qzb\r\n" +
                                 commandLine + u"\r\n");
}

}  // namespace
}  // namespace lumeno
