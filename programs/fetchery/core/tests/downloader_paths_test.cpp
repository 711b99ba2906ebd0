// The bulk downloader's folders and the start of the players: fake players
// in a temporary program folder record how they were started.
#include <gtest/gtest.h>

#include <thread>

#include "fetchery/downloader_paths.h"
#include "launcher/testing/launcher_fixture.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "platform/window_message_server.h"
#include "runenv/running_programs.h"

namespace lumeno::fetchery {
namespace {

using launcher::testing::LauncherFolder;

TEST(DownloaderPaths, BookFoldersLieUnderTheDocumentsAndAreMade) {
  LauncherFolder folder;
  DownloaderPaths paths;
  const std::u16string root = joinPath(fromNativePath(documentsFolder()), u"Book");
  EXPECT_EQ(paths.bookRoot(), root);
  EXPECT_EQ(paths.shelfFolder(), joinPath(root, u"기본책꽂이"));
  EXPECT_EQ(paths.audioBookFolder(), joinPath(root, u"오디오북"));
  EXPECT_TRUE(std::filesystem::is_directory(toNativePath(paths.shelfFolder())));
  EXPECT_TRUE(std::filesystem::is_directory(toNativePath(paths.audioBookFolder())));
  EXPECT_EQ(paths.installFolder(), folder.folderText());
}

TEST(DownloaderPaths, ABookOpensInTheReaderWithItsPathQuoted) {
  LauncherFolder folder;
  folder.addFakeTargets();
  DownloaderPaths paths;
  EXPECT_FALSE(paths.openBook(u""));
  EXPECT_FALSE(paths.openBook(u"/b/a\"b.qzb"));
  ASSERT_TRUE(paths.openBook(u"/b/내 책/10000000101.qzb"));
  auto started = folder.started("Lumeno");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->arguments, std::vector<std::string>{"/file:\"/b/내 책/10000000101.qzb\""});
  EXPECT_EQ(started->workingFolder, folder.path().string());
}

// A running player is asked to close and lets go of its lock a little
// later; the new player starts only then, so it does not end unseen.
TEST(DownloaderPaths, AnAudioBookClosesTheRunningPlayerFirst) {
  LauncherFolder folder;
  folder.addFakeTargets();
  auto instance = SingleInstance::acquire(kAudioBookPlayerInstance);
  ASSERT_TRUE(instance);
  std::thread closing;
  int closeRequests = 0;
  WindowMessageServer player(kAudioBookPlayerCaption, [&](WindowMessage id, std::string_view) {
    if (id == WindowMessage::Close) {
      ++closeRequests;
      closing = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        instance.reset();
      });
    }
    return 0u;
  });
  ASSERT_TRUE(player.listening());
  DownloaderPaths paths;
  EXPECT_TRUE(paths.openAudioBook(u"/b/오디오북/10000000801.baud"));
  player.stop();
  if (closing.joinable()) closing.join();
  EXPECT_EQ(closeRequests, 1);
  auto started = folder.started("Sonaro");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->arguments, std::vector<std::string>{"/file:\"/b/오디오북/10000000801.baud\""});
  EXPECT_TRUE(started->instanceFree);
}

}  // namespace
}  // namespace lumeno::fetchery
