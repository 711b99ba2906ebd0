// The desktop's side: the run environment registers the link handler for
// both schemes in temporary XDG folders, xdg-mime names its entry as the
// default, and xdg-open (on an Xvfb display) hands a link to the registered
// program as one argument, intact with its blanks and quotes.  The program
// registered here records its arguments; a second case runs the real link
// handler through xdg-open and sees its line reach a fake shelf.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "linkhandler/fake_shelf.h"
#include "program_runner.h"
#include "runenv/app_run_env.h"
#include "runenv/url_schemes.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"
#include "testing/virtual_display.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;

class DesktopLinkTest : public ::testing::Test {
 protected:
  DesktopLinkTest()
      : handlerFolder_(std::getenv("LUMENO_PROGRAM_FOLDER")),
        programFolder_("LUMENO_PROGRAM_FOLDER", programs_.path().string()),
        display_("DISPLAY", xvfb_.display()),
        // xdg-open's generic mode: no desktop environment's own opener.
        desktop_("XDG_CURRENT_DESKTOP", std::nullopt),
        session_("DESKTOP_SESSION", std::nullopt),
        browser_("BROWSER", std::nullopt),
        // The machine's own entries (an installed package's) stay out of it.
        systemData_("XDG_DATA_DIRS", (home_.path() / "system-share").string()),
        // The handler itself needs no display (and the sanitizer build would
        // count the session bus library's allocations as its leaks).
        offscreen_("QT_QPA_PLATFORM", "offscreen") {}

  void registerHandler() {
    AppRunEnv env(u"");
    ASSERT_TRUE(env.RegisterUrlProtocols());
    for (const char* scheme : {"x-scheme-handler/vantiroshelf", "x-scheme-handler/vantiroshelfs"}) {
      EXPECT_EQ(XdgMime().queryDefault(scheme), std::string(kLinkHandlerDesktopEntry)) << scheme;
    }
  }

  testing::TemporaryHome home_;
  testing::VirtualDisplay xvfb_;
  fs::path handlerFolder_;
  testing::ScratchFolder programs_;  // the program folder the entry names
  ScopedEnvironment programFolder_;
  ScopedEnvironment display_;
  ScopedEnvironment desktop_;
  ScopedEnvironment session_;
  ScopedEnvironment browser_;
  ScopedEnvironment systemData_;
  ScopedEnvironment offscreen_;
};

TEST_F(DesktopLinkTest, XdgOpenHandsTheLinkIntactToTheRegisteredHandler) {
  ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
  const fs::path recorder = programs_.path() / "VantiroShelfProtocolHandler";
  testing::writeFile(recorder,
                     "#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "printf '%s|%s' \"$#\" \"$1\" > \"$here/link.tmp\"\n"
                     "mv \"$here/link.tmp\" \"$here/link.txt\"\n");
  fs::permissions(recorder, fs::perms::owner_all);
  registerHandler();

  const std::string links[] = {
      "vantiroshelf://www.vantiro.co.kr/a.asp?x=1&y=a b \"q\" 'r' $(x) `y` %20 \xEC\xB1\x85",
      "vantiroshelfs://vantiroshelf/orderlist",
  };
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    fs::remove(programs_.path() / "link.txt");
    EXPECT_EQ(testing::runProgram({"xdg-open", link}), 0);
    ASSERT_TRUE(lumeno::testing::waitForState([&] { return fs::exists(programs_.path() / "link.txt"); },
                                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }));
    EXPECT_EQ(testing::readFile(programs_.path() / "link.txt"), "1|" + link);
  }
}

TEST_F(DesktopLinkTest, XdgOpenRunsTheLinkHandlerThroughToTheShelf) {
  ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
  fs::create_symlink(handlerFolder_ / "VantiroShelfProtocolHandler", programs_.path() / "VantiroShelfProtocolHandler");
  registerHandler();
  testing::FakeShelf shelf;
  ASSERT_TRUE(shelf.listening());
  EXPECT_EQ(testing::runProgram({"xdg-open", "vantiroshelf://vantiroshelf/orderlist"}), 0);
  // xdg-open does not wait for the handler.
  EXPECT_EQ(shelf.receivedOnceSent(), std::vector<std::string>{"/vantiroshelf /url:vantiroshelf://vantiroshelf/orderlist"});
}

}  // namespace
}  // namespace lumeno
