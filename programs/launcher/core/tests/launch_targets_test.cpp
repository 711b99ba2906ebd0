// Reaching the target programs: fake programs in a temporary program folder
// record how they were started; a fake shelf and a fake audio-book player
// listen for their captions.
#include <gtest/gtest.h>

#include <thread>

#include "launch/launch_targets.h"
#include "launcher/testing/launcher_fixture.h"
#include "launcher/testing/running_player.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/window_message_server.h"
#include "runenv/app_run_env.h"

namespace lumeno::launcher {
namespace {

using testing::LauncherFolder;

struct TargetCase {
  const char* name;
  std::u16string commandLine;
  const char* program;
  std::vector<std::string> arguments;
};

class LaunchTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(LaunchTargets, StartTheRightProgramWithTheCommandLine) {
  const TargetCase& c = GetParam();
  LauncherFolder folder;
  folder.addFakeTargets();
  AppRunEnv env(c.commandLine);
  EXPECT_TRUE(startLaunchTarget(env.GetLaunchTarget(), env.GetLumenoFolder(), env.GetCommandLine()));
  auto started = folder.started(c.program);
  ASSERT_TRUE(started);
  EXPECT_EQ(started->arguments, c.arguments);
  EXPECT_EQ(started->workingFolder, folder.path().string());
  EXPECT_EQ(folder.startedNames(), std::vector<std::string>{c.program});
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, LaunchTargets,
    ::testing::Values(
        TargetCase{"NoKeysStartsTheReader", u"", "Lumeno", {}},
        TargetCase{"ABookStartsTheReader", u"/file:\"내 책.epub\"", "Lumeno", {"/file:\"내 책.epub\""}},
        TargetCase{"FetcheryWinsOverTheShelf", u"/vantiroshelf /fetchery", "Fetchery", {"/vantiroshelf", "/fetchery"}},
        TargetCase{"ShelfWithoutARunningShelf", u"/vantiroshelf /url:x", "VantiroShelf", {"/vantiroshelf", "/url:x"}},
        TargetCase{"AudioBookStartsThePlayer", u"/file:/books/a.baud", "Sonaro", {"/file:/books/a.baud"}},
        TargetCase{"AudioDownloadStartsThePlayer",
                   u"/open:https://store.example/f/123456789AB.baud",
                   "Sonaro",
                   {"/open:https://store.example/f/123456789AB.baud"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchTargets, ARunningShelfIsHandedTheCommandLine) {
  LauncherFolder folder;
  folder.addFakeTargets();
  std::vector<std::pair<WindowMessage, std::string>> received;
  std::mutex mutex;
  WindowMessageServer shelf(kShelfCaption, [&](WindowMessage id, std::string_view payload) {
    std::lock_guard lock(mutex);
    received.emplace_back(id, std::string(payload));
    return 1u;
  });
  ASSERT_TRUE(shelf.listening());
  EXPECT_TRUE(startShelf(folder.folderText(), u"/vantiroshelf /url:x /parvo:needAfterService"));
  shelf.stop();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, WindowMessage::CommandLine);
  EXPECT_EQ(received[0].second, "/vantiroshelf /url:x /parvo:needAfterService");
  EXPECT_FALSE(folder.started("VantiroShelf", std::chrono::milliseconds(300)));
}

// The old player lets go of its lock a little after it was asked to close;
// the new one must find the lock free, or it would end unseen.
TEST(LaunchTargets, ARunningPlayerIsClosedAndItsLockAwaited) {
  LauncherFolder folder;
  folder.addFakeTargets();
  testing::RunningPlayer player(std::chrono::milliseconds(300));
  ASSERT_TRUE(player.running());
  EXPECT_TRUE(startAudioBook(folder.folderText(), u"/file:/books/a.baud"));
  player.stop();
  EXPECT_EQ(player.closeRequests(), 1);
  auto started = folder.started("Sonaro");
  ASSERT_TRUE(started);
  EXPECT_TRUE(started->instanceFree);
}

// A book file whose path holds a double quote reaches the reader or the
// player whole, as one argument; an address holding one stays refused.
TEST(LaunchTargets, ABookPathWithDoubleQuotesReachesItsProgramAsOneArgument) {
  LauncherFolder folder;
  folder.addFakeTargets();
  const struct Case {
    LaunchTarget target;
    const char* program;
    std::u16string path;
  } cases[] = {
      {kLaunchReader, "Lumeno", u"/home/u/Book/책 \"상\" /parvo:needAfterService.epub"},
      {kLaunchAudioBookPlayer, "Sonaro", u"/home/u/오디오북/\"a\".baud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_TRUE(startWithBook(c.target, folder.folderText(), u"file", c.path));
    auto started = folder.started(c.program);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments, std::vector<std::string>{"/file:" + utf16ToUtf8(c.path)});
  }
  EXPECT_FALSE(startWithBook(kLaunchReader, folder.folderText(), u"open", u"https://store/a\"b.epub"));
}

TEST(BookArgument, QuotesValuesAndRefusesQuotesInThem) {
  EXPECT_EQ(bookArgument(u"file", u"/home/u/Book/책 이름.epub"), u"/file:\"/home/u/Book/책 이름.epub\"");
  EXPECT_EQ(bookArgument(u"open", u"https://store/a.baud"), u"/open:\"https://store/a.baud\"");
  EXPECT_EQ(bookArgument(u"file", u""), u"");
  // A quote would end the value and let the rest add keys of its own.
  EXPECT_EQ(bookArgument(u"file", u"a\" /parvo:needAfterService \"b"), u"");
}

}  // namespace
}  // namespace lumeno::launcher
