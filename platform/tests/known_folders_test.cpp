/*
 * Checks where the user, machine and program folders resolve, by steering environment variables
 * and files and comparing the returned paths. The tests of the user folders each build a
 * TemporaryHome first, then unset variables or write a user-dirs.dirs file before they ask.
 * Environment variables belong to the whole process, so the program folder test, which has no
 * TemporaryHome, puts its variable back itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/known_folders.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

TEST(KnownFolders, FollowXdgVariables) {
  testing::TemporaryHome home;
  EXPECT_EQ(appDataFolder(), home.path() / ".local/share");
  EXPECT_EQ(configFolder(), home.path() / ".config");
  EXPECT_EQ(documentsFolder(), home.path() / "Documents");
  EXPECT_EQ(runtimeFolder(), home.path() / "run");
  EXPECT_EQ(machineFolder(), home.path() / "machine");
}

TEST(KnownFolders, DefaultsUnderHome) {
  testing::TemporaryHome home;
  // The expected paths equal those of the test above, so without this step the test would not show
  // that the fallback under home works.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(name);
  EXPECT_EQ(appDataFolder(), home.path() / ".local/share");
  EXPECT_EQ(configFolder(), home.path() / ".config");
  EXPECT_EQ(documentsFolder(), home.path() / "Documents");
}

// The user's documents folder as xdg-user-dirs names it: the first usable
// line wins; a missing or unreadable file (a folder, a FIFO no one writes)
// leaves the folder under home, at once.
TEST(KnownFolders, DocumentsFromUserDirs) {
  testing::TemporaryHome home;
  // The variable has to be gone so that the answer can come only from user-dirs.dirs or from the
  // fallback.
  unsetenv("XDG_DOCUMENTS_DIR");
  const std::filesystem::path dirs = home.path() / ".config/user-dirs.dirs";
  const std::string underHome = (home.path() / "Documents").string();
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string documents;
  } cases[] = {
      {"written by xdg-user-dirs-update",
       [&] { testing::writeFile(dirs, "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/문서\"\n"); },
       home.path().string() + "/문서"},
      {"an absolute folder on the last line, without its line end",
       [&] { testing::writeFile(dirs, "XDG_DOWNLOAD_DIR=\"$HOME/받은 파일\"\nXDG_DOCUMENTS_DIR=\"/srv/문서\""); },
       "/srv/문서"},
      {"a relative folder is passed over for a later line",
       [&] { testing::writeFile(dirs, "XDG_DOCUMENTS_DIR=\"docs\"\nXDG_DOCUMENTS_DIR=\"$HOME/docs\"\n"); },
       home.path().string() + "/docs"},
      {"no such line", [&] { testing::writeFile(dirs, "XDG_MUSIC_DIR=\"$HOME/Music\"\n"); }, underHome},
      {"no file", [] {}, underHome},
      {"a folder", [&] { std::filesystem::create_directories(dirs); }, underHome},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(dirs.c_str(), 0600), 0); }, underHome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one path, and the case before may have left a file, a folder or a FIFO
    // there. mkfifo fails on an existing name, and the "no file" case makes nothing itself, so it
    // relies on this removal.
    std::filesystem::remove_all(dirs);
    std::filesystem::create_directories(dirs.parent_path());
    c.make();
    EXPECT_EQ(documentsFolder().string(), c.documents);
  }
}

TEST(KnownFolders, ProgramFolderIsTheExecutablesUnlessOverridden) {
  const char* saved = std::getenv("LUMENO_PROGRAM_FOLDER");
  // The text is copied because the pointer from getenv may not survive the changes below; after
  // them, saved only tells whether the variable was set.
  std::string restore = saved ? saved : "";
  unsetenv("LUMENO_PROGRAM_FOLDER");
  EXPECT_TRUE(std::filesystem::exists(programFolder() / "platform_tests"));
  setenv("LUMENO_PROGRAM_FOLDER", "/opt/x", 1);
  EXPECT_EQ(programFolder(), "/opt/x");
  // Unset and empty are different states, so a variable that was absent is removed again, not set
  // to "".
  if (saved)
    setenv("LUMENO_PROGRAM_FOLDER", restore.c_str(), 1);
  else
    unsetenv("LUMENO_PROGRAM_FOLDER");
}

}  // namespace
}  // namespace lumeno
