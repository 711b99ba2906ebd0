// The conversions a product row's texts go through: order times, counts
// and the product built from a row.
#include <gtest/gtest.h>

#include "catalogue_records.h"

namespace lumeno::drusk {
namespace {

// A run of T separates two parts and becomes one space, however long it is, so TT gives a single
// blank. At either end there is nothing to separate and the run disappears, which leaves TTT
// empty. A lower-case t is ordinary text.
TEST(OrderTime, SplitsAtEveryRunOfUpperCaseT) {
  const struct {
    std::u16string_view input;
    std::u16string_view expected;
  } cases[] = {
      {u"2026-11-01T10:00:00", u"2026-11-01 10:00:00"},
      {u"2026-11-01TT10:00", u"2026-11-01 10:00"},
      {u"T2026-11-01T", u"2026-11-01"},
      {u"2026-11-01t10:00", u"2026-11-01t10:00"},
      {u"2026-11-01 10:00", u"2026-11-01 10:00"},
      {u"TTT", u""},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(orderTimeForDisplay(c.input), c.expected);
}

// A text that does not start with a digit after its blanks gives 0, and a minus sign counts as
// such a character, so -3 is 0. Numbers too large for the type stop at 2147483647 instead of
// wrapping round.
TEST(LeadingNumber, ReadsDigitsAfterBlanksUpToTheFirstOtherCharacter) {
  const struct {
    std::u16string_view input;
    int32_t expected;
  } cases[] = {
      {u"12화", 12}, {u"  7", 7}, {u"", 0}, {u"화12", 0}, {u"-3", 0}, {u"3 4", 3}, {u"99999999999", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.input), c.expected);
}

TEST(Product, TakesTheSerialNumberWhenThereIsNoBookNumberAndTrimsEveryText) {
  const CProduct serial = CProduct::fromRow({.bookNum = u"", .splitNum = u" 002 ", .fileType = u"9",
                                             .serialNum = u" se0001 ", .serialCount = u"3화", .title = u" 연재 ",
                                             .subtitle = u" 부제 ", .name = u" 둘째 화 ", .author = u" 작가 ",
                                             .publisher = u" 출판 ", .orderTime = u" 2026-11-01T10:00:00 "});
  EXPECT_EQ(serial.bookNumber, u"se0001");
  // The key joins the trimmed texts se0001, 002 and 9; a blank left in any part would end up
  // inside the key.
  EXPECT_EQ(serial.downloadKey, u"se00010029");
  EXPECT_EQ(serial.title, u"연재");
  EXPECT_EQ(serial.subtitle, u"부제");
  EXPECT_EQ(serial.name, u"둘째 화");
  EXPECT_EQ(serial.author, u"작가");
  EXPECT_EQ(serial.publisher, u"출판");
  EXPECT_EQ(serial.orderTime, u"2026-11-01 10:00:00");
  EXPECT_EQ(serial.serialCount, 3);

  // Fields not set here stay empty, among them the serial count, which then reads as 0.
  ProductRow bookRow{};
  bookRow.bookNum = u"100000001";
  bookRow.splitNum = u"01";
  bookRow.fileType = u"0";
  // Both numbers are present, and the book number must win: the key is 100000001, 01 and 0 joined,
  // without se9.
  bookRow.serialNum = u"se9";
  bookRow.title = u"책";
  const CProduct book = CProduct::fromRow(bookRow);
  EXPECT_EQ(book.downloadKey, u"100000001010");
  EXPECT_EQ(book.serialCount, 0);
}

}  // namespace
}  // namespace lumeno::drusk
