// Cache folders, temporary files and deleting a book: exactly the book's
// own files go, by its own type and name, in a folder where books of other
// types share its base name.
#include "reader_xml/qzx_cache_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "testing/backslash_twins.h"
#include "testing/scratch.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {
namespace {

// Builds small folders of books, deletes or caches through the functions under test, and compares
// what is left on disk. Listing the whole folder shows a file wrongly taken as well as one wrongly
// kept; subfolders are not entered. Each test makes its TemporaryHome first, because the cache
// paths are worked out from appDataFolder() afterwards.
std::set<std::string> filesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(QzxCacheFiles, DeletingABookTakesExactlyItsOwnFiles) {
  lumeno::testing::TemporaryHome home;
  const std::filesystem::path folder = home.path() / "books";
  // Every name shares the base "a", so a deletion that went by base name alone would take a
  // neighbour's file and show up here.
  const std::vector<std::string> all = {"a.txt", "a.txt.bri", "a.qzb", "a.qzb.bri", "a.qzm",     "a.qzm.bri",
                                        "a.bbi", "a.qzx",     "a.qzs", "a.qzp",     "a.qzp.bri", "a.epub"};
  struct Case {
    std::string book;
    std::set<std::string> gone;
  };
  // A book normally takes the file with its full name plus ".bri". "a.bbi" takes "a.qzb.bri"
  // instead, the name ReadInfoPathOf builds for an image-book description, yet leaves the package
  // "a.qzb" itself. "a.epub" is no type handled here, so even the book stays.
  const Case cases[] = {
      {"a.txt", {"a.txt", "a.txt.bri"}},
      {"a.qzb", {"a.qzb", "a.qzb.bri"}},
      {"a.qzm", {"a.qzm", "a.qzm.bri"}},
      {"a.qzp", {"a.qzp", "a.qzp.bri"}},
      {"a.qzx", {"a.qzx"}},
      {"a.bbi", {"a.bbi", "a.qzb.bri"}},
      {"a.epub", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book);
    // The case before has deleted files, so the folder is filled afresh.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const std::string& name : all) std::ofstream(folder / name) << name;
    DeleteQzxBookFiles(lumeno::fromNativePath(folder / c.book), true);
    std::set<std::string> expected(all.begin(), all.end());
    for (const std::string& name : c.gone) expected.erase(name);
    EXPECT_EQ(filesIn(folder), expected);
  }
}

// A book whose name holds "\" is deleted with its own reading-position
// file, found beside it, and never takes the files the same text names in
// a subfolder (another book and its position file) along.
TEST(QzxCacheFiles, ABackslashNamedBookTakesOnlyItsOwnFiles) {
  struct Case {
    std::string book, placeFile;
    // Whether the backslash-named book has a position file of its own; when it has none, the one
    // in the subfolder must not be taken in its place.
    bool ownPlaceFile;
  };
  const Case cases[] = {
      {"b.txt", "b.txt.bri", true},
      {"b.txt", "b.txt.bri", false},
      {"b.bbi", "b.qzb.bri", true},
      {"b.qzm", "b.qzm.bri", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book + (c.ownPlaceFile ? " with" : " without") + " its place file");
    lumeno::testing::TemporaryHome home;
    const lumeno::testing::BackslashTwins twins(home.path() / "books");
    twins.make(c.book);
    twins.make(c.placeFile, c.ownPlaceFile);
    DeleteQzxBookFiles(lumeno::fromNativePath(twins.whole(c.book)), true);
    // The same two files remain in every case: the other book and its position file in folder "a".
    EXPECT_EQ(twins.files(), (std::set<std::string>{"a/" + c.book, "a/" + c.placeFile}));
  }
}

TEST(QzxCacheFiles, ImageBookDescriptionTakesItsPageCacheAlong) {
  lumeno::testing::TemporaryHome home;
  const std::filesystem::path folder = home.path() / "books";
  std::filesystem::create_directories(folder);
  const std::filesystem::path description = folder / "pic.bbi";
  std::ofstream(description) << "x";
  // The page cache folder carries the description's full file name, extension included.
  const std::filesystem::path pages = lumeno::appDataFolder() / "Lumeno" / "iBook" / "pic.bbi";
  std::filesystem::create_directories(pages);
  std::ofstream(pages / "p1.jpg") << "jpeg";
  // A neighbouring cache folder, there to show that only the book's own is removed.
  const std::filesystem::path other = lumeno::appDataFolder() / "Lumeno" / "iBook" / "other.bb";
  std::filesystem::create_directories(other);
  EXPECT_EQ(PageCacheFolderOf(lumeno::fromNativePath(description)), lumeno::fromNativePath(pages));
  // Without a page cache on disk the answer is empty, not the path where one would be.
  EXPECT_EQ(PageCacheFolderOf(u"/x/missing12345.bbi"), u"");
  DeleteQzxBookFiles(lumeno::fromNativePath(description), false);
  EXPECT_FALSE(std::filesystem::exists(description));
  // The folder still held a page, so it has to be removed with its contents.
  EXPECT_FALSE(std::filesystem::exists(pages));
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST(QzxCacheFiles, CacheFilesLiveInTheBooksFolderUnderUniqueNames) {
  lumeno::testing::TemporaryHome home;
  // The file must really exist: a book that isn't on disk gets the shared "iBook" folder, as
  // `missing` does below, and not one of its own.
  const std::filesystem::path bookFile = home.path() / "abc.qzb";
  std::ofstream(bookFile) << "x";
  QzxBook book;
  book.bookPath = lumeno::fromNativePath(bookFile);
  const std::filesystem::path expectedFolder = lumeno::appDataFolder() / "Lumeno" / "iBook" / "abc" / "H";
  EXPECT_EQ(QzxCacheFolder(book), lumeno::fromNativePath(expectedFolder));
  // Asking for the folder also creates it.
  EXPECT_TRUE(std::filesystem::is_directory(expectedFolder));
  QzxBook missing;
  missing.bookPath = u"/nowhere/abc.qzb";
  EXPECT_EQ(QzxCacheFolder(missing), lumeno::fromNativePath(lumeno::appDataFolder() / "Lumeno" / "iBook"));

  std::set<std::u16string> names;
  for (int i = 0; i < 20; ++i) {
    const std::u16string path = WriteQzxCacheFile(book, "movie " + std::to_string(i));
    ASSERT_FALSE(path.empty());
    names.insert(path);
  }
  // A set drops repeats, so 20 entries mean that no two unnamed files were given the same path.
  EXPECT_EQ(names.size(), 20u);
  const std::u16string named = WriteQzxCacheFile(book, "bytes", u"movies/intro.swf");
  // Only the last part of a given name is used, so "movies/intro.swf" lands directly in the cache
  // folder.
  EXPECT_EQ(named, lumeno::fromNativePath(expectedFolder / "intro.swf"));
  std::ifstream written(lumeno::toNativePath(named));
  std::string content;
  written >> content;
  EXPECT_EQ(content, "bytes");
  // ".." names a folder and not a file, so nothing is written and the path comes back empty.
  EXPECT_EQ(WriteQzxCacheFile(book, "x", u".."), u"");
}

}  // namespace
}  // namespace Qorin
