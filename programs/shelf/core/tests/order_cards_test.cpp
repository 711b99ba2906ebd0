// The order list's card texts, category item values and paging row.
#include "shelfapp/order_cards.h"

#include <gtest/gtest.h>

#include "shelf/shelf_time.h"

namespace lumeno::shelfapp {
namespace {

// These tests check the texts of the order list's cards, the item value that stands for a category
// in a request, and the paging row. The helper builds an order with a fixed title, so a case
// varies only the parts that decide which prefix and suffix appear. The later tests call the
// functions directly with literal dates, categories and page numbers, and share no state.
FW::RefPtr<OrderDTO> row(int32_t kind, std::u16string serialCount, std::u16string splitName, std::u16string fileList,
                         std::u16string fileCount) {
  auto order = OrderDTO::create();
  order->setKind(kind);
  order->setTitle(u"바람의 노래");
  order->setSerialCount(std::move(serialCount));
  order->setSplitName(std::move(splitName));
  order->setFileListUrl(std::move(fileList));
  order->setFileCount(std::move(fileCount));
  return order;
}

TEST(OrderCards, TitleTextFollowsSerialCountSplitNameAndFileCount) {
  struct Case {
    FW::RefPtr<OrderDTO> row;
    std::u16string expected;
  };
  // The file count suffix needs both a list address and a count: the last case has the count 7 but
  // no address, so it stays off. A serial takes 편 as its unit and a series 권.
  const Case cases[] = {
      {row(OrderDTO::kSerialEntry, u"12", u"제12화 폭풍", u"list", u"30"), u"12화 | 바람의 노래-제12화 폭풍(총 30편)"},
      {row(OrderDTO::kSerialEntry, u"12", u"", u"", u""), u"바람의 노래"},  // no split name: no prefix
      {row(OrderDTO::kSeriesEntry, u"", u"", u"list", u"5"), u"바람의 노래(총 5권)"},
      {row(OrderDTO::kBook, u"", u"", u"list", u""), u"바람의 노래"},  // no count: no suffix
      {row(OrderDTO::kBook, u"", u"1권", u"", u"7"), u"바람의 노래-1권"},  // the volume names its book
  };
  for (const Case& test : cases) EXPECT_EQ(orderTitleText(*test.row), test.expected);
}

TEST(OrderCards, DateLinePrefersExpiryAndMarksGifts) {
  auto order = OrderDTO::create();
  EXPECT_EQ(orderDateText(*order), u"");
  // The count starts at 2, and a date and the true flag add one line each: 2 with neither, 3 with
  // the flag alone, 4 with both.
  EXPECT_EQ(orderCardLineCount(*order, false), 2);
  EXPECT_EQ(orderCardLineCount(*order, true), 3);
  const int64_t ordered = shelf::parseTime64(u"2026-11-01 10:00:00");
  const int64_t expires = shelf::parseTime64(u"2036-11-01 10:00:00");
  order->setOrderTime(ordered);
  EXPECT_EQ(orderDateText(*order), u"구매일자 : 2026-11-01 10:00:00");
  // The order time is still set here, so the next check shows the expiry taking its place rather
  // than joining it.
  order->setExpireTime(expires);
  order->setGiftYn(u"y");
  EXPECT_EQ(orderDateText(*order), u"[선물]이용 만료시간 : 2036-11-01 10:00:00");
  EXPECT_EQ(orderCardLineCount(*order, true), 4);
}

TEST(OrderCards, CategoriesMapToTheStoresItemValuesPerRequest) {
  // The same category can have a different value per request: category 0 is 소장 for List and All
  // but 구매 for Checked.
  EXPECT_EQ(categoryItem(0, ItemUse::List), u"소장");
  EXPECT_EQ(categoryItem(0, ItemUse::Checked), u"구매");
  EXPECT_EQ(categoryItem(0, ItemUse::All), u"소장");
  EXPECT_EQ(categoryItem(2, ItemUse::List), u"");
  EXPECT_EQ(categoryItem(2, ItemUse::Checked), u"대여");
  EXPECT_EQ(categoryItem(3, ItemUse::All), u"연재");
  EXPECT_EQ(categoryItemByName(u"10년 소장"), u"10년 소장");
  EXPECT_EQ(categoryItemByName(u"웹소설"), u"연재");
  EXPECT_EQ(categoryItem(4, ItemUse::List), u"");
}

TEST(OrderCards, PagingRowShowsTheGroupOfTenAroundTheCurrentPage) {
  struct Case {
    int current, pages;
    PageRow expected;
  };
  // Groups hold ten pages and the first number is the page before the group: page 12 gives 10,
  // with the end at 20 or at the page count if that is smaller. Page 10 still belongs to the first
  // group.
  const Case cases[] = {
      {1, 0, {}},                    // nothing: no buttons
      {1, 3, {0, 3, false, false}},  // 120 items: 1-3 alone
      {12, 25, {10, 20, true, true}},
      {23, 25, {20, 25, true, false}},
      {10, 10, {0, 10, false, false}},
      {11, 11, {10, 11, true, false}},
  };
  for (const Case& test : cases) EXPECT_EQ(pageRowFor(test.current, test.pages), test.expected) << test.current;
  // Going back lands on the last page of the group before, going on lands on the first page of the
  // group after.
  EXPECT_EQ(previousGroupPage(12), 10);
  EXPECT_EQ(nextGroupPage(12), 21);
  EXPECT_EQ(nextGroupPage(1), 11);
  // These counts fit 50 items to a page: 120 items need a third, partly filled page, while 100
  // fill two exactly.
  EXPECT_EQ(pageCountFor(120), 3);
  EXPECT_EQ(pageCountFor(100), 2);
  EXPECT_EQ(pageCountFor(0), 0);
}

}  // namespace
}  // namespace lumeno::shelfapp
