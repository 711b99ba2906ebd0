// The player's navigation: the GoTo codes on a laid-out book, relayout
// keeping the shown place, the last reading position from the book's
// reading-position file, and closing and reopening.
#include <fstream>

#include "platform/paths.h"
#include "platform/text.h"
#include "player_fixture.h"
#include "testing/backslash_twins.h"
#include "testing/full_disk.h"

namespace Qorin::testing {
namespace {

using NavigationTest = QzxPlayerTest;

// Each row shows its start page, makes one GoTo call and checks both the answer and the page. In
// the rows that expect false the page equals the start page, so a refused move leaves the view
// alone. The stay rows expect true with no page change: the answer tells that the place was found,
// not that the page changed.
TEST_F(NavigationTest, GoToCodesMoveAsTheTableSays) {
  std::unique_ptr<CQzxPlayer> player = Open(Book());
  ASSERT_TRUE(player);
  QzxBook& book = *player->Book();
  const int32_t count = book.PageCount();
  ASSERT_GE(count, 5);
  // The expected pages are taken from the laid-out book rather than written as numbers, because an
  // anchor gives an object index and the page holding that object depends on the layout.
  const int32_t chapterTwo = book.PageOfObject(book.FindAnchor(u"ch2"));
  const int32_t paperTwo = book.PageOfObject(book.FindAnchor(u"_qz.page.2"));
  // Pages count from 1 and pageStarts from 0, so pageStarts[2] is the first object of page 3.
  // Three objects further on is still meant to be page 3, which the "object index" row expects.
  const int32_t inPageThree = int32_t(book.pageStarts[2]) + 3;
  struct Case {
    const char* what;
    int32_t start, code, value;
    std::u16string anchor;
    bool moved;
    int32_t page;
  };
  // A positive code is itself the page number: 4 shows page 4, and 999 is held to the last page.
  // The paper page rows are stricter, since 999 and -3 are refused there. The anchor row asks for
  // "CH2" while chapterTwo was found by "ch2", so anchor names match without regard to case.
  const Case cases[] = {
      {"first page", 3, kGoFirstPage, 0, u"", true, 1},
      {"next page", 1, kGoNextPage, 0, u"", true, 2},
      {"next on the last page", count, kGoNextPage, 0, u"", false, count},
      {"previous page", 3, kGoPreviousPage, 0, u"", true, 2},
      {"previous on the first page", 1, kGoPreviousPage, 0, u"", false, 1},
      {"last page", 1, kGoLastPage, 0, u"", true, count},
      {"page number by -12", 1, kGoPageIndexToo, 2, u"", true, 2},
      {"positive page number", 1, 4, 0, u"", true, 4},
      {"page number past the end", 1, 999, 0, u"", true, count},
      {"object index", 1, kGoRelayoutFont, inPageThree, u"", true, 3},
      {"object 0 is a place", 4, kGoRelayoutFont, 0, u"", true, 1},
      {"stay", 4, kGoRelayoutFont, kStayPosition, u"", true, 4},
      {"after pagination stays", 4, kGoAfterPaginate, kStayPosition, u"", true, 4},
      {"relayout for margins stays", 4, kGoRelayoutMargins, kStayPosition, u"", true, 4},
      {"relayout for font and margins stays", 4, kGoRelayoutFontAndMargins, kStayPosition, u"", true, 4},
      {"anchor", 1, kGoAnchor, 0, u"CH2", true, chapterTwo},
      {"unknown anchor", 2, kGoAnchor, 0, u"nowhere", false, 2},
      {"paper page", 1, kGoPageIndex, 2, u"", true, paperTwo},
      {"paper page past the last", 2, kGoPageIndex, 999, u"", false, 2},
      {"negative paper page", 2, kGoPageIndex, -3, u"", false, 2},
      {"bookmark that does not exist", 2, kGoPosition, 0, u"", false, 2},
      {"last read without a file", 3, kGoLastRead, 0, u"", true, 1},
      {"last read variant without a file", 3, kGoNothing, 0, u"", true, 1},
      {"any other code", 3, -20, 0, u"", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Setting the start page anew keeps the rows independent of one another and of their order.
    ASSERT_EQ(player->ShowPage(c.start), 1);
    EXPECT_EQ(player->GoTo(c.code, c.value, c.anchor), c.moved);
    EXPECT_EQ(book.currentTextPage, c.page);
  }
  ASSERT_EQ(player->GoTo(kGoPageIndex, 2, u""), true);
  EXPECT_EQ(player->CurrentPaperPage(), 2);
}

// In a spread the current page is the right-hand, even one: asking for page 3 shows pages 3 and 4
// and makes 4 current. Next and previous then move by two, 4 to 6 and back to 4.
TEST_F(NavigationTest, SpreadsShowTheRightHandPage) {
  std::unique_ptr<CQzxPlayer> player = Open(Book(), true);
  ASSERT_TRUE(player);
  const int32_t count = player->Book()->PageCount();
  ASSERT_EQ(player->ShowPage(3), 1);
  EXPECT_EQ(player->Book()->currentTextPage, 4);
  ASSERT_GE(count, 8);
  EXPECT_TRUE(player->GoTo(kGoNextPage, 0, u""));
  EXPECT_EQ(player->Book()->currentTextPage, 6);
  EXPECT_TRUE(player->GoTo(kGoPreviousPage, 0, u""));
  EXPECT_EQ(player->Book()->currentTextPage, 4);
  // From page 4 the first step back may succeed, reaching 2, but the second has no spread left
  // before it. Where this leaves the view does not matter, as the next step goes to the last page
  // by itself.
  EXPECT_FALSE(player->GoTo(kGoPreviousPage, 0, u"") && player->GoTo(kGoPreviousPage, 0, u""));
  // The last page stands alone when the count is odd.
  EXPECT_TRUE(player->GoTo(kGoLastPage, 0, u""));
  EXPECT_EQ(player->Book()->currentTextPage, count);
  EXPECT_FALSE(player->CanGoForward());
  // A page past the end answers 0 and must leave the current page as it was.
  EXPECT_EQ(player->ShowPage(count + 1), 0);
  EXPECT_EQ(player->Book()->currentTextPage, count);
}

TEST_F(NavigationTest, RelayoutKeepsThePageOfThePlaceShownBefore) {
  std::unique_ptr<CQzxPlayer> player = Open(Book());
  ASSERT_TRUE(player);
  ASSERT_EQ(player->ShowPage(4), 1);
  // The object index is noted before the margin changes, because a relayout moves the page starts.
  // Page 4 may then begin at another object, while the index still names the same place in the
  // text.
  const int32_t shownObject = int32_t(player->Book()->pageStarts[3]);
  player->SetWidthMargin(40);
  EXPECT_TRUE(player->GoTo(kGoRelayoutMargins, kStayPosition, u""));
  EXPECT_EQ(player->Book()->currentTextPage, player->Book()->PageOfObject(shownObject));
  EXPECT_GT(player->Book()->PageCount(), 5);
  // The host's own relayout path: Paginate first, then the code for "the
  // caller paginated" keeps the place Paginate remembered.
  player->SetWidthMargin(0);
  // Noted again, since the first relayout has changed both the page number and the page starts.
  // The current page counts from 1, hence the minus one.
  const int32_t before = int32_t(player->Book()->pageStarts[size_t(player->Book()->currentTextPage - 1)]);
  player->Paginate();
  EXPECT_TRUE(player->GoTo(kGoAfterPaginate, kStayPosition, u""));
  const int32_t page = player->Book()->currentTextPage;
  // The page holding the noted object begins at or before it, so this bound matters just when the
  // following page is shown, which the next check also accepts. That page may begin at most 200
  // objects after the noted one.
  EXPECT_LE(int32_t(player->Book()->pageStarts[size_t(page - 1)]), before + 200);
  EXPECT_TRUE(page == player->Book()->PageOfObject(before) || page == player->Book()->PageOfObject(before) + 1);
}

TEST_F(NavigationTest, LastReadPositionComesFromThePreparedFile) {
  const std::u16string path = Book();
  struct Case {
    const char* what;
    std::string file;
    int32_t object;  // whose page is expected; -1 for page 1
  };
  // The first row expects the page of object 900, whatever LastReadInfoI says. In the second
  // LastReadInfoX is -1, so the older LastReadInfo key supplies 1200. Without a usable position,
  // as with no keys or with -7, the book opens at page 1.
  const Case cases[] = {
      {"first object of the saved page", "[ReadInfo]\nBookOpenType=0\nLastReadInfoX=900\nLastReadInfoI=2\n", 900},
      {"an older position key", "[ReadInfo]\nBookOpenType=0\nLastReadInfo=1200\nLastReadInfoX=-1\n", 1200},
      {"no keys", "[BookMark]\nData=\n", -1},
      {"a position no page holds", "[ReadInfo]\nBookOpenType=0\nLastReadInfoX=-7\n", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before the book opens. Opening it this way also empties the file first, so nothing from the
    // row before remains.
    std::ofstream(lumeno::toNativePath(path + u".bri"), std::ios::binary) << c.file;
    std::unique_ptr<CQzxPlayer> player = Open(path);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->GoTo(kGoLastRead, 0, u""));
    const int32_t expected = c.object < 0 ? 1 : player->Book()->PageOfObject(c.object);
    EXPECT_EQ(player->Book()->currentTextPage, expected);
    // Without this check the comparison above could pass with both sides naming no page at all.
    EXPECT_GT(expected, 0);
    player.reset();
  }
}

TEST_F(NavigationTest, DestinationsReachTheLastReadPlaceABookmarkAndAnAnchor) {
  const std::u16string path = Book();
  std::ofstream(lumeno::toNativePath(path + u".bri"), std::ios::binary)
      << "[ReadInfo]\nBookOpenType=0\nLastReadInfoX=900\n";
  std::unique_ptr<CQzxPlayer> player = Open(path);
  ASSERT_TRUE(player);
  QzxBook& book = *player->Book();
  ASSERT_TRUE(player->Show(Destination::LastReadPlace()));
  EXPECT_EQ(book.currentTextPage, book.PageOfObject(900));

  // PageIndex counts from 0, so index 1 is page 2, the page expected after the bookmark is
  // followed.
  ASSERT_TRUE(player->Show(Destination::AtPage(PageIndex{1})));
  Draw(*player);
  ASSERT_TRUE(player->AddBookmark(0));
  // Leaving for the last page first makes the return to the bookmark a real move.
  ASSERT_TRUE(player->Show(Destination::Last()));
  ASSERT_TRUE(player->Show(Destination::AtBookmark(0)));
  EXPECT_EQ(book.currentTextPage, 2);

  ASSERT_TRUE(player->Show(Destination::AtAnchor(u"ch2")));
  EXPECT_EQ(book.currentTextPage, book.PageOfObject(book.FindAnchor(u"ch2")));
}

// Closing stores the place as an object index, and the second player turns it back into a page.
// Both lay the book out alike, so page 4 comes back as page 4. The inner block destroys the first
// player before the second opens the same file.
TEST_F(NavigationTest, CloseWritesThePositionAndReopeningReturnsThere) {
  const std::u16string path = Book();
  {
    std::unique_ptr<CQzxPlayer> player = Open(path);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 4, u""));
    player->CloseBook();
    EXPECT_FALSE(player->IsOpened());
    EXPECT_EQ(player->GetViewKind(), kViewNone);
  }
  std::unique_ptr<CQzxPlayer> again = Open(path);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->GoTo(kGoLastRead, 0, u""));
  EXPECT_EQ(again->Book()->currentTextPage, 4);
  EXPECT_TRUE(again->GoTo(kGoNothing, 0, u""));  // a text book stays where it is
  EXPECT_EQ(again->Book()->currentTextPage, 4);
}

