// Program folders under a temporary HOME, and the user's book folder from
// the registry stand-in.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "runenv/program_folder.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, NamesTheFoldersAndCreatesOnlyThoseABookNeeds) {
  testing::TemporaryHome home;
  const fs::path documents = home.path() / "Documents";
  fs::remove_all(documents);

  ProgramFolder folders;
  const std::u16string docs = fromNativePath(documents);
  EXPECT_EQ(folders.GetMyDocumentFolder(), docs);
  EXPECT_EQ(folders.GetDefaultBookFolder(), docs + u"/Book/기본책꽂이");
  EXPECT_EQ(folders.GetAudioBookFolder(), docs + u"/Book/오디오북");
  EXPECT_EQ(folders.GetShelfBookFolder(), docs + u"/Book/Vantiro내서재");
  EXPECT_EQ(folders.GetAppDataFolder(), fromNativePath(home.path() / ".local/share/Lumeno"));
  EXPECT_EQ(folders.GetSettingsFile(), fromNativePath(home.path() / ".local/share/Lumeno/setinfo.ini"));
  EXPECT_EQ(folders.GetLumenoFolder(), fromNativePath(programFolder()));
  EXPECT_EQ(folders.GetProgramFilesFolder(), fromNativePath(programFolder().parent_path()));
  EXPECT_EQ(folders.GetWindowsSystemFolder(), u"/usr/lib");

  EXPECT_TRUE(fs::is_directory(home.path() / ".local/share/Lumeno"));
  EXPECT_TRUE(fs::is_directory(documents / "Book"));
  EXPECT_TRUE(fs::is_directory(documents / "Book/오디오북"));
  EXPECT_FALSE(fs::exists(documents / "Book/기본책꽂이"));
  EXPECT_FALSE(fs::exists(documents / "Book/Vantiro내서재"));
}

TEST(ProgramFolder, BookFolderComesFromATextRegistryValueOnly) {
  testing::TemporaryHome home;
  ProgramFolder folders;
  const std::u16string key = u"SOFTWARE\\Lumeno\\VantiroShelf";
  const std::u16string longFolder = u"/mnt/" + std::u16string(300, u'책');
  const struct {
    std::optional<RegistryValue> value;
    std::u16string expected;
  } cases[] = {
      {std::nullopt, folders.GetShelfBookFolder()},
      {RegistryValue::string(u"/mnt/books"), u"/mnt/books"},
      {RegistryValue::string(longFolder), longFolder},
      {RegistryValue::string(u""), folders.GetShelfBookFolder()},
      {RegistryValue::string(u"/mnt/expand", RegistryType::ExpandString), folders.GetShelfBookFolder()},
      {RegistryValue::dword(7), folders.GetShelfBookFolder()},
  };
  for (const auto& c : cases) {
    deleteRegistryValue(RegistryRoot::CurrentUser, key, u"bookFolder");
    if (c.value) {
      ASSERT_TRUE(writeRegistryValue(RegistryRoot::CurrentUser, key, u"BOOKFOLDER", *c.value));
    }
    EXPECT_EQ(folders.GetBookFolder(), c.expected);
  }
}

}  // namespace
}  // namespace lumeno
