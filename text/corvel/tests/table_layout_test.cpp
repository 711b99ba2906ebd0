// Tables as grids, on layouts made with the fixed-advance renderers (17 px
// font: letters 8 px, spaces 4 px) on a page 300 px wide: cells side by
// side in their row, never narrower than their longest word while the
// columns fit, the table always on the page, rows kept whole on a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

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

// The letters of a text or markup in order, without its blanks and tags.
std::u16string lettersOf(std::u16string_view text) {
  std::u16string letters;
  bool inTag = false;
  for (const char16_t unit : text) {
    if (unit == u'<' || unit == u'>')
      inTag = unit == u'<';
    else if (!inTag && unit != u' ')
      letters += unit;
  }
  return letters;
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
  // Whether the columns' longest words fit the page, so none is broken.
  bool wordsWhole;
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
  // Every letter is shown, in order; while the words fit, every line shows
  // whole words of the text.
  std::u16string shown;
  for (const std::u16string& line : lineTexts(layout)) shown += line;
  EXPECT_EQ(lettersOf(shown), lettersOf(lumeno::utf8ToUtf16(kTableWords)));
  if (!GetParam().wordsWhole) return;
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
        // Longest words and padding wider together than the page: the
        // padding yields to the words.
        TableCase{"words_and_padding_past_the_page",
                  "td.a { padding-right: 60px } td.b { padding-right: 60px } td.c { padding-right: 60px }", true},
        // Longest words alone wider together than the page: the widest
        // break inside their cells, and the table stays on the page.
        TableCase{"words_past_the_page", "td { font-size: 40px }", false}),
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

// The column of the reader's two-page view, and the cells of a book whose
// style sheet pads them: `table { border-collapse: collapse } th, td {
// padding: .5em }`.  Words with that padding wider together than the
// column keep the words whole and the padding yields.
constexpr int32_t kSpreadColumn = 340;
constexpr const char* kPaddedCells = "table { border-collapse: collapse } th, td { padding: .5em } ";

std::string yearsTable() {
  std::string heads, values;
  for (int year = 1900; year < 1912; ++year) {
    heads += "<th>" + std::to_string(year) + "</th>";
    values += "<td>" + std::to_string(year * 7 % 1000) + ".5</td>";
  }
  return "<table><tr>" + heads + "</tr><tr>" + values + "</tr></table>";
}

struct LongWordsCase {
  const char* name;
  std::string body;
  std::string css;
  // Whether the columns' longest words fit the column, so none is broken.
  bool fits;
};

void PrintTo(const LongWordsCase& c, std::ostream* out) { *out << c.name; }

class TablesOfLongWords : public testing::TestWithParam<LongWordsCase> {};