// A book whose name holds "\" keeps its place beside itself: it never
// opens at, nor writes over, the place of the book the same text names in
// a subfolder.
TEST_F(NavigationTest, ABackslashNamedBookKeepsItsOwnPlace) {
  const lumeno::testing::BackslashTwins twins(folder);
  // The subfolder has to exist before the twin book can be written into it.
  std::filesystem::create_directories(folder / "a");
  // The C++ escape stands for one backslash, so this is a single file name in the books folder,
  // while the next path names b.qzb inside the subfolder a.
  const std::u16string whole = Book("a\\b.qzb");
  const std::u16string twin = Book("a/b.qzb");
  {
    std::unique_ptr<CQzxPlayer> player = Open(twin);
    ASSERT_TRUE(player);
    // Page 7 differs from both page 1 and page 4 used for the other book, so a place taken from
    // the wrong file would show up as a wrong page.
    ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 7, u""));
    player->CloseBook();
  }
  // Read after the twin is closed, so that a later comparison of the bytes reveals a write to it
  // by the other book.
  const std::string twinPlace = lumeno::testing::readFile(twins.twin("b.qzb.bri"));
  {
    std::unique_ptr<CQzxPlayer> player = Open(whole);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->GoTo(kGoLastRead, 0, u""));
    EXPECT_EQ(player->Book()->currentTextPage, 1);  // where a book without a place opens
    ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 4, u""));
    player->CloseBook();
  }
  EXPECT_TRUE(std::filesystem::exists(twins.whole("b.qzb.bri")));
  EXPECT_EQ(lumeno::testing::readFile(twins.twin("b.qzb.bri")), twinPlace);
  std::unique_ptr<CQzxPlayer> again = Open(whole);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->GoTo(kGoLastRead, 0, u""));
  EXPECT_EQ(again->Book()->currentTextPage, 4);
}

