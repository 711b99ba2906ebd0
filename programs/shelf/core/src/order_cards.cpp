// The order list's texts and paging; see order_cards.h.
#include "shelfapp/order_cards.h"

#include <algorithm>
#include <array>

#include "platform/text.h"
#include "shelfapp/book_title.h"
#include "shelf/shelf_time.h"

namespace lumeno::shelfapp {

namespace {

// The item texts one category sends, by use. They can differ within a row: the first asks for 소장
// in a list but 구매 for checked rows. The views point at string literals, so they stay valid for
// callers.
struct Category {
  std::u16string_view name;
  std::u16string_view list;
  std::u16string_view checked;
  std::u16string_view all;
};

// A row's position is the index categoryName and categoryItem take, so moving a row renumbers the
// categories.
constexpr std::array<Category, kCategoryCount> kCategories = {{
    {u"구매", u"소장", u"구매", u"소장"},
    {u"10년 소장", u"10년 소장", u"10년 소장", u"10년 소장"},
    {u"대여", u"", u"대여", u"대여"},
    {u"웹소설", u"연재", u"연재", u"연재"},
}};

}  // namespace

std::u16string_view categoryName(int index) {
  return index >= 0 && index < kCategoryCount ? kCategories[size_t(index)].name : std::u16string_view();
}

std::u16string_view categoryItem(int index, ItemUse use) {
  if (index < 0 || index >= kCategoryCount) return {};
  const Category& category = kCategories[size_t(index)];
  switch (use) {
    case ItemUse::List:
      return category.list;
    case ItemUse::Checked:
      return category.checked;
    case ItemUse::All:
      return category.all;
  }
  return {};
}

// An empty result is ambiguous: an unknown name gives it, and so does 대여, whose list item is
// empty.
std::u16string_view categoryItemByName(std::u16string_view name) {
  for (const Category& category : kCategories) {
    if (category.name == name) return category.list;
  }
  return {};
}

std::u16string orderTitleText(const OrderDTO& row) {
  std::u16string text;
  if (!row.getSerialCount().empty()) text = row.getSerialCount() + u"화 | ";
  // Without a volume name the episode number means nothing: the title alone.
  if (!row.getSplitName().empty()) {
    text += titleWithVolume(row.getTitle(), row.getSplitName());
  } else {
    // Assigned, not appended, so the episode count put in above is dropped.
    text = row.getTitle();
  }
  if (!row.getFileListUrl().empty() && !row.getFileCount().empty())
    text += u"(총 " + row.getFileCount() + (row.getKind() == OrderDTO::kSerialEntry ? u"편)" : u"권)");
  return text;
}

std::u16string orderDateText(const OrderDTO& row) {
  std::u16string text = row.isGift() ? u"[선물]" : u"";
  // An expiry time wins over the order date; with neither, a gift shows its mark alone.
  if (row.getExpireTime() > 0) {
    text += u"이용 만료시간 : " + shelf::formatLocalTime(row.getExpireTime());
  } else if (row.getOrderTime() > 0) {
    text += u"구매일자 : " + shelf::formatLocalTime(row.getOrderTime());
  }
  return text;
}

int orderCardLineCount(const OrderDTO& row, bool titleTooWide) {
  int lines = 2;
  if (titleTooWide) ++lines;
  if (row.getExpireTime() != 0 || row.getOrderTime() != 0) ++lines;
  return lines;
}

PageRow pageRowFor(int currentPage, int pageCount) {
  if (pageCount <= 0 || currentPage <= 0) return {};
  PageRow row;
  // Pages show in tens, numbered first + 1 to last. Page 11 of 23 gives first 10 and last 20 with
  // both neighbours; page 21 gives 20 and 23, with no next. Page 10 still belongs to the first
  // ten, hence the minus one.
  row.first = (currentPage - 1) / 10 * 10;
  row.last = std::min((currentPage + 9) / 10 * 10, pageCount);
  row.previous = row.first > 9;
  row.next = row.last < pageCount;
  return row;
}

}  // namespace lumeno::shelfapp
