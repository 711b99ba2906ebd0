// The program VantiroShelfProtocolHandler itself, run as the desktop runs
// it (the link as its one argument) against the store simulator, with a
// recording launcher and a fake shelf.
#include <gtest/gtest.h>

#include "linkhandler/fake_launcher.h"
#include "linkhandler/fake_shelf.h"
#include "linkhandler/link_dispatcher.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "program_runner.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace lumeno {
namespace {

using testing::ScopedEnvironment;

std::string handlerProgram() { return std::string(std::getenv("LUMENO_PROGRAM_FOLDER")) + "/VantiroShelfProtocolHandler"; }

class HandlerProgramTest : public ::testing::Test {
 protected:
  HandlerProgramTest()
      : program_(handlerProgram()),
        simulator_(testing::StoreSimulatorOptions{.fixtures = {}, .tls = true, .faults = {}}),
        programFolder_("LUMENO_PROGRAM_FOLDER", launcherFolder_.path().string()),
        trust_("LUMENO_CA_FILE", simulator_.certificateFile().string()),
        offscreen_("QT_QPA_PLATFORM", "offscreen") {
    testing::writeFakeLauncher(launcherFolder_.path());
    // The simulator is the store's web host (as "localhost") and its XML host.
    writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"WebHost",
                       RegistryValue::string(utf8ToUtf16(pageHost())));
    writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                       RegistryValue::string(utf8ToUtf16(simulator_.host())));
  }

  std::string pageHost() const { return "localhost:" + std::to_string(simulator_.port()); }

  testing::TemporaryHome home_;
  std::string program_;
  testing::StoreSimulatorProcess simulator_;
  testing::ScratchFolder launcherFolder_;
  ScopedEnvironment programFolder_;
  ScopedEnvironment trust_;
  ScopedEnvironment offscreen_;
};

TEST_F(HandlerProgramTest, BookLinkStartsTheLauncherWithTheBookAddress) {
  const std::string link = "vantiroshelfs://" + pageHost() + "/link/item.asp?book_num=100000008&split_num=01";
  EXPECT_EQ(testing::runProgram({program_, link}), 0);
  const std::string address = "https://" + pageHost() + "/files/10000000801.baud";
  EXPECT_EQ(testing::fakeLauncherArguments(launcherFolder_.path()),
            (std::vector<std::string>{"/open:" + address, "/burl:" + address}));
  // The store was asked for the item, then for its book file.
  std::vector<std::string> routes;
  for (const std::string& line : simulator_.logLines()) {
    for (const char* route : {"link.store_item", "link.book_info"}) {
      if (line.find("\"route\":\"" + std::string(route) + "\"") != std::string::npos) routes.emplace_back(route);
    }
  }
  EXPECT_EQ(routes, (std::vector<std::string>{"link.store_item", "link.book_info"}));
}

TEST_F(HandlerProgramTest, ARunningShelfGetsTheLine) {
  testing::FakeShelf shelf;
  ASSERT_TRUE(shelf.listening());
  const std::string link = "vantiroshelfs://" + pageHost() + "/member/result.asp?member_num=1000001";
  EXPECT_EQ(testing::runProgram({program_, link}), 0);
  EXPECT_EQ(shelf.received(), std::vector<std::string>{"/vantiroshelf /url:https://" + pageHost() +
                                               "/member/result.asp?member_num=1000001"});
}

// An unattended run shows no box that nobody would close: the message of a
// refused link goes to the standard error and the program ends.
TEST_F(HandlerProgramTest, AnUnattendedRunWritesItsMessageToTheStandardError) {
  ScopedEnvironment unattended("LUMENO_UNATTENDED", "1");
  const std::string errors = (launcherFolder_.path() / "stderr.txt").string();
  EXPECT_EQ(testing::runProgram({program_, "vantiroshelfs://elsewhere.example/link/item.asp?book_num=1"}, errors), 0);
  const std::string said = testing::readFile(errors);
  EXPECT_NE(said.find("VantiroShelfProtocolHandler: "), std::string::npos) << said;
  EXPECT_NE(said.find(utf16ToUtf8(kRefusedLinkMessage)), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(launcherFolder_.path() / "argv.txt")) << "no launcher started";
}

}  // namespace
}  // namespace lumeno