// A disk too full for the new position (writes past one byte fail, as on a
// full disk): the person is told, and the earlier position file stays whole.
TEST_F(NavigationTest, APositionTheDiskCannotTakeIsReportedAndTheOldOneKept) {
  const std::u16string path = Book();
  const std::filesystem::path bri = lumeno::toNativePath(path + u".bri");
  {
    std::unique_ptr<CQzxPlayer> player = Open(path);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 4, u""));
    player->CloseBook();
  }
  std::ifstream before(bri, std::ios::binary);
  const std::string kept(std::istreambuf_iterator<char>(before), {});
  // An empty file here would let the final comparison pass without proving that a position was
  // kept.
  ASSERT_FALSE(kept.empty());

  std::unique_ptr<CQzxPlayer> player = Open(path);
  ASSERT_TRUE(player);
  std::vector<int32_t> messages;
  player->SetMessageCallback([&](int32_t id, int32_t) { messages.push_back(id); });
  // Page 2 differs from the saved page 4, so a write that did get through would change the file.
  ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 2, u""));
  {
    // The disk counts as full just for this block, which covers the closing and the position it
    // writes.
    const lumeno::testing::FullDisk full;
    player->CloseBook();
  }

  // Comparing the whole list also proves that message 70 comes once and that no other message
  // comes with it.
  EXPECT_EQ(messages, std::vector<int32_t>{70});
  std::ifstream after(bri, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), kept);
}

