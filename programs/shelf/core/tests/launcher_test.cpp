// Starting the reader and the player: the folders and the programs
// actually started.
#include "shelfapp/launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno::shelfapp {
namespace {

TEST(Launcher, MakesTheBookFoldersAndStartsFromTheInstallFolder) {
  testing::TemporaryHome home;
  testing::ScratchFolder install;
  // A stand-in reader that writes its arguments where the test can read them.
  const auto reader = install.path() / "Lumeno";
  {
    // The block closes the stream before the file is made executable and started, so the whole
    // script is on disk by then.
    std::ofstream script(reader);
    // The arguments go to a temporary name first and are then renamed, so once args.txt exists it
    // is complete and the test can't read half of it.
    script << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args.txt.tmp\"\n"
              "mv \"$(dirname \"$0\")/args.txt.tmp\" \"$(dirname \"$0\")/args.txt\"\n";
  }
  std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
  writeRegistryValue(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumeno",
                     u"InstallLocation", RegistryValue::string(fromNativePath(install.path())));

  const Launcher launcher;
  EXPECT_EQ(launcher.installFolder(), fromNativePath(install.path()));
  // Nothing in the test creates these two folders, so finding them on disk shows that the launcher
  // did.
  EXPECT_TRUE(std::filesystem::is_directory(toNativePath(launcher.defaultShelfFolder())));
  EXPECT_TRUE(std::filesystem::is_directory(toNativePath(launcher.audioBookFolder())));
  EXPECT_EQ(lastPathSegment(launcher.defaultShelfFolder()), u"기본책꽂이");
  EXPECT_EQ(lastPathSegment(launcher.audioBookFolder()), u"오디오북");

  ASSERT_TRUE(launcher.startReaderWithFile(u"/tmp/책 이름.epub"));
  const auto args = install.path() / "args.txt";
  // The reader runs as its own process, so its output is polled for every 20 ms instead of being
  // expected at once.
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return std::filesystem::exists(args); },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }));
  std::ifstream in(args);
  std::string line;
  std::getline(in, line);
  // The script prints one argument per line. Had the blank split the path, the first line would
  // stop after the first word.
  EXPECT_EQ(line, "/file:\"/tmp/책 이름.epub\"") << "a path with a blank reaches the reader as one value";

  EXPECT_FALSE(launcher.startReaderWithOpen(u""));
  EXPECT_FALSE(launcher.startReaderWithOpen(u"x\"y"));
}

TEST(Launcher, WithoutTheUninstallKeyStartsFromTheProgramFolder) {
  testing::TemporaryHome home;
  // The temporary home starts without the key and this test writes none, so the program's own
  // folder is the fallback.
  EXPECT_EQ(Launcher().installFolder(), fromNativePath(programFolder()));
}

}  // namespace
}  // namespace lumeno::shelfapp
