// The image-book model: description, page list, paper pages, cache paths,
// view settings and the remembered image address.
#include "imagebook/qzx_image_book.h"

#include <gtest/gtest.h>

#include "image_book_fixture.h"
#include "platform/ini_file.h"

namespace Qorin {
namespace {

using testing::DescribedBook;
using testing::Description;

// Drives QzxImageBook through DescribedBook, a helper that takes a folder, a file name, a
// Description and an image address, and compares what the opened model answers. Most tests vary
// the Description, the file name or the address, and call Open() before they ask for page names,
// paths or paper pages. The test of the local word hands the model a QzxBook instead. Two tests
// near the end open a second book over the same folder to see what the first one left on disk, so
// there the order of the opens matters.
constexpr char16_t kAddress[] = u"http://images.example/ibook/123456789/12345678901.bbi";

class QzxImageBookTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so neither folder carries anything from one
  // test to the next. The home is made before the book folder and removed after it, as members are
  // destroyed in reverse order.
  lumeno::testing::TemporaryHome home_;
  lumeno::testing::ScratchFolder books_;
};

// Paper page 1 is image 0005 and the list starts at 0001 with no cover, so paper page p is page p
// + 4. The body start of 0003 does not shift this mapping.
TEST_F(QzxImageBookTest, WorkedExampleMapsPaperPagesToPages) {
  Description d;
  d.first = u"0001";
  d.last = u"0120";
  d.paperPageOne = u"0005";
  d.bodyStart = u"0003";
  DescribedBook book(books_.path(), "12345678901.bbi", d, kAddress);
  ASSERT_TRUE(book.Open());
  EXPECT_EQ(book.book->PageCount(), 120);
  // Results are held to pages 1 to 120: paper page 200 would be 204 and gives 120, and -10 would
  // be -6 and gives 1. Paper page 0 still falls on a real page, 4, and is not raised to paper page
  // 1.
  struct Case {
    int32_t paperPage, page;
  } toPage[] = {{1, 5}, {2, 6}, {10, 14}, {116, 120}, {200, 120}, {0, 4}, {-10, 1}};
  for (const Case& c : toPage) EXPECT_EQ(book.book->ImageIndexOfPage(c.paperPage), c.page) << c.paperPage;
  // The way back subtracts 4 and is held to paper pages 1 to 116. Page 4 would be paper page 0 and
  // gives 1, so pages before the body do not survive a round trip: 4 becomes 1, which maps to 5.
  struct Back {
    int32_t page, paperPage;
  } toPaper[] = {{1, 1}, {4, 1}, {5, 1}, {6, 2}, {14, 10}, {120, 116}, {500, 116}};
  for (const Back& c : toPaper) EXPECT_EQ(book.book->PageOfImageIndex(c.page), c.paperPage) << c.page;
  EXPECT_EQ(book.book->PageName(1), u"0001");
  EXPECT_EQ(book.book->PageName(120), u"0120");
}

// A cover takes page 1 and pushes the numbered images up by one, so paper page 1 becomes page 2.
// Lists with letter names hold just the first image besides a cover, even where the last name is
// A009 or B002.
TEST_F(QzxImageBookTest, PageListsFollowCoverLetterNamesAndTypeNine) {
  struct Case {
    const char* name;
    Description description;  // first, last, cover, paper page 1, body start
    int32_t type;
    int32_t pageCount;
    const char16_t* firstName;
    const char16_t* lastName;
    int32_t pageOfPaperPageOne;
    // Shows the upper limit on short lists, where paper page 9 gives the last page. The type 9
    // lists are long enough for it: 3 + 8 = 11 and 2 + 8 = 10.
    int32_t pageOfPaperPageNine;
  } cases[] = {
      {"one page", {u"0001", u"0001", u"", u"0001", u"0001", 1}, 8, 1, u"0001", u"0001", 1, 1},
      {"one page and a cover", {u"0001", u"0001", u"c000", u"0001", u"0001", 1}, 8, 2, u"c000", u"0001", 2, 2},
      {"letter names", {u"A001", u"A009", u"", u"A001", u"A001", 1}, 8, 1, u"A001", u"A001", 1, 1},
      {"letter names and a cover", {u"A001", u"B002", u"cov", u"A003", u"A001", 1}, 8, 2, u"cov", u"A001", 2, 2},
      // Type 9 ends ten images after the body start, whatever "ifnend" says.
      {"type 9", {u"0001", u"0500", u"", u"0003", u"0003", 1}, 9, 12, u"0001", u"0012", 3, 11},
      {"type 9 without a body start", {u"0001", u"0500", u"", u"0002", u"3", 1}, 9, 11, u"0001", u"0011", 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one book number, so each gets its own folder. It is declared before the book
    // and therefore outlives it.
    lumeno::testing::ScratchFolder folder;
    DescribedBook book(folder.path(), c.type == 9 ? "12345678901.bpi" : "12345678901.bbi", c.description, kAddress,
                       c.type);
    ASSERT_TRUE(book.Open());
    EXPECT_EQ(book.book->PageCount(), c.pageCount);
    EXPECT_EQ(book.book->PageName(1), c.firstName);
    EXPECT_EQ(book.book->PageName(c.pageCount), c.lastName);
    EXPECT_EQ(book.book->ImageIndexOfPage(1), c.pageOfPaperPageOne);
    EXPECT_EQ(book.book->ImageIndexOfPage(9), c.pageOfPaperPageNine);
    // A letter name has no following name, which agrees with the single image these rows expect.
    if (book.book->HasLetterNames()) {
      EXPECT_EQ(book.book->NextPageName(u"A001"), u"");
    }
  }
}

// Each row departs in one point from a book that opens: the view settings test opens the default
// Description with this same file name and address. A refusal can therefore be put down to that
// one point. The file name needs nine characters of book number and two of volume, so ten digits
// are too few.
TEST_F(QzxImageBookTest, RefusesBrokenAndHostileDescriptions) {
  using Edit = void (*)(Description&);
  struct Case {
    const char* name;
    std::string fileName;
    // Lambdas without captures convert to this plain function pointer; rows that test the file
    // name or the address leave the description as it is.
    Edit edit;
    std::u16string address;
  } cases[] = {
      {"version 2", "12345678901.bbi", [](Description& d) { d.version = 2; }, kAddress},
      {"version missing", "12345678901.bbi", [](Description& d) { d.version = 0; }, kAddress},
      {"no first image", "12345678901.bbi", [](Description& d) { d.first = u""; }, kAddress},
      {"no last image", "12345678901.bbi", [](Description& d) { d.last = u""; }, kAddress},
      {"last before first", "12345678901.bbi", [](Description& d) { d.first = u"0009"; }, kAddress},
      {"name too short for the volume", "1234567890.bbi", [](Description&) {}, kAddress},
      {"book number with a dot", "1234.678901.bbi", [](Description&) {}, kAddress},
      {"no image address", "12345678901.bbi", [](Description&) {}, u""},
      {"image address not on the web", "12345678901.bbi", [](Description&) {}, u"file:///etc/passwd"},
      {"page name climbing out", "12345678901.bbi", [](Description& d) { d.first = u"../../x"; }, kAddress},
      {"cover with a separator", "12345678901.bbi", [](Description& d) { d.cover = u"a/b"; }, kAddress},
      {"a billion pages", "12345678901.bbi", [](Description& d) { d.last = u"999999999"; }, kAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lumeno::testing::ScratchFolder folder;
    // Made anew for each row, so that edits do not add up.
    Description description;
    c.edit(description);
    DescribedBook book(folder.path(), c.fileName, description, c.address);
    EXPECT_FALSE(book.Open());
    // A refused book must not keep a partly built page list.
    EXPECT_EQ(book.book->PageCount(), 0);
  }
}

// SetSource judges only the source, and Open judges the model behind it: the last book here passes
// the first step and fails the second because of its type.
TEST_F(QzxImageBookTest, SourcesAreFilesOrTheLocalWord) {
  QzxImageBook book;
  EXPECT_FALSE(book.SetSource(u"abc"));
  EXPECT_FALSE(book.SetSource(lumeno::fromNativePath(books_.path() / "missing.bbi")));
  EXPECT_TRUE(book.SetSource(u"ImageBook"));

  // Declared before the two books that are given its address, so it outlives them. The page count
  // is the number of entries, 3, not the highest image number, 20.
  QzxBook model;
  model.type = 15;
  model.images = {3, 9, 20};
  QzxImageBook local(&model);
  ASSERT_TRUE(local.SetSource(u"IMAGEBOOK"));
  ASSERT_TRUE(local.Open());
  EXPECT_EQ(local.PageCount(), 3);
  // A local book has no cache file to name, so the path is the source word itself.
  EXPECT_EQ(local.PagePath(1, u'H', kPageFile), u"IMAGEBOOK");
  EXPECT_FALSE(local.Open());  // only once

  model.type = 4;
  QzxImageBook notImages(&model);
  ASSERT_TRUE(notImages.SetSource(u"IMAGEBOOK"));
  EXPECT_FALSE(notImages.Open());
}

// The first nine digits of the file name choose the cache folder, while the whole stem goes into
// each image name: stem, quality letter, page name. File and address share the tail from the
// letter on, so page 7 ends in H/12345678901H0007.qzi in both.
TEST_F(QzxImageBookTest, PagesLiveInTheBooksCacheFolderAndOnTheImageServer) {
  Description d;
  d.last = u"0010";
  DescribedBook book(books_.path(), "12345678901.bbi", d, kAddress);
  ASSERT_TRUE(book.Open());
  EXPECT_EQ(book.book->CacheFolder(), QzxImageBook::CacheRoot() / "123456789");
  EXPECT_TRUE(std::filesystem::is_directory(book.book->CacheFolder() / "H"));
  EXPECT_TRUE(std::filesystem::is_directory(book.book->CacheFolder() / "L"));
  EXPECT_EQ(book.book->PagePath(7, u'H', kPageFile),
            lumeno::fromNativePath(book.book->CacheFolder() / "H" / "12345678901H0007.qzi"));
  EXPECT_EQ(book.book->PagePath(7, u'H', kPageAddress),
            u"http://images.example/ibook/123456789/H/12345678901H0007.qzi");
  // Pages count from 1, so 0 has no name and gives an empty path.
  EXPECT_EQ(book.book->PagePath(0, u'H', kPageFile), u"");
  EXPECT_EQ(book.book->PagePath(11, u'H', kPageFile), u"");  // the name past the last page
}

// Blanks around the address are dropped, and the scheme is matched without regard to case but
// returned as written. Other schemes, and text too short to hold one, give an empty folder.
TEST_F(QzxImageBookTest, ImageFolderIsTheAddressUpToItsLastSlash) {
  struct Case {
    const char16_t* address;
    const char16_t* folder;
  } cases[] = {
      {u"http://h/a/b/1.bbi", u"http://h/a/b"},
      {u"HTTPS://h/x.bbi", u"HTTPS://h"},
      {u"  http://h/x.bbi ", u"http://h"},
      {u"ftp://h/x.bbi", u""},
      {u"htt", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(QzxImageBook::ImageUrlFolder(c.address), c.folder);
}

TEST_F(QzxImageBookTest, ViewSettingsAndTheImageAddressComeBackFromTheReadingPositionFile) {
  DescribedBook first(books_.path(), "12345678901.bbi", Description{}, kAddress);
  ASSERT_TRUE(first.Open());
  EXPECT_EQ(first.book->ReadInfoPath(), lumeno::fromNativePath(books_.path() / "12345678901.qzb.bri"));
  EXPECT_EQ(first.book->showRatio, 0.0);
  const std::filesystem::path bri = books_.path() / "12345678901.qzb.bri";
  // Written after the first open, so only the second book can pick the values up. The ratio is
  // stored as a percentage and read as a fraction: 75% becomes 0.75.
  lumeno::writePrivateProfileString(u"iBook", u"ShowRatio", u"75%", bri);
  lumeno::writePrivateProfileString(u"iBook", u"SrcCutPtX", u"40", bri);
  lumeno::writePrivateProfileString(u"iBook", u"SrcCutPtY", u"12", bri);

  // Opened again from disk, without the address the store gave.
  DescribedBook again(books_.path(), "12345678901.bbi", Description{}, u"");
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(again.book->ImageFolderAddress(), u"http://images.example/ibook/123456789");
  EXPECT_DOUBLE_EQ(again.book->showRatio, 0.75);
  EXPECT_EQ(again.book->cropX, 40);
  EXPECT_EQ(again.book->cropY, 12);
}

// Where the pages come from: the address a store link gave wins and is
// remembered; a book opened from disk takes the remembered one; without
// either (a book the shelf downloaded) the store host's image folder for
// the book.
TEST_F(QzxImageBookTest, TheImageFolderComesFromTheLinkTheReadingFileOrTheStoreHost) {
  struct Case {
    const char* name;
    std::u16string address;
    bool remembered;
    std::u16string folder;
  } cases[] = {
      {"the link's address", kAddress, false, u"http://images.example/ibook/123456789"},
      {"an address remembered", u"", true, u"http://images.example/ibook/123456789"},
      {"neither", u"", false, u"https://store.example:8443/ibook/123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lumeno::testing::ScratchFolder folder;
    if (c.remembered) {
      // The temporary book is gone by the end of this statement; what the next book finds is what
      // this open left in the folder.
      ASSERT_TRUE(DescribedBook(folder.path(), "12345678901.bbi", Description{}, kAddress).Open());
    }
    DescribedBook book(folder.path(), "12345678901.bbi", Description{}, c.address);
    // Set before Open and in every row, so the first two rows also show that the store host does
    // not displace a given or remembered address.
    book.book->SetStoreHost(u"store.example:8443");
    ASSERT_TRUE(book.Open());
    EXPECT_EQ(book.book->ImageFolderAddress(), c.folder);
    EXPECT_EQ(book.book->PagePath(1, u'H', kPageAddress), c.folder + u"/H/12345678901H0001.qzi");
  }
}

}  // namespace
}  // namespace Qorin