TEST_F(NavigationTest, DamagedPositionFileOpensAtTheStartAndIsKeptAside) {
  const std::u16string path = Book();
  const std::filesystem::path bri = lumeno::toNativePath(path + u".bri");
  // The cut leaves 90, which still reads as a number, so the value alone does not show the loss.
  // Unlike the position files in the other tests, this text lacks its final line end.
  const std::string damaged = "[ReadInfo]\nBookOpenType=0\nLastReadInfoX=90";  // cut short
  std::ofstream(bri, std::ios::binary) << damaged;
  std::unique_ptr<CQzxPlayer> player = Open(path);
  ASSERT_TRUE(player);
  // The file is set aside during opening, before a position is asked for.
  ASSERT_FALSE(player->SetAsideReadInfo().empty());
  EXPECT_TRUE(player->GoTo(kGoLastRead, 0, u""));
  EXPECT_EQ(player->Book()->currentTextPage, 1);
  ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 3, u""));
  player->CloseBook();
  // The closed player still names the file set aside. Its bytes must be the damaged ones,
  // unchanged by the new position just written to the usual file.
  std::ifstream aside(player->SetAsideReadInfo(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged);
  std::unique_ptr<CQzxPlayer> again = Open(path);
  ASSERT_TRUE(again);
  // The file written on closing is whole, so the second opening has nothing to set aside.
  EXPECT_TRUE(again->SetAsideReadInfo().empty());
  EXPECT_TRUE(again->GoTo(kGoLastRead, 0, u""));
  EXPECT_EQ(again->Book()->currentTextPage, 3);
}

