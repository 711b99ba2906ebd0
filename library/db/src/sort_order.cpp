// The sort-order tables; see sort_order.h.
//
// Rows 8 and 14 order by the expiry column, which the book, serial and
// series tables call expire_time.
#include "db/sort_order.h"

#include <vector>

namespace {

// Built on first call and kept until the program exits, so the spans and references handed out
// below stay valid.
const std::vector<SortOption>& options() {
  // A row's position must equal its number: storedSortText saves the number, and
  // sortOptionFromStoredText uses it as a position. In rows 8 and 14 the impossible date
  // 9999-12-32 sorts, as text, after real ones.
  static const std::vector<SortOption> table = {
      {u"id", u"구매순", 0},
      {u"download_time", u"다운로드순", 1},
      {u"last_read_time", u"읽은날짜순", 2},
      {u"title COLLATE strcmp", u"제목순", 3},
      {u"author COLLATE strcmp", u"저자순", 4},
      {u"publisher COLLATE strcmp", u"출판사순", 5},
      {u"serialcount", u"오름차순", 6},
      {u"serialcount", u"내림차순", 7},
      {u"case service_type when 6 then expire_time when 7 then expire_time else '9999-12-32 23:59:59' end",
       u"대여/정액순", 8},
      {u"series_count", u"오름차순", 9},
      {u"series_count", u"내림차순", 10},
      {u"file_type", u"epub순", 11},
      {u"case file_type when 'A' then 'E' else file_type end", u"pdf순", 12},
      {u"case file_type when 'A' then 'E' when 'B' then 'F' when 'C' then 'G' else file_type end", u"audio순", 13},
      {u"case service_type when 10 then expire_time else '9999-12-32 23:59:59' end", u"10년소장순", 14},
  };
  return table;
}

}  // namespace

std::span<const SortOption> sortOptionTable() { return options(); }

std::span<const SortDirection> sortDirectionTable() {
  static const std::vector<SortDirection> table = {{u"asc", 1}, {u"desc", 2}};
  return table;
}

// The first match wins, so "serialcount" gives row 6, never 7, and "series_count" row 9, never 10.
const SortOption& findSortOption(std::u16string_view expression) {
  for (const auto& option : options())
    if (option.getExpression() == expression) return option;
  return options()[kDefaultSortIndex];
}

const SortOption& sortOptionFromStoredText(std::u16string_view text) {
  // Two digits at most keep the sum below 100: "12" gives 1, then 1 * 10 + 2 = 12. "15" is past
  // the last row and falls through to the default.
  if (!text.empty() && text.size() <= 2 && text.find_first_not_of(u"0123456789") == std::u16string_view::npos) {
    size_t index = 0;
    for (char16_t digit : text) index = index * 10 + size_t(digit - u'0');
    if (index < options().size()) return options()[index];
  }
  // A label shared by two rows finds the earlier: "오름차순" gives 6, not 9.
  for (const auto& option : options())
    if (option.getLabel() == text) return option;
  return findSortOption(text);
}

std::u16string storedSortText(const SortOption& option) {
  std::string digits = std::to_string(option.getIndex());
  return std::u16string(digits.begin(), digits.end());
}
