// The library view's tables and entry rules; see library_rules.h.
#include "shelfapp/library_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "shelfapp/book_title.h"
#include "storebook/book_kinds.h"
#include "storebook/progress_text.h"

namespace lumeno::shelfapp {

namespace {

// Keeps the library view's filter and sort tables and works out from an entry's fields how it is
// shown, opened and dated. Sort rows come in two numberings, one for serial groups and one for the
// rest, and the sort functions here translate between them. describeEntry() builds the texts of
// one entry for both list and grid.
constexpr std::array<FilterRow, 7> kFilters = {{
    {0, 32810, u"전체"},
    {1, 32811, u"구매"},
    {2, 32812, u"10년 소장"},
    {3, 32813, u"대여/정액"},
    {4, 32814, u"웹소설"},
    {5, 32815, u"동기화"},
    {6, 32816, u"비동기화"},
}};

// The two numbers after each label are the row and the row used in a serial group; they differ
// only for the ascending (9 and 6) and descending (10 and 7) commands.
constexpr std::array<SortCommandRow, 10> kSortCommands = {{
    {32820, u"다운로드순", 1, 1, true, true},
    {32821, u"읽은날짜순", 2, 2, true, true},
    {32822, u"제목순", 3, 3, true, true},
    {32823, u"저자순", 4, 4, true, false},
    {32824, u"출판사순", 5, 5, true, false},
    {32825, u"오름차순", 9, 6, false, true},
    {32826, u"내림차순", 10, 7, false, true},
    {32827, u"epub순", 11, 11, false, true},
    {32828, u"pdf순", 12, 12, false, true},
    {32829, u"audio순", 13, 13, false, true},
}};

std::u16string numberText(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::span<const FilterRow> filterTable() { return kFilters; }
std::span<const SortCommandRow> sortCommandTable() { return kSortCommands; }

std::optional<int32_t> sortRowForCommand(int command, bool groupView, bool serialGroup) {
  for (const SortCommandRow& row : kSortCommands) {
    if (row.command != command) continue;
    // A command known but not offered in this view gives no row, the same as an unknown command.
    if (!(groupView ? row.inGroupView : row.inNormalView)) return std::nullopt;
    return groupView && serialGroup ? row.serialRow : row.row;
  }
  return std::nullopt;
}

// Either numbering matches, so command 32826 is chosen for row 10 and for row 7.
bool sortCommandIsChosen(int command, int32_t row) {
  return std::any_of(kSortCommands.begin(), kSortCommands.end(), [&](const SortCommandRow& entry) {
    return entry.command == command && (entry.row == row || entry.serialRow == row);
  });
}

// Rows 1 and 2 run newest first in both views; 7 and 10 do so in the group view only, being its
// descending order in the two numberings.
const SortDirection& sortDirectionFor(int32_t row, bool groupView) {
  const bool newestFirst = row == 1 || row == 2 || (groupView && (row == 7 || row == 10));
  return sortDirectionTable()[newestFirst ? 1 : 0];
}

// Carries a chosen row over when the kind of group changes: 9 becomes 6 for a serial group, and 6
// becomes 9 for another. Other rows stay.
int32_t groupSortRow(int32_t row, bool serialGroup) {
  if (serialGroup && (row == 9 || row == 10)) return row - 3;
  if (!serialGroup && (row == 6 || row == 7)) return row + 3;
  return row;
}

// A row outside the table, negative ones included, falls back to the default sort.
const SortOption& sortRow(int32_t row) {
  const auto table = sortOptionTable();
  return row >= 0 && static_cast<size_t>(row) < table.size() ? table[row] : table[kDefaultSortIndex];
}

// Counts the whole card pitches left after 81 is taken off; a width of 81 or less still gives one
// column.
int gridColumnCount(int width) { return std::max(1, (width - 81) / kGridCardPitch); }

// A serial group opens as a group whatever its count, a series or volume group only with more than
// one file.
bool opensAsGroup(const BookDTO& entry) {
  if (entry.getKind() != DownloadDTO::kBook) return false;
  const int32_t itemClass = entry.getItemClass();
  if (itemClass == DownloadDTO::kSerialGroup) return true;
  return (itemClass == DownloadDTO::kSeriesGroup || itemClass == DownloadDTO::kVolumeGroup) && entry.getFileCount() > 1;
}

bool isDownloaded(const DownloadDTO& entry) { return entry.getDownloadTime() != 0 || entry.getDownloadState() == 2; }

// Zero means no expiry, and an entry is still valid in the very second it expires.
bool hasExpired(const BookDTO& entry, int64_t now) { return entry.getExpireTime() != 0 && entry.getExpireTime() < now; }

EntryLook describeEntry(const BookDTO& entry, std::u16string (*localTime)(int64_t), ListPlace place) {
  EntryLook look;
  const std::u16string& title = entry.getTitle();
  const std::u16string& splitName = entry.getSplitName();
  const int32_t files = entry.getFileCount();
  // Twelve files add "(총 12편)"; a count of zero leaves the title bare.
  const auto withCount = [&](const std::u16string& text) {
    return files > 0 ? text + u"(총 " + numberText(files) + u"편)" : text;
  };
  const auto expiryBand = [&] {
    if (entry.getExpireTime() <= 0) return;
    const std::u16string when = localTime(entry.getExpireTime());
    // A text such as "2031-05-09 14:30:00" has 19 characters and splits into "~2031-05-09" and
    // "14:30:00". A shorter one leaves the band empty, which also keeps the substr() offsets in
    // range.
    if (when.size() < 19) return;
    look.bandFirst = u"~" + when.substr(0, 10);
    look.bandSecond = when.substr(when.size() - 8);
  };
  if (entry.getKind() == DownloadDTO::kSerial || entry.getKind() == DownloadDTO::kSeries) {
    const bool serial = entry.getKind() == DownloadDTO::kSerial;
    look.coverNumber = serial ? entry.getSerialNum() : entry.getBookNum();
    if (place == ListPlace::Library) {
      look.listTitle = titleWithVolume(title, splitName);
    } else if (serial) {
      // The cast relies on every entry of kind kSerial being a SerialDTO.
      const int32_t episode = static_cast<const SerialDTO&>(entry).getSerialCount();
      look.listTitle = splitName.empty() ? title : numberText(episode) + u"화 | " + splitName;
    } else {
      look.listTitle = splitName.empty() ? title : splitName;
    }
    look.gridTitle = look.listTitle;
    look.showsMarks = true;
    look.twoLineProgress = true;
    expiryBand();
    return look;
  }
  const int32_t itemClass = entry.getItemClass();
  // Tested before the file count, so a serial group of one file still looks like a group, while a
  // series or volume group of one is shown as a single book.
  if (itemClass == DownloadDTO::kSerialGroup) {
    look.coverNumber = entry.getSerialNum();
    look.tag = u"연재";
    look.listTitle = withCount(title);
    look.gridTitle = title;
    look.bandFirst = u"[연재]";
    look.bandSecond = u"총" + numberText(files) + u"편";
  } else if (files == 1) {
    look.coverNumber = entry.getBookNum();
    look.tag = ShelfFileTypeLabel(entry.getFileType());
    look.listTitle = titleWithVolume(title, splitName);
    look.gridTitle = look.listTitle;
    look.showsMarks = true;
    expiryBand();
  } else if (itemClass == DownloadDTO::kSeriesGroup || itemClass == DownloadDTO::kVolumeGroup) {
    const bool series = itemClass == DownloadDTO::kSeriesGroup;
    look.coverNumber = entry.getBookNum();
    look.tag = series ? u"시리즈" : u"패키지";
    look.listTitle = withCount(title);
    look.gridTitle = title;
    look.bandFirst = series ? u"[시리즈]" : u"[패키지]";
    look.bandSecond = u"총" + numberText(files) + u"권";
  } else {
    // A single book whose file count is not one: the list shows it as a
    // book; the grid draws no cover for it.
    look.tag = ShelfFileTypeLabel(entry.getFileType());
    look.listTitle = titleWithVolume(title, splitName);
    look.gridTitle = look.listTitle;
  }
  return look;
}

// The first number that isn't empty wins, in the order series, serial, book; with none the path is
// empty.
std::u16string detailPagePath(const BookDTO& entry) {
  if (!entry.getSeriesNum().empty())
    return u"/mRoute.asp?site=vantiro&page_type=detail&os=pc&login=N&series_num=" + entry.getSeriesNum();
  if (!entry.getSerialNum().empty())
    return u"/mRoute.asp?site=talemoor&page_type=detail&os=pc&login=N&serial_num=" + entry.getSerialNum();
  if (!entry.getBookNum().empty())
    return u"/mRoute.asp?site=vantiro&page_type=detail&os=pc&login=N&book_num=" + entry.getBookNum();
  return {};
}

// Rounds before clamping: 99.6 gives 100, 130 gives 100, and text that doesn't parse gives 0.
int readPercent(std::u16string_view readProgress) {
  const std::optional<double> value = parseProgressText(readProgress);
  return value ? std::clamp(static_cast<int>(std::lround(*value)), 0, 100) : 0;
}

}  // namespace lumeno::shelfapp