TEST_F(NavigationTest, PlayerAnswersFromTheBookFileAndItsPackage) {
  std::unique_ptr<CQzxPlayer> player = Open(Book("se12345.qzb"));
  ASSERT_TRUE(player);
  // The number comes from the file name: "se12345" answers 345. The prefix is matched by case, so
  // the name starting with a capital S further down answers 0.
  EXPECT_EQ(player->GetInfoNumber(), 345);
  EXPECT_EQ(player->GetTitle(), u"견본 책");
  EXPECT_EQ(player->GetAuthor(), u"루메노");
  EXPECT_EQ(player->GetPublisher(), u"루메노 출판");
  EXPECT_FALSE(player->IsAdult());
  EXPECT_TRUE(player->CanCopyToDevice());
  EXPECT_EQ(player->GetViewKind(), kViewQzxText);
  EXPECT_EQ(CQzxPlayer(Book("Se12345.qzb")).GetInfoNumber(), 0);
  EXPECT_EQ(player->GetCurrentPage(), 0);  // nothing drawn yet
}

}  // namespace
}  // namespace Qorin::testing

namespace Qorin::testing {
namespace {

TEST_F(NavigationTest, DeletingTheBookTakesItsFileAndPositionFileOnly) {
  const std::u16string path = Book("a.qzb");
  // The sibling shares the name up to its last letter, so a deletion that went by the stem "a"
  // would take it too.
  const std::u16string sibling = Book("a.qzm");
  std::unique_ptr<CQzxPlayer> player = Open(path);
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 2, u""));
  Draw(*player);
  ASSERT_TRUE(player->AddBookmark(0));
  // The position file is there while the book is still open, so its absence after the deletion
  // means it was removed and that closing the book did not leave a new one.
  ASSERT_TRUE(std::filesystem::exists(lumeno::toNativePath(path + u".bri")));
  player->DeleteBookFiles();
  EXPECT_FALSE(player->IsOpened());
  EXPECT_FALSE(std::filesystem::exists(lumeno::toNativePath(path)));
  EXPECT_FALSE(std::filesystem::exists(lumeno::toNativePath(path + u".bri")));
  EXPECT_TRUE(std::filesystem::exists(lumeno::toNativePath(sibling)));
}

// An image book arrives as the store's description (CP949 ini text, not a
// package): its title is the one the description names.
TEST_F(NavigationTest, AnImageBookIsTitledByItsDescription) {
  // Spaces around the title are trimmed, a missing title gives an empty one, and a title in the
  // [file] section does not count, since it must stand under [ibook].
  const std::vector<std::pair<std::u16string, std::u16string>> cases{
      {u"[file]\r\nversion=1\r\n[ibook]\r\ntitle= 루메노 그림책 \r\nifnstart=0001\r\nifnend=0003\r\n",
       u"루메노 그림책"},
      {u"[file]\r\nversion=1\r\n[ibook]\r\nifnstart=0001\r\nifnend=0003\r\n", u""},
      {u"[file]\r\ntitle=다른 칸\r\n[ibook]\r\nifnstart=0001\r\n", u""},
  };
  for (const auto& [description, title] : cases) {
    const std::filesystem::path path = folder / "10000000201.bbi";
    std::ofstream(path, std::ios::binary) << lumeno::utf16ToCp949(description);
    // The player is constructed but not opened, so the title has to be read from the description
    // file itself.
    EXPECT_EQ(CQzxPlayer(lumeno::fromNativePath(path)).GetTitle(), title) << lumeno::utf16ToUtf8(description);
  }
}

}  // namespace
}  // namespace Qorin::testing
