// The product list's lines: shown titles, download keys and the sort order.
#include <gtest/gtest.h>

#include <algorithm>

#include "fetchery/product_entry.h"
#include "platform/text.h"

namespace lumeno::fetchery {
namespace {

// The array reference lets the compiler deduce `width` from the field, so a caller can't pass a
// wrong size. Zero-filling first and copying at most `width - 1` units leaves a terminator; longer
// text is cut without an error.
template <size_t width>
void setField(char16_t (&field)[width], std::u16string_view text) {
  std::fill(std::begin(field), std::end(field), u'\0');
  text.substr(0, width - 1).copy(field, width - 1);
}

// Builds a zeroed record and sets just the fields these tests need. A `serialCount` of 0 stands
// for no episode number, so no "N화" part shows: "제목", "부제", "회차" give "제목-부제-회차" with 0, and
// "제목-부제-3화-회차" with 3.
DruskProductRecord record(std::u16string_view title, std::u16string_view subtitle, std::u16string_view name,
                          int32_t serialCount, std::u16string_view fileType = u"0") {
  DruskProductRecord r{};
  setField(r.title, title);
  setField(r.subtitle, subtitle);
  setField(r.name, name);
  setField(r.fileType, fileType);
  r.serialCount = serialCount;
  return r;
}

TEST(ProductEntry, ShownTitlesJoinSubtitleAndEpisode) {
  const struct {
    DruskProductRecord record;
    std::u16string shown;
  } cases[] = {
      {record(u"제목", u"", u"", 0), u"제목"},
      {record(u"제목", u"부제", u"", 0), u"제목-부제"},
      {record(u"제목", u"부제", u"회차", 3), u"제목-부제-3화-회차"},
      {record(u"제목", u"부제", u"회차", 0), u"제목-부제-회차"},
      {record(u"제목", u"", u"회차", 12), u"제목-12화-회차"},
  };
  for (const auto& c : cases) EXPECT_EQ(displayTitle(c.record), c.shown) << utf16ToUtf8(c.shown);
}

// Sorting by title twice reverses the titles but keeps episodes ascending.
TEST(ProductEntry, SortingByTitleKeepsEpisodesAscendingBothWays) {
  std::vector<ProductEntry> entries = {makeProductEntry(record(u"나", u"", u"2", 2)),
                                       makeProductEntry(record(u"가", u"", u"", 0)),
                                       makeProductEntry(record(u"나", u"", u"1", 1))};
  // Sorts `entries` itself, not a copy, so the second call starts from the order the first one
  // left, and the checks below depend on the order of calls.
  auto order = [&](bool ascending) {
    std::stable_sort(entries.begin(), entries.end(), [&](const ProductEntry& a, const ProductEntry& b) {
      return compareEntries(a, b, kColumnTitle, ascending) < 0;
    });
    std::vector<std::u16string> titles;
    for (const auto& entry : entries) titles.push_back(entry.title);
    return titles;
  };
  EXPECT_EQ(order(true), (std::vector<std::u16string>{u"가", u"나-1화-1", u"나-2화-2"}));
  EXPECT_EQ(order(false), (std::vector<std::u16string>{u"나-1화-1", u"나-2화-2", u"가"}));

  // "완료": lines without a local copy first; equal ones by title.
  entries[0].folder = u"/b";  // 나-1화-1
  // After the descending sort `entries[0]` is 나-1화-1, the one line given a folder. It goes last,
  // and the two lines without a folder tie and fall back to title order.
  std::stable_sort(entries.begin(), entries.end(), [](const ProductEntry& a, const ProductEntry& b) {
    return compareEntries(a, b, kColumnDone, true) < 0;
  });
  std::vector<std::u16string> titles;
  for (const auto& entry : entries) titles.push_back(entry.title);
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"가", u"나-2화-2", u"나-1화-1"}));
}

}  // namespace
}  // namespace lumeno::fetchery
