// Books opened from files outside the library, whose names carry no store
// number: each keeps its own reading place in the library, never another
// book's, over the real library module and real EPUB books.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

#include "library_player_test.h"
#include "sample_books/sample_epub.h"

namespace Qorin {
namespace {

class FileBookPlaceTest : public LibraryPlayerTest {
 protected:
  std::filesystem::path Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Opens the book, moves to a page, and closes it keeping that place.
  int32_t LeaveOnPage(const std::filesystem::path& book, int32_t page) {
    auto player = Open(book);
    EXPECT_TRUE(player->GoTo(kGoPageIndex, page, u""));
    const int32_t shown = player->GetShownPage();
    player->SaveReadPosition();
    player->CloseBook();
    return shown;
  }

  int32_t ReopenedPage(const std::filesystem::path& book) {
    auto player = Open(book);
    EXPECT_TRUE(player->GoTo(kGoLastRead, 0, u""));
    return player->GetShownPage();
  }
};

TEST_F(FileBookPlaceTest, TwoBooksOpenedFromFilesInTurnEachReopenAtTheirOwnPage) {
  const std::filesystem::path english =
      Write(home.path() / "Downloads" / "novel.epub", lumeno::samples::makeNovelEpub(4));
  const std::filesystem::path korean =
      Write(home.path() / "Downloads" / "견본책.epub", lumeno::samples::makeSampleEpub());
  const int32_t englishPage = LeaveOnPage(english, 5);
  const int32_t koreanPage = LeaveOnPage(korean, 2);
  ASSERT_NE(englishPage, koreanPage);
  EXPECT_EQ(ReopenedPage(english), englishPage);
  EXPECT_EQ(ReopenedPage(korean), koreanPage);
  EXPECT_TRUE(messages.empty());
}

// A book of the same content under another path is another file: it opens
// at its first page, not at the place of the file it was copied from.
TEST_F(FileBookPlaceTest, ACopyOfABookInAnotherFolderStartsAtItsFirstPage) {
  const std::string bytes = lumeno::samples::makeSampleEpub();
  const std::filesystem::path first = Write(home.path() / "a" / "book.epub", bytes);
  const std::filesystem::path copy = Write(home.path() / "b" / "book.epub", bytes);
  const int32_t page = LeaveOnPage(first, 3);
  ASSERT_NE(page, 0);
  EXPECT_EQ(ReopenedPage(copy), 0);
  EXPECT_EQ(ReopenedPage(first), page);
}

// A name of 11 characters reads as a store number and volume.  Books
// outside the library's folders under such a name are no library books:
// two different ones each keep their own place, and neither takes the
// place of the library's book of that number, which keeps its own.
TEST_F(FileBookPlaceTest, BooksOutsideTheLibraryNamedLikeAStoreBookKeepTheirOwnPlaces) {
  const std::filesystem::path library = Write(LibraryBookPath("10000000101.epub"), lumeno::samples::makeNovelEpub(4));
  const std::filesystem::path downloaded =
      Write(home.path() / "Downloads" / "10000000101.epub", lumeno::samples::makeSampleEpub());
  const std::filesystem::path onDesktop =
      Write(home.path() / "Desktop" / "10000000101.epub", lumeno::samples::makeNovelEpub(3));
  const struct {
    const std::filesystem::path& book;
    int32_t page;
  } books[] = {{library, 5}, {downloaded, 2}, {onDesktop, 4}};
  std::vector<int32_t> left;
  for (const auto& b : books) left.push_back(LeaveOnPage(b.book, b.page));
  ASSERT_EQ(std::set<int32_t>(left.begin(), left.end()).size(), 3u) << "three different pages";
  for (size_t i = 0; i < std::size(books); ++i) EXPECT_EQ(ReopenedPage(books[i].book), left[i]) << books[i].book;
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace Qorin
