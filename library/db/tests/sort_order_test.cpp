#include <gtest/gtest.h>

#include "db/sort_order.h"

namespace {

TEST(SortOrder, FindByExpression) {
  struct Case {
    std::u16string text;
    int32_t index;
  } cases[] = {
      {u"serialcount", 6}, {u"series_count", 9}, {u"title COLLATE strcmp", 3}, {u"제목순", 1}, {u"", 1},
      {u"nonsense", 1},    {u"ID", 1},  // case-sensitive
  };
  for (const auto& c : cases) EXPECT_EQ(findSortOption(c.text).getIndex(), c.index);
}

TEST(SortOrder, StoredChoiceSurvivesARestart) {
  // Every row, including those that share a label or an expression, reads back as itself.
  for (const auto& option : sortOptionTable())
    EXPECT_EQ(sortOptionFromStoredText(storedSortText(option)).getIndex(), option.getIndex());
  // Older settings hold a label; an expression is accepted too.
  EXPECT_EQ(sortOptionFromStoredText(u"저자순").getIndex(), 4);
  EXPECT_EQ(sortOptionFromStoredText(u"file_type").getIndex(), 11);
  EXPECT_EQ(sortOptionFromStoredText(u"15").getIndex(), 1);
  EXPECT_EQ(sortOptionFromStoredText(u"-1").getIndex(), 1);
}

TEST(SortOrder, EqualityIsByRow) {
  const auto& table = sortOptionTable();
  SortOption copy(table[3]);
  EXPECT_TRUE(copy.equals(table[3]));
  EXPECT_EQ(table[6].getLabel(), table[9].getLabel());
  EXPECT_FALSE(table[6].equals(table[9]));
  ASSERT_EQ(sortDirectionTable().size(), 2u);
  EXPECT_EQ(sortDirectionTable()[1].text, u"desc");
  EXPECT_EQ(sortDirectionTable()[1].value, 2);
}

}  // namespace
