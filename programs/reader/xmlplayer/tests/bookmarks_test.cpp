// Bookmarks: the record format, loading rules, the player's add, toggle
// and limit, the shown range, and going to a bookmark by its index,
// re-anchored when the book's object count changed.
#include <fstream>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "player_fixture.h"
#include "reader/save_failure_messages.h"
#include "reader_xml/bookmark_rows.h"
#include "reader_xml/qzx_bookmarks.h"
#include "testing/full_disk.h"

namespace Qorin::testing {
namespace {

// Checks bookmarks from the single record text up to the rows shown for a whole list. The record
// and list tests need only strings and a scratch position file. The player tests open the
// fixture's book, move to a page with GoTo and then call AddBookmark, which acts on the page
// shown, so the move must come first. Results are read from the list in memory and again from the
// ".bri" file beside the book, since a change counts only once it is on disk.
TEST(QzxBookmarkRecord, ParsesFieldsAsTheFileHoldsThem) {
  struct Case {
    std::u16string record;
    int32_t count, first, page;
    std::u16string text;
  };
  // An empty number reads as 0, and blanks around the record are dropped. A text of one character
  // is discarded ("x" gives nothing, "xy" stays). With too few commas, as in "7,8", the count is
  // still read but the whole record becomes the text.
  const Case cases[] = {
      {u"12,0,3,x", 12, 0, 3, u""},
      {u"12,0,3,xy", 12, 0, 3, u"xy"},
      {u"  1000,57,4,첫 줄 글  ", 1000, 57, 4, u"첫 줄 글"},
      {u",5,6,ab", 0, 5, 6, u"ab"},
      {u"7,8", 7, 0, 0, u"7,8"},
      {u"3,4,5,100% 완료", 3, 4, 5, u"100% 완료"},
  };
  for (const Case& c : cases) {
    const QzxBookmark bookmark = ParseQzxBookmark(c.record);
    EXPECT_EQ(bookmark.objectCount, c.count);
    EXPECT_EQ(bookmark.firstObject, c.first);
    EXPECT_EQ(bookmark.page, c.page);
    EXPECT_EQ(bookmark.text, c.text);
  }
  EXPECT_EQ(FormatQzxBookmark(QzxBookmark{5, 6, 7, u"a b"}), u"5,6,7,a b");
  // Commas separate the fields and semicolons the records, so a text taken from the book must lose
  // both, and its line breaks, before it goes into a record.
  EXPECT_EQ(BookmarkText(u"가,나;다\n"), u"가 나 다 ");
}

TEST(QzxBookmarkList, LoadsRecordsOnlyPastTheFirstFewCharacters) {
  lumeno::testing::ScratchFolder scratch;
  const std::filesystem::path path = scratch.path() / "a.bri";
  struct Case {
    std::string data;
    int32_t count;
  };
  // "1,2;" is too short to hold a record. The last case has all four fields but no ";" after them,
  // and it loads nothing either.
  const Case cases[] = {{"1,2;", 0}, {"1,2,3,ab;4,5,6,cd;", 2}, {"", 0}, {"10,20,30,끝", 0}};
  for (const Case& c : cases) {
    // The closing line feed matters: ReadInfoFile takes a text without one as damaged, moves it
    // aside and still returns true from Load, so every count would be 0 for the wrong reason.
    std::ofstream(path, std::ios::binary) << "[BookMark]\nData=" << c.data << "\n";
    ReadInfoFile file(path);
    ASSERT_TRUE(file.Load());
    QzxBookmarkList list;
    list.Load(&file);
    EXPECT_EQ(list.Count(), c.count) << c.data;
  }
}

using BookmarkPlayerTest = QzxPlayerTest;

TEST_F(BookmarkPlayerTest, AddTogglesAndStopsAtTheLimit) {
  const std::u16string path = Book();
  std::unique_ptr<CQzxPlayer> player = Open(path);
  ASSERT_TRUE(player);
  std::vector<int32_t> messages;
  player->SetMessageCallback([&](int32_t id, int32_t) { messages.push_back(id); });
  ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 2, u""));
  Draw(*player);
  EXPECT_FALSE(player->IsPageBookmarked());
  ASSERT_TRUE(player->AddBookmark(0));
  EXPECT_TRUE(player->IsPageBookmarked());
  const std::vector<BookmarkItem>& items = player->GetBookmarkList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].totalPositions, int32_t(player->Book()->objects.size()));
  // Pages count from 1 and pageStarts from 0, so page 2 begins at pageStarts[1].
  EXPECT_EQ(items[0].position, int32_t(player->Book()->pageStarts[1]));
  EXPECT_EQ(items[0].page, 2);
  EXPECT_FALSE(items[0].label.empty());
  // The file holds it at once.
  EXPECT_NE(lumeno::getPrivateProfileString(u"BookMark", u"Data", u"", lumeno::toNativePath(path + u".bri")), u"");

  // The same page again takes the bookmark away.
  EXPECT_FALSE(player->AddBookmark(0));
  EXPECT_FALSE(player->IsPageBookmarked());
  EXPECT_EQ(player->Bookmarks().Count(), 0);
  // AddBookmark returns false both when it takes a bookmark away and when it refuses one. Only the
  // message tells the two apart, so none may have come yet.
  EXPECT_TRUE(messages.empty());

  // Forty bookmarks at most; one more is refused with message 47.
  for (int32_t i = 0; player->Bookmarks().Count() < 40; ++i) {
    // Each record gets its own first object, far from the shown page's, so the AddBookmark below
    // asks for a 41st bookmark instead of toggling one of these off.
    const std::string record = "99999," + std::to_string(100000 + i) + ",1,filler";
    ASSERT_EQ(player->Bookmarks().Add(lumeno::utf8ToUtf16(record)), QzxBookmarkList::kAdded);
  }
  EXPECT_FALSE(player->AddBookmark(0));
  EXPECT_EQ(messages, std::vector<int32_t>{47});
  EXPECT_EQ(player->Bookmarks().Count(), 40);
}

