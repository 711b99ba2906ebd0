// Tables as grids, on layouts made with the fixed-advance renderers (17 px
// font: letters 8 px, spaces 4 px) on a page 300 px wide: cells side by
// side in their row, never narrower than their longest word while the
// columns fit, the table on the page, rows kept whole on a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "layout_test_support.h"
#include "platform/text.h"

namespace Qorin {
namespace {

constexpr int32_t kPageWidth = 300;

std::vector<CBlockBox*> cellsOf(CBlockBox& row) {
  std::vector<CBlockBox*> cells;
  for (IBox* child = row.firstChild; child; child = child->nextSibling)
    if (child->kind == kBlockBox) cells.push_back(static_cast<CBlockBox*>(child));
  return cells;
}

std::set<std::u16string> wordsOf(std::u16string_view text) {
  std::set<std::u16string> words;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(u' ', start), text.size());
    if (end > start) words.emplace(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

struct TableCase {
  const char* name;
  const char* css;
  // Whether every column fits its longest word on the page.
  bool wordsFit;
};

// Three rows of three cells, as a word processor writes them.
constexpr const char* kTable =
    "<p>Before.</p><table class=\"t\">"
    "<tr><td class=\"a\"><p>Item</p></td><td class=\"b\"><p>Description of the thing</p></td>"
    "<td class=\"c\"><p>Notes</p></td></tr>"
    "<tr><td class=\"a\"><p>Kettle</p></td><td class=\"b\"><p>Boils water for tea and for the washing up</p></td>"
    "<td class=\"c\"><p>Keep it descaled</p></td></tr>"
    "<tr><td class=\"a\"><p>Lantern</p></td><td class=\"b\"><p>Lights the path to the barn</p></td>"
    "<td class=\"c\"><p>Paraffin only</p></td></tr>"
    "</table><p>After.</p>";

constexpr const char* kTableWords =
    "Before. Item Description of the thing Notes Kettle Boils water for tea and for the washing up Keep it descaled "
    "Lantern Lights the path to the barn Paraffin only After.";

class TableGrids : public testing::TestWithParam<TableCase> {};

TEST_P(TableGrids, CellsStandSideBySideOnThePageAndKeepTheirWords) {
  LayoutFixture fixture(kPageWidth, 2000);
  LaidOutDocument laidOut = fixture.layOutBody(kTable, GetParam().css);
  PageLayout& layout = *laidOut.layout;
  EXPECT_EQ(layoutProblems(*laidOut.document, layout, fixture.package.dictionary()), std::vector<std::string>{});
  const std::vector<CBlockBox*> rows = blocksNamed(layout, u"tr");
  ASSERT_EQ(rows.size(), 3u);
  int32_t rowBottom = 0;
  for (CBlockBox* row : rows) {
    const std::vector<CBlockBox*> cells = cellsOf(*row);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_GE(row->y, rowBottom) << "rows stand one below the other";
    rowBottom = row->y + row->outerHeight();
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i]->y, cells[0]->y) << "cell " << i;
      EXPECT_EQ(cells[i]->outerHeight(), cells[0]->outerHeight()) << "cell " << i << " reaches the row's bottom";
      if (i > 0) {
        EXPECT_GE(cells[i]->x, cells[i - 1]->x + cells[i - 1]->outerWidth()) << "cell " << i;
      }
    }
    EXPECT_GE(cells.front()->x, 0);
    EXPECT_LE(cells.back()->x + cells.back()->outerWidth(), kPageWidth);
  }
  if (!GetParam().wordsFit) return;
  // No word is broken: every line shows whole words of the text.
  const std::set<std::u16string> words = wordsOf(lumeno::utf8ToUtf16(kTableWords));
  for (const std::u16string& line : lineTexts(layout))
    for (const std::u16string& word : wordsOf(line)) EXPECT_TRUE(words.count(word)) << lumeno::utf16ToUtf8(line);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, TableGrids,
    testing::Values(
        // Lengths in inches read as pixels: a table and cells far narrower than their words.
        TableCase{"set_in_inches",
                  "table.t { width: 10.3in } td.a { width: 1.5in; border: 1px solid #000 } "
                  "td.b { width: 4.2in; border: 1px solid #000 } td.c { width: 4.6in; border: 1px solid #000 }",
                  true},
        TableCase{"no_widths", "", true}, TableCase{"past_the_column", "td { width: 200px; padding: 2px }", true},
        TableCase{"table_wider_than_the_page", "table.t { width: 900px }", true},
        // Longest words wider together than the page: the columns shrink past them and the words wrap.
        TableCase{"words_past_the_page",
                  "td.a { padding-right: 60px } td.b { padding-right: 60px } td.c { padding-right: 60px }", false}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(TableGrids, ColumnsShareTheRoomByTheirContent) {
  LayoutFixture fixture(kPageWidth, 2000);
  LaidOutDocument laidOut =
      fixture.layOutBody("<table><tr><td>ab</td><td>a much longer cell of several words</td></tr></table>");
  const std::vector<CBlockBox*> cells = cellsOf(*blocksNamed(*laidOut.layout, u"tr").at(0));
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_GE(cells[0]->contentWidth, 16);  // "ab"
  EXPECT_LT(cells[0]->contentWidth, cells[1]->contentWidth);
  EXPECT_EQ(lineTexts(*laidOut.layout).front(), u"ab");
}

// A cell's text, also in a block with side margins, borders or padding (a
// list's indent, a quotation), is not wrapped while the table fits the
// page: its column takes the room of the text and of the edges beside it.
TEST(TableGrids, ColumnsTakeTheEdgesOfTheBlocksInsideTheirCells) {
  struct Case {
    const char* name;
    const char* cell;
    const char* css;
  };
  const Case cases[] = {
      {"none", "Short line here", ""},
      {"margin", "<div class=\"m\">Short line here</div>", ".m { margin-left: 40px }"},
      {"quotation", "<blockquote>Short line here</blockquote>", "blockquote { margin: 0 40px }"},
      {"list", "<ul><li>Short line here</li></ul>", "ul { padding-left: 40px; margin: 0 }"},
      {"border_and_padding", "<p class=\"b\">Short line here</p>", ".b { border: 3px solid #000; padding: 0 20px }"},
      {"nested", "<div class=\"o\"><div class=\"i\">Short line here</div></div>",
       ".o { padding-left: 20px } .i { margin-right: 30px }"},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(kPageWidth, 2000);
    LaidOutDocument laidOut =
        fixture.layOutBody(std::string("<table><tr><td>") + c.cell + "</td><td>Note</td></tr></table>", c.css);
    const std::vector<std::u16string> lines = lineTexts(*laidOut.layout);
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Short line here"), lines.end()) << c.name;
  }
}

TEST(TableGrids, ARowThatDoesNotFitStartsTheNextPageWhole) {
  std::string rows;
  for (int i = 0; i < 30; ++i) rows += "<tr><td>left cell words</td><td>right cell of more words here</td></tr>";
  LayoutFixture fixture(kPageWidth, 240);
  LaidOutDocument laidOut = fixture.layOutBody("<table>" + rows + "</table>");
  PageLayout& layout = *laidOut.layout;
  EXPECT_EQ(layoutProblems(*laidOut.document, layout, fixture.package.dictionary()), std::vector<std::string>{});
  ASSERT_GT(layout.pageCount(), 2);
  for (CBlockBox* row : blocksNamed(layout, u"tr"))
    for (const auto& page : layout.pages)
      EXPECT_FALSE(page->top > row->y && page->top < row->y + row->outerHeight())
          << "page " << page->pageIndex << " starts inside the row at " << row->y;
}

TEST(TableGrids, CellsSpanningColumnsTakeTheirWidth) {
  LayoutFixture fixture(kPageWidth, 2000);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<table><tr><td colspan=\"2\">a heading over both</td></tr><tr><td>one</td><td>two</td></tr></table>");
  const std::vector<CBlockBox*> rows = blocksNamed(*laidOut.layout, u"tr");
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<CBlockBox*> wide = cellsOf(*rows[0]), narrow = cellsOf(*rows[1]);
  ASSERT_EQ(wide.size(), 1u);
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_EQ(wide[0]->x, narrow[0]->x);
  EXPECT_EQ(wide[0]->x + wide[0]->outerWidth(), narrow[1]->x + narrow[1]->outerWidth());
}

}  // namespace
}  // namespace Qorin