// Each column's cells stand one above the other within the column, and
// while the words fit every line of every cell shows whole words and a
// cell is at least as wide as its longest word, the cells' padding
// yielding to them; a table whose words need more than the column breaks
// its widest inside their cells, every letter shown in order.
TEST_P(TablesOfLongWords, KeepEveryWordWholeInItsColumn) {
  const LongWordsCase& c = GetParam();
  LayoutFixture fixture(kSpreadColumn, 4000);
  LaidOutDocument laidOut = fixture.layOutBody(c.body, c.css);
  PageLayout& layout = *laidOut.layout;
  EXPECT_EQ(layoutProblems(*laidOut.document, layout, fixture.package.dictionary()), std::vector<std::string>{});
  std::set<std::u16string> words;
  for (IBox* box : boxesOfKind(layout, kAnonymousBox)) {
    if (const CMarothText* run = static_cast<CAnonymousBox*>(box)->text()) {
      for (const std::u16string& word : wordsOf(run->visibleText())) words.insert(word);
    }
  }
  // The source's words, as the markup writes them (runs may split a word).
  std::u16string source = lumeno::utf8ToUtf16(c.body);
  for (char16_t& unit : source)
    if (unit == u'<' || unit == u'>') unit = u' ';
  const std::set<std::u16string> written = wordsOf(source);
  std::u16string shown;
  for (const std::u16string& line : lineTexts(layout)) {
    shown += line;
    if (!c.fits) continue;
    for (const std::u16string& word : wordsOf(line))
      EXPECT_TRUE(written.count(word)) << "\"" << lumeno::utf16ToUtf8(word) << "\" of line \""
                                       << lumeno::utf16ToUtf8(line) << "\" is not a word of the table";
  }
  EXPECT_EQ(lettersOf(shown), lettersOf(lumeno::utf8ToUtf16(c.body)));
  int32_t right = 0;
  std::map<const IBox*, std::vector<int32_t>> columnLefts;  // of the first row of each table
  for (CBlockBox* row : blocksNamed(layout, u"tr")) {
    const std::vector<CBlockBox*> cells = cellsOf(*row);
    for (size_t i = 0; i < cells.size(); ++i) {
      CBlockBox& cell = *cells[i];
      right = std::max(right, cell.x + cell.outerWidth());
      if (i > 0) EXPECT_GE(cell.x, cells[i - 1]->x + cells[i - 1]->outerWidth()) << "cell " << i;
      // Letters are 8 px: the longest word of the cell's lines fits its content.
      for (IBox* line = cell.firstChild; c.fits && line; line = line->nextSibling) {
        if (line->kind != kLineBox) continue;
        for (IBox* run = line->firstChild; run; run = run->nextSibling)
          if (run->kind == kAnonymousBox && static_cast<CAnonymousBox*>(run)->text())
            for (const std::u16string& word : wordsOf(static_cast<CAnonymousBox*>(run)->text()->visibleText()))
              EXPECT_GE(cell.contentWidth, int32_t(word.size()) * 8) << lumeno::utf16ToUtf8(word);
      }
    }
    std::vector<int32_t>& lefts = columnLefts[row->parent];
    if (lefts.empty()) {
      for (CBlockBox* cell : cells) lefts.push_back(cell->x);
    } else {
      ASSERT_EQ(cells.size(), lefts.size());
      for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i]->x, lefts[i]) << "column " << i;
    }
  }
  EXPECT_LE(right, kSpreadColumn);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TablesOfLongWords,
    testing::Values(
        LongWordsCase{"padding_past_the_column",
                      "<table><tr><th>District</th><th>Amount:</th><th>Millions</th><th>Value</th></tr>"
                      "<tr><td>Unenumerated collieries</td><td>2,524.15</td><td>Million</td><td>34,500</td></tr>"
                      "</table>",
                      kPaddedCells, true},
        LongWordsCase{"padded_cells_of_the_full_width",
                      "<table><tr><th>Region</th><th>Percentage</th><th>Tons</th></tr>"
                      "<tr><td>Northumberland</td><td>12.5</td><td>Unenumerated</td></tr></table>",
                      std::string(kPaddedCells) + "table { width: 100% }", true},
        LongWordsCase{"padded_cells_within_the_column",
                      "<table><tr><th>Year</th><th>Amount:</th><th>Value</th></tr>"
                      "<tr><td>1913</td><td>2,524.15</td><td>Millions</td></tr></table>",
                      kPaddedCells, true},
        LongWordsCase{"twelve_columns_of_years", yearsTable(), kPaddedCells, false},
        LongWordsCase{"a_table_in_a_cell",
                      "<table><tr><td>Outer cell words</td><td><table><tr><td>Inner</td><td>nested cells</td></tr>"
                      "<tr><td>second</td><td>row here</td></tr></table></td></tr></table>",
                      std::string(kPaddedCells) + "td { border: 1px solid #000 }", true}),
    [](const testing::TestParamInfo<LongWordsCase>& info) { return std::string(info.param.name); });

// A table in a cell takes its own narrowest width there: its columns side by
// side, each as wide as its longest word.
TEST(TablesOfLongWords, ATableInACellKeepsItsColumnsSideBySide) {
  LayoutFixture fixture(kSpreadColumn, 2000);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<table><tr><td>Outer cell with a few more words to wrap</td><td><table class=\"inner\"><tr>"
      "<td>Inner</td><td>nested</td><td>cells</td></tr></table></td></tr></table>",
      kPaddedCells);
  std::vector<CBlockBox*> tables = blocksNamed(*laidOut.layout, u"table");
  ASSERT_EQ(tables.size(), 2u);
  const std::vector<CBlockBox*> inner = cellsOf(*blocksNamed(*laidOut.layout, u"tr").at(1));
  ASSERT_EQ(inner.size(), 3u);
  EXPECT_EQ(inner[0]->y, inner[2]->y) << "the inner cells stand in one row";
  EXPECT_GE(inner[0]->contentWidth, 5 * 8);  // "Inner"
  EXPECT_GE(inner[1]->contentWidth, 6 * 8);  // "nested"
  EXPECT_LE(inner[2]->x + inner[2]->outerWidth(), kSpreadColumn);
}