// A bookmark list change the disk cannot take (writes past one byte fail,
// as on a full disk): the person is told, and the file keeps the list it had.
TEST_F(BookmarkPlayerTest, AChangeTheDiskCannotTakeIsReportedAndTheFileKept) {
  struct Case {
    const char* name;
    int32_t page;  // the shown page whose bookmark is added or, on page 2, taken away
  };
  // Page 2 is bookmarked before the disk fills, so a second AddBookmark there removes it, while
  // page 3 has none and gains one.
  const Case cases[] = {{"a bookmark added", 3}, {"the bookmark taken away", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Book();
    const std::filesystem::path bri = lumeno::toNativePath(path + u".bri");
    // Each case starts without a position file; removing one that isn't there is no error.
    std::filesystem::remove(bri);
    std::unique_ptr<CQzxPlayer> player = Open(path);
    ASSERT_TRUE(player);
    std::vector<int32_t> messages;
    player->SetMessageCallback([&](int32_t id, int32_t) { messages.push_back(id); });
    ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 2, u""));
    ASSERT_TRUE(player->AddBookmark(0));
    std::ifstream before(bri, std::ios::binary);
    const std::string kept(std::istreambuf_iterator<char>(before), {});
    // The file must already hold a list, or comparing it with itself after the failure would prove
    // nothing.
    ASSERT_NE(kept.find("BookMark"), std::string::npos);

    ASSERT_TRUE(player->GoTo(kGoPageIndexToo, c.page, u""));
    {
      // The full disk lasts only for this block, so the next case can write its first bookmark
      // again.
      const lumeno::testing::FullDisk full;
      player->AddBookmark(0);
    }
    EXPECT_EQ(messages, std::vector<int32_t>{kMessageBookmarksNotSaved});
    std::ifstream after(bri, std::ios::binary);
    // Save replaces the file through writeFileAtomically, so a failed write must leave the earlier
    // bytes exactly as they were.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), kept);
  }
}

TEST_F(BookmarkPlayerTest, GoingToABookmarkFindsItsTextAgainInAChangedBook) {
  const std::u16string path = Book();
  std::unique_ptr<CQzxPlayer> player = Open(path);
  ASSERT_TRUE(player);
  QzxBook& book = *player->Book();
  const int32_t count = int32_t(book.objects.size());
  const int32_t page = 3;
  const int32_t first = int32_t(book.pageStarts[page - 1]);
  const std::u16string text = BookmarkText(book.GetText(first, 32));
  // Made when the book had 5 objects fewer and the page started 5 earlier,
  // and one made when it had 5 more: both are found again at `first`.
  player->Bookmarks().Add(lumeno::utf8ToUtf16(std::to_string(count - 5) + "," + std::to_string(first - 5) + ",3,") + text);
  // With 1000 objects and a page starting at 57, the two records would say 995,52 and 1005,62.
  // Both must lead back to 57.
  player->Bookmarks().Add(lumeno::utf8ToUtf16(std::to_string(count + 5) + "," + std::to_string(first + 5) + ",3,") + text);
  // A record without object data names its text page.
  player->Bookmarks().Add(u"0,0,4,");
  for (int32_t index : {0, 1}) {
    // Leaving for the first page each time makes sure that page 3 is reached by the bookmark and
    // not left over from the round before.
    ASSERT_TRUE(player->GoTo(kGoFirstPage, 0, u""));
    EXPECT_TRUE(player->GoTo(kGoPosition, index, u""));
    EXPECT_EQ(book.currentTextPage, page);
    // Going to a bookmark also rewrites its record with the book's present numbers.
    EXPECT_EQ(player->Bookmarks().Bookmarks()[size_t(index)].firstObject, first);
    EXPECT_EQ(player->Bookmarks().Bookmarks()[size_t(index)].objectCount, count);
  }
  EXPECT_TRUE(player->GoTo(kGoPosition, 2, u""));
  EXPECT_EQ(book.currentTextPage, 4);
  EXPECT_EQ(player->Bookmarks().Bookmarks()[2].firstObject, int32_t(book.pageStarts[3]));
  // Three records have indexes 0 to 2, so 3 is refused.
  EXPECT_FALSE(player->GoTo(kGoPosition, 3, u""));
  // The corrected records were saved.
  player->CloseBook();
  ReadInfoFile file(lumeno::toNativePath(path + u".bri"));
  ASSERT_TRUE(file.Load());
  QzxBookmarkList reread;
  reread.Load(&file);
  ASSERT_EQ(reread.Count(), 3);
  EXPECT_EQ(reread.Bookmarks()[0].firstObject, first);
}

}  // namespace
}  // namespace Qorin::testing

