#include <gtest/gtest.h>

#include <cstdlib>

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
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(name);
  EXPECT_EQ(appDataFolder(), home.path() / ".local/share");
  EXPECT_EQ(configFolder(), home.path() / ".config");
  EXPECT_EQ(documentsFolder(), home.path() / "Documents");
}

TEST(KnownFolders, DocumentsFromUserDirs) {
  testing::TemporaryHome home;
  unsetenv("XDG_DOCUMENTS_DIR");
  testing::writeFile(home.path() / ".config/user-dirs.dirs",
                     "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/문서\"\n");
  EXPECT_EQ(documentsFolder(), home.path().string() + "/문서");
}

TEST(KnownFolders, ProgramFolderIsTheExecutablesUnlessOverridden) {
  const char* saved = std::getenv("LUMENO_PROGRAM_FOLDER");
  std::string restore = saved ? saved : "";
  unsetenv("LUMENO_PROGRAM_FOLDER");
  EXPECT_TRUE(std::filesystem::exists(programFolder() / "platform_tests"));
  setenv("LUMENO_PROGRAM_FOLDER", "/opt/x", 1);
  EXPECT_EQ(programFolder(), "/opt/x");
  if (saved)
    setenv("LUMENO_PROGRAM_FOLDER", restore.c_str(), 1);
  else
    unsetenv("LUMENO_PROGRAM_FOLDER");
}

}  // namespace
}  // namespace lumeno
