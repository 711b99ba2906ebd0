// The bulk downloader's folders and the start of the players: fake players
// in a temporary program folder record how they were started.
#include <gtest/gtest.h>

#include "fetchery/downloader_paths.h"
#include "launcher/testing/launcher_fixture.h"
#include "launcher/testing/running_player.h"
#include "platform/known_folders.h"
#include "platform/paths.h"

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
  const struct Case {
    std::u16string path;
    std::string argument;
  } cases[] = {
      {u"/b/내 책/10000000101.qzb", "/file:\"/b/내 책/10000000101.qzb\""},
      // A path holding a double quote goes as one argument, as it is: the
      // reader reads it whole, and nothing in it can end it early or add keys.
      {u"/b/a\" /parvo:needAfterService \"b.qzb", "/file:/b/a\" /parvo:needAfterService \"b.qzb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    LauncherFolder folder;
    folder.addFakeTargets();
    DownloaderPaths paths;
    EXPECT_FALSE(paths.openBook(u""));
    ASSERT_TRUE(paths.openBook(c.path));
    auto started = folder.started("Lumeno");
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments, std::vector<std::string>{c.argument});
    EXPECT_EQ(started->workingFolder, folder.path().string());
  }
}

// A running player is asked to close and lets go of its lock a little
// later; the new player starts only then, so it does not end unseen.
TEST(DownloaderPaths, AnAudioBookClosesTheRunningPlayerFirst) {
  LauncherFolder folder;
  folder.addFakeTargets();
  launcher::testing::RunningPlayer player;
  ASSERT_TRUE(player.running());
  DownloaderPaths paths;
  EXPECT_TRUE(paths.openAudioBook(u"/b/오디오북/10000000801.baud"));
  player.stop();
  EXPECT_EQ(player.closeRequests(), 1);
  auto started = folder.started("Sonaro");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->arguments, std::vector<std::string>{"/file:\"/b/오디오북/10000000801.baud\""});
  EXPECT_TRUE(started->instanceFree);
}

}  // namespace
}  // namespace lumeno::fetchery
