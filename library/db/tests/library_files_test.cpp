/*
 * Checks that asking for the library folder gives a path below the home directory without creating
 * it, that a separate call makes it, and that file paths lie inside it.
 */
#include "db/library_files.h"

#include <gtest/gtest.h>

#include "testing/scratch.h"

namespace {

TEST(LibraryFiles, FolderIsVantiroShelfUnderApplicationData) {
  lumeno::testing::TemporaryHome home;
  const auto expected = home.path() / ".local/share" / "Vantiro" / "VantiroShelf";
  EXPECT_EQ(library_files::libraryFolder(), expected);
  EXPECT_FALSE(std::filesystem::exists(expected));
  ASSERT_TRUE(library_files::makeLibraryFolder());
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  EXPECT_EQ(std::filesystem::path(library_files::libraryFile(library_files::kReadInfoFile)), expected / "readinfo.db");
}

}  // namespace
