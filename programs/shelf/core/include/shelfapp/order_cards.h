// What the order list shows of a purchase row and of its paging, without
// a window: the category names and the store's item value each request
// takes for them, a card's title line, date line and file-type label, how
// many text lines a card needs, and which page numbers the paging row
// offers.  The order list's controls draw from these; the tests check them
// with fixed widths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/order_record.h"

namespace lumeno::shelfapp {

inline constexpr int kOrderPageSize = 50;
inline constexpr int kCategoryCount = 4;

// The category names of the tab list, index 0 to 3.
std::u16string_view categoryName(int index);

// The request a category's item value is for: the view's own page, count
// and file-list requests, the download of ticked rows, or the download of
// the whole category.  The store names its categories differently for each.
enum class ItemUse { List, Checked, All };
std::u16string_view categoryItem(int index, ItemUse use);
// The list requests' item value from the category's text (the view's own
// requests go by the tab's text); empty for an unknown text.
std::u16string_view categoryItemByName(std::u16string_view name);

// The card's title: "<serialcount>화 | <title>-<split_name>" when both are
// there (the prefix only with a serialcount), else the title; then "(총 N편)" for a serial or "(총 N권)" for any other
// row that lists files.
std::u16string orderTitleText(const OrderDTO& row);
// "[선물]" for a gift, then the expiry ("이용 만료시간 : ...") or else the
// order time ("구매일자 : ..."); empty when the row has neither.
std::u16string orderDateText(const OrderDTO& row);
// The card's number of text lines: 2, one more when the title does not fit
// on one line, one more when there is a date line.
int orderCardLineCount(const OrderDTO& row, bool titleTooWide);

// The paging row for `currentPage` (from 1) of `pageCount` pages: the page
// numbers first+1 .. last on the buttons, and whether "이전" and "다음"
// show; where each of those two goes.
struct PageRow {
  int first = 0;
  int last = 0;
  bool previous = false;
  bool next = false;
  bool operator==(const PageRow&) const = default;
};
PageRow pageRowFor(int currentPage, int pageCount);
inline int previousGroupPage(int currentPage) { return (currentPage - 11) / 10 * 10 + 10; }
inline int nextGroupPage(int currentPage) { return (currentPage + 9) / 10 * 10 + 1; }
inline int pageCountFor(int itemCount) { return itemCount <= 0 ? 0 : (itemCount + kOrderPageSize - 1) / kOrderPageSize; }

}  // namespace lumeno::shelfapp
