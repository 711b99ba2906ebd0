// The link handler against the store simulator, a fake shelf listening on
// the shelf's socket and a fake launcher that records its argv: the whole
// path of a link with the real downloader, socket and program start.
#include <gtest/gtest.h>

#include "linkhandler/fake_launcher.h"
#include "linkhandler/fake_shelf.h"
#include "linkhandler/link_dispatcher.h"
#include "linkhandler/system_host.h"
#include "platform/text.h"
#include "testing/loopback_server.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;

// Counts the launcher starts the real host makes, so a test can tell that
// nothing was started without waiting for a program that never comes.
class CountingHost final : public LinkHandlerHost {
 public:
  std::u16string fetchLinkReply(const std::u16string& address) override { return real.fetchLinkReply(address); }
  bool sendToRunningShelf(const std::u16string& commandLine) override { return real.sendToRunningShelf(commandLine); }
  LauncherStart startLauncher(const std::u16string& commandLine) override {
    ++launcherStarts;
    return real.startLauncher(commandLine);
  }
  SystemLinkHandlerHost real;
  int launcherStarts = 0;
};

class SystemHostTest : public ::testing::Test {
 protected:
  SystemHostTest()
      : simulator_(testing::StoreSimulatorOptions{.fixtures = {}, .tls = true, .faults = {}}),
        programFolder_("LUMENO_PROGRAM_FOLDER", launcherFolder_.path().string()),
        trust_("LUMENO_CA_FILE", simulator_.certificateFile().string()),
        hosts_({utf8ToUtf16(pageHost())}, {utf8ToUtf16(simulator_.host())}) {
    testing::writeFakeLauncher(launcherFolder_.path());
  }

  // The simulator plays both the store's web host (named "localhost") and
  // its XML host (named "127.0.0.1"); it answers with the name it was asked by.
  std::string pageHost() const { return "localhost:" + std::to_string(simulator_.port()); }
  std::u16string pageLink(std::string_view pathAndQuery) const {
    return utf8ToUtf16("vantiroshelfs://" + pageHost() + std::string(pathAndQuery));
  }
  std::u16string infoLink(std::string_view pathAndQuery) const {
    return utf8ToUtf16("vantiroshelf://" + simulator_.host() + std::string(pathAndQuery));
  }

  testing::TemporaryHome home_;
  testing::StoreSimulatorProcess simulator_;  // started before the program folder moves
  testing::ScratchFolder launcherFolder_;
  ScopedEnvironment programFolder_;
  ScopedEnvironment trust_;
  StoreHosts hosts_;
  CountingHost host_;
};

TEST_F(SystemHostTest, BookLinksAskTheStoreAndStartTheLauncher) {
  struct Case {
    std::u16string link;
    std::string address;
    const char* key;
  };
  const Case cases[] = {
      {pageLink("/link/item.asp?book_num=100000001&split_num=01"),
       "https://" + pageHost() + "/files/10000000101.qzb", "/burl:"},
      {infoLink("/link/bookinfo.asp?booknum=100000002011"), simulator_.url("/files/10000000201.bbi"), "/iurl:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.link));
    fs::remove(launcherFolder_.path() / "argv.txt");
    const LinkOutcome outcome = LinkDispatcher(host_, hosts_).dispatchLink(c.link);
    EXPECT_TRUE(outcome.messages.empty()) << utf16ToUtf8(outcome.messages.front());
    EXPECT_EQ(testing::fakeLauncherArguments(launcherFolder_.path()),
              (std::vector<std::string>{"/open:" + c.address, c.key + c.address}));
  }
  EXPECT_EQ(host_.launcherStarts, 2);
}

TEST_F(SystemHostTest, ARunningShelfGetsTheLineAndNothingStarts) {
  testing::FakeShelf shelf;
  ASSERT_TRUE(shelf.listening());
  const LinkOutcome outcome = LinkDispatcher(host_, hosts_).dispatchLink(u"vantiroshelf://vantiroshelf/orderlist");
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_EQ(shelf.received(), std::vector<std::string>{"/vantiroshelf /url:vantiroshelf://vantiroshelf/orderlist"});
  EXPECT_EQ(host_.launcherStarts, 0);
}

TEST_F(SystemHostTest, CutOrRefusedRepliesStartNothing) {
  for (const char* fault : {"cut", "error_row", "html_page", "status_500"}) {
    SCOPED_TRACE(fault);
    ASSERT_TRUE(simulator_.setFault(fault, "link.book_info", 0, 1));
    const LinkOutcome outcome =
        LinkDispatcher(host_, hosts_).dispatchLink(infoLink("/link/bookinfo.asp?booknum=100000001010"));
    EXPECT_EQ(outcome.messages, std::vector<std::u16string>{kNoBookAddressMessage});
  }
  ASSERT_TRUE(simulator_.setFault("cut", "link.store_item", 0, 1));
  const LinkOutcome outcome =
      LinkDispatcher(host_, hosts_).dispatchLink(pageLink("/link/item.asp?book_num=100000001"));
  EXPECT_EQ(outcome.messages, std::vector<std::u16string>{kNoBookAddressMessage});
  EXPECT_EQ(host_.launcherStarts, 0);
}

// The simulator names its own address in its replies, so a store that names
// a file on another host is a loopback server of the test's own.
TEST_F(SystemHostTest, AnAddressOnAnotherHostStartsNothing) {
  const testing::TestCertificate certificate = testing::makeTestCertificate(launcherFolder_.path(), "store");
  testing::LoopbackServer store(certificate);
  store.routes().Get("/link/bookinfo.asp", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><lumeno><download url=\"https://evil.example/"
                         "10000000101.qzb\"/></lumeno>",
                         "text/xml; charset=utf-8");
  });
  store.start();
  ScopedEnvironment trustStore("LUMENO_CA_FILE", certificate.certificateFile.string());
  const std::string storeHost = "127.0.0.1:" + std::to_string(store.port());
  const LinkOutcome outcome = LinkDispatcher(host_, StoreHosts({}, {utf8ToUtf16(storeHost)}))
                                  .dispatchLink(utf8ToUtf16("vantiroshelfs://" + storeHost +
                                                            "/link/bookinfo.asp?booknum=100000001010"));
  EXPECT_EQ(outcome.messages, std::vector<std::u16string>{kNoBookAddressMessage});
  EXPECT_EQ(store.requestCount(), 1u);
  EXPECT_EQ(host_.launcherStarts, 0);
}

TEST_F(SystemHostTest, AMissingOrBrokenLauncherIsReported) {
  const std::u16string shelfCommand = u"vantiroshelf://vantiroshelf/orderlist";
  fs::remove(launcherFolder_.path() / "OrvikLoader");
  EXPECT_EQ(LinkDispatcher(host_, hosts_).dispatchLink(shelfCommand).messages,
            std::vector<std::u16string>{kLauncherNotFoundMessage});
  fs::create_directory(launcherFolder_.path() / "OrvikLoader");
  EXPECT_EQ(LinkDispatcher(host_, hosts_).dispatchLink(shelfCommand).messages,
            std::vector<std::u16string>{kLauncherNotFoundMessage});
  fs::remove(launcherFolder_.path() / "OrvikLoader");
  testing::writeFile(launcherFolder_.path() / "OrvikLoader", "not a program");
  fs::permissions(launcherFolder_.path() / "OrvikLoader", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(LinkDispatcher(host_, hosts_).dispatchLink(shelfCommand).messages,
            std::vector<std::u16string>{kLauncherFailedMessage});
}

}  // namespace
}  // namespace lumeno