namespace Qorin::testing {
namespace {

TEST(QzxBookmarkRows, ShowPositionsInOrderAndDeleteTheTickedOnes) {
  lumeno::testing::ScratchFolder scratch;
  ReadInfoFile file(scratch.path() / "a.txt.bri");
  // No position file exists here yet; Load must still succeed, with no sections.
  ASSERT_TRUE(file.Load());
  QzxBookmarkList list;
  list.Load(&file);
  // An empty list answers NothingToDelete, whereas a filled list with nothing ticked answers Done,
  // as checked further down.
  EXPECT_EQ(DeleteTickedBookmarks(list, {}), TickedDeletion::NothingToDelete);
  EXPECT_TRUE(BookmarkRowsOf(list, 0, false).empty());
  for (const char16_t* record : {u"101,50,3,가운데", u"101,0,1,처음", u"101,100,9,끝장", u"1,0,1,하나뿐", u"0,0,11,그림"})
    ASSERT_EQ(list.Add(record), QzxBookmarkList::kAdded);
  struct Row {
    std::u16string position, text;
    int32_t bookmark;
  };
  const std::vector<QzxBookmarkRow> rows = BookmarkRowsOf(list, 40, false);
  // The percentage is the first object over the count less one: 50 of 101 gives 50 / 100, and 100
  // gives 100%. A count of 1 would divide by zero and shows 0%. The record without object data
  // goes by its page, 11 of 40, hence 25%. Rows at the same percentage keep the list's order, and
  // the last field is the index in the list, not the row.
  const Row expected[] = {{u"0%", u"처음", 1}, {u"0%", u"하나뿐", 3}, {u"25%", u"그림", 4}, {u"50%", u"가운데", 0},
                          {u"100%", u"끝장", 2}};
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].position, expected[i].position);
    EXPECT_EQ(rows[i].text, expected[i].text);
    EXPECT_EQ(rows[i].bookmark, expected[i].bookmark);
  }
  // With the last argument true, the bookmark that has only a page shows its page number in place
  // of its text.
  EXPECT_EQ(BookmarkRowsOf(list, 40, true)[2].text, u"Page 11");
  EXPECT_EQ(BookmarkRowsOf(list, 0, false)[0].position, u"0%");

  EXPECT_EQ(DeleteTickedBookmarks(list, {}), TickedDeletion::Done);  // nothing ticked: nothing goes
  EXPECT_EQ(list.Count(), 5);
  // Ticks may come unsorted, repeated or out of range. They name places in the list as it was
  // before the call, so 4 and 0 go once each, 9 is ignored and three remain.
  EXPECT_EQ(DeleteTickedBookmarks(list, {4, 0, 0, 9}), TickedDeletion::Done);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Bookmarks()[0].text, u"처음");
  EXPECT_EQ(DeleteTickedBookmarks(list, {0, 1, 2}), TickedDeletion::Done);
  EXPECT_EQ(list.Count(), 0);
  // Deleting every bookmark leaves an empty value in the file.
  ReadInfoFile reread(file.Path());
  ASSERT_TRUE(reread.Load());
  // The fallback "missing" would come back if the key were absent, so an empty answer proves that
  // "Data=" was written.
  EXPECT_EQ(reread.GetString(u"BookMark", u"Data", u"missing"), u"");
}

}  // namespace
}  // namespace Qorin::testing
