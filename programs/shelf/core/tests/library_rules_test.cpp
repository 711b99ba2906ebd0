// The library view's tables: sort commands per view and their directions,
// the group order translation, the grid's columns at every width, file-type
// labels and openers, and how each kind of entry presents itself.
#include "shelfapp/library_rules.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace lumeno::shelfapp {
namespace {

TEST(LibraryRules, SortCommandsSelectTheirRowsOnlyInTheViewsThatOfferThem) {
  struct Case {
    int command;
    // An empty value means the view doesn't offer the command, so choosing it there must select no
    // row.
    std::optional<int32_t> normal, seriesGroup, serialGroup;
  };
  // The same command can lead to different rows: 32825 gives row 9 in a series group but row 6 in
  // a serial group, and nothing in the plain view. 32830 has no row in any view.
  const Case cases[] = {
      {32820, 1, 1, 1},    {32821, 2, 2, 2},    {32822, 3, 3, 3},    {32823, 4, {}, {}},
      {32824, 5, {}, {}},  {32825, {}, 9, 6},   {32826, {}, 10, 7},  {32827, {}, 11, 11},
      {32828, {}, 12, 12}, {32829, {}, 13, 13}, {32830, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(sortRowForCommand(c.command, false, false), c.normal);
    EXPECT_EQ(sortRowForCommand(c.command, true, false), c.seriesGroup);
    EXPECT_EQ(sortRowForCommand(c.command, true, true), c.serialGroup);
  }
  // This check isn't told the view, so a command has to be recognised by its row in either kind of
  // group. Row 6 is 32825's serial row and row 10 is 32826's series row, while row 7 belongs to
  // 32826 and so doesn't mark 32825.
  EXPECT_TRUE(sortCommandIsChosen(32825, 6));
  EXPECT_TRUE(sortCommandIsChosen(32826, 10));
  EXPECT_FALSE(sortCommandIsChosen(32825, 7));
}

TEST(LibraryRules, NewestFirstOnlyForDownloadsReadsAndDescendingCounts) {
  for (int32_t row = 1; row <= 13; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(sortDirectionFor(row, false).text, row <= 2 ? u"desc" : u"asc");
    // Rows 7 and 10 are the serial and series forms of one command, 32826, so both must run the
    // same way or the order would flip between the two kinds of group.
    const bool groupDesc = row == 1 || row == 2 || row == 7 || row == 10;
    EXPECT_EQ(sortDirectionFor(row, true).text, groupDesc ? u"desc" : u"asc");
  }
  // A series count order becomes the serial's and back; others stay.
  EXPECT_EQ(groupSortRow(9, true), 6);
  EXPECT_EQ(groupSortRow(10, true), 7);
  EXPECT_EQ(groupSortRow(6, false), 9);
  EXPECT_EQ(groupSortRow(7, false), 10);
  // A row already in the numbering asked for stays as it is, so translating twice does no harm.
  EXPECT_EQ(groupSortRow(6, true), 6);
  EXPECT_EQ(groupSortRow(3, false), 3);
  // A row number outside the table falls back to the default row.
  EXPECT_EQ(sortRow(99).getIndex(), kDefaultSortIndex);
}

TEST(LibraryRules, TheGridHasAtLeastOneColumnAtEveryWidth) {
  // 603 and 602 lie on either side of the step from two columns to three. Zero and negative widths
  // still give one column, so a row of the grid is never without a cell.
  const std::pair<int, int> cases[] = {{603, 3}, {602, 2}, {254, 1}, {100, 1}, {0, 1}, {-5, 1}, {2000, 11}};
  for (auto [width, columns] : cases) EXPECT_EQ(gridColumnCount(width), columns) << width;
}

// Ignores the time it is given, so the expected texts don't depend on the clock or the time zone.
// The blank is where the band is split: the date goes on its first line after a tilde, the time on
// its second.
std::u16string fixedTime(int64_t) { return u"2026-12-31 23:59:59"; }

FW::RefPtr<BookDTO> book(int32_t itemClass, int32_t files, std::u16string splitName = {}) {
  auto entry = BookDTO::create();
  entry->setServiceType(itemClass | 1);
  entry->setFileCount(files);
  entry->setTitle(u"제목");
  entry->setSplitName(std::move(splitName));
  // Each entry made here carries both a book number and a serial number, so the expected cover
  // shows which of the two the rules picked.
  entry->setBookNum(u"100000001");
  entry->setSerialNum(u"se0001");
  entry->setFileType(u"A");
  return entry;
}

TEST(LibraryRules, EachKindOfEntryPresentsItself) {
  struct Case {
    FW::RefPtr<BookDTO> entry;
    const char16_t *cover, *tag, *listTitle, *gridTitle, *bandFirst, *bandSecond;
    bool marks;
  };
  auto rental = book(DownloadDTO::kSingleItem, 1, u"2");
  // The expire time is the only difference from the first case, so the filled band comes from it
  // alone.
  rental->setExpireTime(100);
  auto serialEntry = SerialDTO::create();
  serialEntry->setTitle(u"연재물");
  serialEntry->setSplitName(u"첫 화");
  serialEntry->setSerialCount(3);
  serialEntry->setSerialNum(u"se0001");
  auto bareSerialEntry = SerialDTO::create();
  bareSerialEntry->setTitle(u"연재물");
  bareSerialEntry->setSerialCount(4);
  // A group without files keeps its count in the band (총0편) but drops it from the list title,
  // which is then the bare title. With 3 files the list title becomes 제목(총 3편), while the grid
  // title never carries the count. A single item without files has no cover number, although its
  // book number is set.
  const Case cases[] = {
      {book(DownloadDTO::kSingleItem, 1, u"2"), u"100000001", u"epub", u"제목-2", u"제목-2", u"", u"", true},
      {rental, u"100000001", u"epub", u"제목-2", u"제목-2", u"~2026-12-31", u"23:59:59", true},
      {book(DownloadDTO::kSerialGroup, 0), u"se0001", u"연재", u"제목", u"제목", u"[연재]", u"총0편", false},
      {book(DownloadDTO::kSerialGroup, 3), u"se0001", u"연재", u"제목(총 3편)", u"제목", u"[연재]", u"총3편", false},
      {book(DownloadDTO::kSeriesGroup, 2), u"100000001", u"시리즈", u"제목(총 2편)", u"제목", u"[시리즈]", u"총2권",
       false},
      {book(DownloadDTO::kVolumeGroup, 4), u"100000001", u"패키지", u"제목(총 4편)", u"제목", u"[패키지]", u"총4권",
       false},
      {book(DownloadDTO::kSingleItem, 0), u"", u"epub", u"제목", u"제목", u"", u"", false},
      {serialEntry, u"se0001", u"", u"3화 | 첫 화", u"3화 | 첫 화", u"", u"", true},
      {bareSerialEntry, u"", u"", u"연재물", u"연재물", u"", u"", true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    // Every case is described as standing inside one opened group, which is why the serial entry
    // reads 3화 | 첫 화, its count before its split name. The one without a split name falls back to
    // its title.
    const EntryLook look = describeEntry(*c.entry, fixedTime, ListPlace::OneGroup);
    EXPECT_EQ(look.coverNumber, c.cover);
    EXPECT_EQ(look.tag, c.tag);
    EXPECT_EQ(look.listTitle, c.listTitle);
    EXPECT_EQ(look.gridTitle, c.gridTitle);
    EXPECT_EQ(look.bandFirst, c.bandFirst);
    EXPECT_EQ(look.bandSecond, c.bandSecond);
    EXPECT_EQ(look.showsMarks, c.marks);
  }
}

TEST(LibraryRules, AVolumeOutsideItsOpenedGroupNamesItsBook) {
  auto volume = SeriesDTO::create();
  volume->setTitle(u"두 권 이야기");
  volume->setSplitName(u"1권");
  auto episode = SerialDTO::create();
  episode->setTitle(u"연재 소설");
  episode->setSplitName(u"1화");
  // The count differs from the number in the split name, so 2화 | 1화 shows which part comes from
  // which field.
  episode->setSerialCount(2);
  auto bareEpisode = SerialDTO::create();
  bareEpisode->setTitle(u"연재 소설");
  bareEpisode->setSerialCount(2);
  struct Case {
    FW::RefPtr<BookDTO> entry;
    ListPlace place;
    const char16_t* title;  // in the list and in the grid
  };
  // The same entry is described in both places: in the library a volume needs its book's title in
  // front, inside its group the split name is enough. Without a split name the title stands alone,
  // with no hyphen left hanging.
  const Case cases[] = {
      {volume, ListPlace::Library, u"두 권 이야기-1권"}, {volume, ListPlace::OneGroup, u"1권"},
      {episode, ListPlace::Library, u"연재 소설-1화"},   {episode, ListPlace::OneGroup, u"2화 | 1화"},
      {bareEpisode, ListPlace::Library, u"연재 소설"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const EntryLook look = describeEntry(*cases[i].entry, fixedTime, cases[i].place);
    EXPECT_EQ(look.listTitle, cases[i].title);
    EXPECT_EQ(look.gridTitle, cases[i].title);
  }
}

TEST(LibraryRules, GroupsOpenAndExpiredRentalsAreFound) {
  // A serial group opens even with a single file, a series group only from two. A single item
  // doesn't open as a group, even with two files.
  EXPECT_TRUE(opensAsGroup(*book(DownloadDTO::kSerialGroup, 1)));
  EXPECT_FALSE(opensAsGroup(*book(DownloadDTO::kSeriesGroup, 1)));
  EXPECT_TRUE(opensAsGroup(*book(DownloadDTO::kSeriesGroup, 2)));
  EXPECT_TRUE(opensAsGroup(*book(DownloadDTO::kVolumeGroup, 2)));
  EXPECT_FALSE(opensAsGroup(*book(DownloadDTO::kSingleItem, 2)));
  auto rental = book(DownloadDTO::kSingleItem, 1);
  // A book with no expire time set doesn't count as expired.
  EXPECT_FALSE(hasExpired(*rental, 1000));
  rental->setExpireTime(999);
  EXPECT_TRUE(hasExpired(*rental, 1000));
  // The comparison is strict: a rental ending at 999 has expired at 1000 but is still good at 999
  // itself.
  EXPECT_FALSE(hasExpired(*rental, 999));
  EXPECT_FALSE(isDownloaded(*rental));
  rental->setDownloadState(2);
  EXPECT_TRUE(isDownloaded(*rental));

  auto series = book(DownloadDTO::kSeriesGroup, 2);
  // The helper sets no series number, so it is added here for the path to carry.
  series->setSeriesNum(u"200000001");
  EXPECT_EQ(detailPagePath(*series), u"/mRoute.asp?site=vantiro&page_type=detail&os=pc&login=N&series_num=200000001");
  EXPECT_EQ(detailPagePath(*book(DownloadDTO::kSerialGroup, 2)),
            u"/mRoute.asp?site=talemoor&page_type=detail&os=pc&login=N&serial_num=se0001");
  // An entry with no number to look up gives an empty path, not one with a blank value.
  EXPECT_EQ(detailPagePath(*BookDTO::create()), u"");
}

TEST(LibraryRules, ReadProgressTextsBecomeWholePercents) {
  // Fractions are rounded, so 33.6 gives 34 and 99.5 gives 100, and the result is kept within 0 to
  // 100. The text has to be a number as a whole: 12abc gives 0, not 12, and nan counts as no
  // number.
  const struct {
    std::u16string_view text;
    int percent;
  } cases[] = {{u"33.6", 34}, {u"4", 4},  {u"", 0},    {u"abc", 0},    {u"12abc", 0},
               {u"150", 100}, {u"-3", 0}, {u"nan", 0}, {u"99.5", 100}, {u"사십", 0}};
  for (const auto& c : cases) EXPECT_EQ(readPercent(c.text), c.percent) << utf16ToUtf8(std::u16string(c.text));
}

}  // namespace
}  // namespace lumeno::shelfapp