// Cells spanning rows keep their columns in the rows below them, which put
// their own cells in the columns after, as HTML's table model places them.
TEST(TableGrids, CellsSpanningRowsKeepTheirColumnsBelow) {
  struct Case {
    const char* name;
    const char* table;
    // For each cell named by its text, the cell whose column it stands in.
    std::vector<std::pair<std::u16string, std::u16string>> under;
  };
  const Case cases[] = {
      {"heading_of_two_rows",
       "<tr><th rowspan=\"2\">Year</th><th>Coal</th><th>Iron</th></tr><tr><th>tons</th><th>tonnes</th></tr>"
       "<tr><td>1913</td><td>287</td><td>10</td></tr><tr><td>1914</td><td>265</td><td>9</td></tr>",
       {{u"tons", u"Coal"}, {u"tonnes", u"Iron"}, {u"1913", u"Year"}, {u"287", u"Coal"}, {u"10", u"Iron"}}},
      {"middle_column",
       "<tr><td>a</td><td rowspan=\"3\">b</td><td>c</td></tr><tr><td>d</td><td>e</td></tr>"
       "<tr><td>f</td><td>g</td></tr><tr><td>h</td><td>i</td><td>j</td></tr>",
       {{u"d", u"a"}, {u"e", u"c"}, {u"g", u"c"}, {u"i", u"b"}, {u"j", u"c"}}},
      {"to_the_end_of_its_group",
       "<tbody><tr><td rowspan=\"0\">x</td><td>y</td></tr><tr><td>z</td></tr></tbody>"
       "<tbody><tr><td>p</td><td>q</td></tr></tbody>",
       {{u"z", u"y"}, {u"p", u"x"}, {u"q", u"y"}}},
      {"past_its_group",
       "<thead><tr><th rowspan=\"5\">Head</th><th>Other</th></tr></thead><tbody><tr><td>p</td><td>q</td></tr>"
       "</tbody>",
       {{u"p", u"Head"}, {u"q", u"Other"}}},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(kPageWidth, 2000);
    LaidOutDocument laidOut = fixture.layOutBody(std::string("<table>") + c.table + "</table>", kPaddedCells);
    PageLayout& layout = *laidOut.layout;
    EXPECT_EQ(layoutProblems(*laidOut.document, layout, fixture.package.dictionary()), std::vector<std::string>{})
        << c.name;
    std::map<std::u16string, CBlockBox*> cells;
    for (CBlockBox* row : blocksNamed(layout, u"tr")) {
      for (CBlockBox* cell : cellsOf(*row)) {
        std::u16string text;
        for (IBox* line = cell->firstChild; line; line = line->nextSibling)
          for (IBox* run = line->firstChild; run; run = run->nextSibling)
            if (run->kind == kAnonymousBox && static_cast<CAnonymousBox*>(run)->text())
              text += static_cast<CAnonymousBox*>(run)->text()->visibleText();
        cells[text] = cell;
      }
    }
    for (const auto& [cell, above] : c.under) {
      ASSERT_TRUE(cells.count(cell) && cells.count(above)) << c.name;
      EXPECT_EQ(cells[cell]->x, cells[above]->x)
          << c.name << ": " << lumeno::utf16ToUtf8(cell) << " under " << lumeno::utf16ToUtf8(above);
    }
  }
}

// A cell spanning two rows reaches the second row's bottom, and the first
// row stays as high as its own cells.
TEST(TableGrids, ACellSpanningRowsReachesTheBottomOfTheLast) {
  LayoutFixture fixture(kPageWidth, 2000);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<table><tr><th rowspan=\"2\">Year</th><th>Coal</th><th>Iron</th></tr><tr><th>tons</th><th>tons</th></tr>"
      "<tr><td>1913</td><td>287</td><td>10</td></tr></table>",
      std::string(kPaddedCells) + "th, td { border: 1px solid #000 }");
  const std::vector<CBlockBox*> rows = blocksNamed(*laidOut.layout, u"tr");
  ASSERT_EQ(rows.size(), 3u);
  CBlockBox& year = *cellsOf(*rows[0]).at(0);
  CBlockBox& coal = *cellsOf(*rows[0]).at(1);
  EXPECT_EQ(rows[0]->y + rows[0]->outerHeight(), coal.y + coal.outerHeight());
  EXPECT_EQ(rows[1]->y, rows[0]->y + rows[0]->outerHeight());
  EXPECT_EQ(year.y + year.outerHeight(), rows[1]->y + rows[1]->outerHeight());
  EXPECT_EQ(cellsOf(*rows[2]).at(0)->x, year.x);
}

}  // namespace
}  // namespace Qorin
