// A table row taller than a page, drawn page by page: each cell goes on in
// its own column on the pages after, so every line of every cell is shown
// on the page, once and in order, and the text after the table follows.  A
// table of any shape stands within the page's sides, every letter of it
// drawn there.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/table.xhtml";
constexpr int32_t kPageHeight = 240;

// `count` paragraphs "Word n." or, with `rest`, "Word n rest."
std::string cellOf(const std::string& word, int count, const std::string& rest = "") {
  std::string cell = "<td>";
  for (int i = 1; i <= count; ++i) cell += "<p>" + word + " " + std::to_string(i) + rest + ".</p>";
  return cell + "</td>";
}

std::string tallRow(int left, int right, const std::string& rest = "", bool twoRows = false) {
  const std::string second =
      twoRows ? "<tr>" + cellOf("Down", left, rest) + cellOf("Under", right, rest) + "</tr>" : std::string();
  return xhtml("<p>Before.</p><table><tr>" + cellOf("Left", left, rest) + cellOf("Right", right, rest) + "</tr>" +
                   second + "</table><p>After.</p>",
               "<style>body, p { margin: 0 } table { width: 100% }</style>");
}

// The texts of the lines a page shows, in the order it draws them.
std::vector<DrawnText> shownLines(RenderFixture& fixture, int32_t page) {
  std::vector<DrawnText> shown;
  for (const DrawnText& run : drawnTexts(fixture, kDoc, page))
    if (run.top >= 0 && run.top + run.size <= kPageHeight) shown.push_back(run);
  return shown;
}

// The sentences read aloud on a page: from its first object on, each
// following sentence the last one names, until one says the text goes on
// past the page.
std::vector<EpubSentence> sentencesOf(RenderFixture& fixture, int32_t page, std::vector<std::string>& texts) {
  std::vector<EpubSentence> read;
  EpubSentence sentence{};
  int32_t at = EpubRender_getObjectIndex(fixture.render, kDoc, page);
  while (read.size() < 1000 && EpubRender_getSentence(fixture.render, kDoc, page, at, 0, &sentence)) {
    read.push_back(sentence);
    texts.emplace_back(sentence.text, sentence.text + std::char_traits<char16_t>::length(sentence.text));
    if (sentence.continues || sentence.next <= at) break;
    at = sentence.next;
  }
  return read;
}

std::string withoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

struct TallRowCase {
  const char* name;
  int left, right;       // paragraphs in each cell
  bool twoRows = false;  // a second row of as many, "Down" and "Under"
};

void PrintTo(const TallRowCase& c, std::ostream* out) { *out << c.name; }

class TallTableRows : public ::testing::TestWithParam<TallRowCase> {};

// The paragraphs each word numbers, in the order the pages show them: lines
// drawn outside the page are not shown.
TEST_P(TallTableRows, ShowEveryLineOfEveryCellOnceInOrder) {
  const TallRowCase& c = GetParam();
  RenderFixture fixture(300, kPageHeight);
  ASSERT_TRUE(fixture.load(kDoc, tallRow(c.left, c.right)));
  static const std::regex kWord(R"((Left|Right) (\d+)\.|(Before|After)\.)");
  std::vector<int> left, right;
  std::vector<std::string> around;
  // The pages showing "Before." and each cell's first line: the row starts
  // where it stands, below the text before it.
  std::vector<int32_t> firstPages;
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  for (int32_t page = 0; page < pages; ++page) {
    std::string shown;
    for (const DrawnText& run : drawnTexts(fixture, kDoc, page))
      if (run.top >= 0 && run.top + run.size <= kPageHeight) shown += run.text + " ";
    for (std::sregex_iterator m(shown.begin(), shown.end(), kWord), end; m != end; ++m) {
      if ((*m)[3].matched) {
        around.push_back((*m)[3]);
        if (around.back() == "Before") firstPages.push_back(page);
      } else {
        ((*m)[1] == "Left" ? left : right).push_back(std::stoi((*m)[2]));
        if ((*m)[2] == "1") firstPages.push_back(page);
      }
    }
  }
  EXPECT_EQ(firstPages, std::vector<int32_t>(3, 0));
  std::vector<int> wantedLeft(size_t(c.left)), wantedRight(size_t(c.right));
  for (int i = 0; i < c.left; ++i) wantedLeft[size_t(i)] = i + 1;
  for (int i = 0; i < c.right; ++i) wantedRight[size_t(i)] = i + 1;
  EXPECT_EQ(left, wantedLeft);
  EXPECT_EQ(right, wantedRight);
  EXPECT_EQ(around, (std::vector<std::string>{"Before", "After"}));
}

INSTANTIATE_TEST_SUITE_P(Cells, TallTableRows,
                         ::testing::Values(TallRowCase{"long_left_cell", 200, 1},
                                           TallRowCase{"long_right_cell", 1, 200}, TallRowCase{"both_long", 200, 130},
                                           TallRowCase{"fits", 3, 4}),
                         [](const ::testing::TestParamInfo<TallRowCase>& info) {
                           return std::string(info.param.name);
                         });

// A line of a cell, "Left 100." or "Right 1.", in a row of so many paragraphs.
struct CellPosition {
  const char* name;
  int left, right;
  const char* word;
  int number;
};

void PrintTo(const CellPosition& c, std::ostream* out) { *out << c.name; }

std::string lineOf(const CellPosition& c) { return std::string(c.word) + " " + std::to_string(c.number) + "."; }

class TallRowPositions : public ::testing::TestWithParam<CellPosition> {};

// The page and object index of the last hit of a search for `line`.
struct Hit {
  int32_t page = -1, objectIndex = -1;
  int count = 0;
};

Hit searchFor(RenderFixture& fixture, const std::string& line) {
  Hit hit;
  auto found = [](void* data, const char16_t*, int32_t, int32_t page, int32_t objectIndex, const char16_t*) {
    if (page < 0) return true;
    auto& kept = *static_cast<Hit*>(data);
    kept = {page, objectIndex, kept.count + 1};
    return true;
  };
  const std::u16string searched(line.begin(), line.end());
  EpubRender_search(fixture.render, kDoc, nullptr, 0, searched.c_str(), found, &hit);
  return hit;
}

struct ScrapPart {
  int32_t part;
  RECT rect;
};

// A position anywhere in a row that goes on over pages (a bookmark, a note,
// a search hit, the reading place) finds the page that draws it, and on
// that page its point answers it and its highlight is painted over it.
TEST_P(TallRowPositions, FindThePageThatDrawsThem) {
  const CellPosition& c = GetParam();
  RenderFixture fixture(300, kPageHeight);
  ASSERT_TRUE(fixture.load(kDoc, tallRow(c.left, c.right)));
  const std::string line = lineOf(c);
  const Hit hit = searchFor(fixture, line);
  ASSERT_EQ(hit.count, 1);
  const int32_t page = EpubRender_getPageOfObject(fixture.render, kDoc, hit.objectIndex);
  EXPECT_EQ(hit.page, page);
  EXPECT_EQ(EpubRender_getPageOfObjectUTF8(fixture.render, kDoc,
                                           EpubRender_convertObjectIndexUTF8(fixture.render, kDoc, hit.objectIndex)),
            page);

  std::vector<DrawnText> drawn;
  for (const DrawnText& run : drawnTexts(fixture, kDoc, page))
    if (run.text == line && run.top >= 0 && run.top + run.size <= kPageHeight) drawn.push_back(run);
  ASSERT_EQ(drawn.size(), 1u) << line << " is not drawn on page " << page;

  const POINT point{drawn[0].left + 2, drawn[0].top + 2};
  EpubObjectInfo info{};
  ASSERT_TRUE(EpubRender_getObjectInfo(fixture.render, kDoc, page, &point, &info, 0));
  EXPECT_EQ(info.first, hit.objectIndex);

  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, hit.objectIndex, hit.objectIndex + int32_t(line.size()),
                      RGB(255, 255, 0), 0);
  std::vector<ScrapPart> parts;
  auto report = [](void* data, int32_t part, const RECT* rect, int32_t, int32_t) {
    static_cast<std::vector<ScrapPart>*>(data)->push_back({part, *rect});
  };
  auto dc = lumeno::DeviceContext::createRecording();
  ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, page, dc.get(), &fixture.page, report, &parts));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].part, EPUB_SCRAP_PART_ENDS);
  EXPECT_EQ(parts[0].rect.left, drawn[0].left);
  EXPECT_EQ(parts[0].rect.top, drawn[0].top);
}

// Reading aloud from a line of a row that goes on over pages starts on the
// page that draws it, where it is drawn; that page's first object (the
// place a bookmark keeps) is one it draws, and its sentences are the lines
// it shows, in the order it shows them.  No other page reads the line.
TEST_P(TallRowPositions, ReadAloudOnThePageThatDrawsThem) {
  const CellPosition& c = GetParam();
  RenderFixture fixture(300, kPageHeight);
  ASSERT_TRUE(fixture.load(kDoc, tallRow(c.left, c.right)));
  const std::string line = lineOf(c);
  const Hit hit = searchFor(fixture, line);
  ASSERT_EQ(hit.count, 1);
  const int32_t page = EpubRender_getPageOfObject(fixture.render, kDoc, hit.objectIndex);
  const std::vector<DrawnText> shown = shownLines(fixture, page);
  const auto drawn = std::find_if(shown.begin(), shown.end(), [&](const DrawnText& run) { return run.text == line; });
  ASSERT_NE(drawn, shown.end()) << line << " is not drawn on page " << page;

  EpubSentence sentence{};
  ASSERT_TRUE(EpubRender_getSentence(fixture.render, kDoc, page, hit.objectIndex, 0, &sentence));
  EXPECT_EQ(std::u16string(sentence.text), std::u16string(line.begin(), line.end()));
  EXPECT_EQ(sentence.page, page);
  EXPECT_EQ(sentence.startX, drawn->left);
  EXPECT_EQ(sentence.startY, drawn->top);
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  for (int32_t other = 0; other < pages; ++other) {
    if (other == page || !EpubRender_getSentence(fixture.render, kDoc, other, hit.objectIndex, 0, &sentence)) continue;
    EXPECT_NE(sentence.first, hit.objectIndex) << "page " << other << " reads " << line;
  }

  EXPECT_EQ(EpubRender_getPageOfObject(fixture.render, kDoc, EpubRender_getObjectIndex(fixture.render, kDoc, page)),
            page);
  std::vector<std::string> texts, lines;
  sentencesOf(fixture, page, texts);
  for (const DrawnText& run : shown) lines.push_back(run.text);
  EXPECT_EQ(texts, lines);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TallRowPositions,
    ::testing::Values(
        CellPosition{"long_left_first", 200, 1, "Left", 1}, CellPosition{"long_left_middle", 200, 1, "Left", 100},
        CellPosition{"long_left_last", 200, 1, "Left", 200}, CellPosition{"long_left_beside", 200, 1, "Right", 1},
        CellPosition{"long_right_first", 1, 200, "Right", 1}, CellPosition{"long_right_middle", 1, 200, "Right", 100},
        CellPosition{"long_right_last", 1, 200, "Right", 200}, CellPosition{"long_right_beside", 1, 200, "Left", 1},
        CellPosition{"both_left_first", 200, 130, "Left", 1}, CellPosition{"both_left_middle", 200, 130, "Left", 100},
        CellPosition{"both_left_last", 200, 130, "Left", 200}, CellPosition{"both_right_first", 200, 130, "Right", 1},
        CellPosition{"both_right_middle", 200, 130, "Right", 65},
        CellPosition{"both_right_last", 200, 130, "Right", 130}),
    [](const ::testing::TestParamInfo<CellPosition>& info) { return std::string(info.param.name); });

// Paragraphs of several lines, cut between pages: reading the whole row
// aloud page by page (on at the sentence named next, to the next page when
// the text goes on past the page) reads every line shown once, in the order
// the pages show them, each sentence starting where its page draws it.
class TallRowSentences : public ::testing::TestWithParam<TallRowCase> {};

TEST_P(TallRowSentences, ReadWhatEachPageShowsInItsOrder) {
  const TallRowCase& c = GetParam();
  RenderFixture fixture(300, kPageHeight);
  ASSERT_TRUE(fixture.load(kDoc, tallRow(c.left, c.right, " goes on over three lines of its cell", c.twoRows)));
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  std::string shown, read;
  for (int32_t page = 0; page < pages; ++page)
    for (const DrawnText& run : shownLines(fixture, page)) shown += run.text;
  int32_t page = 0, at = 0, sentences = 0;
  EpubSentence sentence{};
  while (page < pages && ++sentences < 5000) {
    if (!EpubRender_getSentence(fixture.render, kDoc, page, at, 0, &sentence)) {
      ADD_FAILURE() << "no sentence at " << at << " on page " << page;
      break;
    }
    read += std::string(sentence.text, sentence.text + std::char_traits<char16_t>::length(sentence.text));
    const std::vector<DrawnText> lines = shownLines(fixture, page);
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(),
                    [&](const DrawnText& run) { return run.left == sentence.startX && run.top == sentence.startY; }))
        << "the sentence at " << at << " does not start where page " << page << " draws a line";
    if (!sentence.continues) {
      at = sentence.next;
    } else if (sentence.page > page) {
      page = sentence.page;
      at = sentence.end;
    } else {
      at = EpubRender_getObjectIndex(fixture.render, kDoc, ++page);
    }
  }
  EXPECT_EQ(withoutSpaces(read), withoutSpaces(shown));
}

INSTANTIATE_TEST_SUITE_P(Cells, TallRowSentences,
                         ::testing::Values(TallRowCase{"long_left_cell", 30, 1}, TallRowCase{"long_right_cell", 1, 30},
                                           TallRowCase{"both_long", 30, 20}, TallRowCase{"fits", 2, 1},
                                           TallRowCase{"two_rows", 20, 15, true}),
                         [](const ::testing::TestParamInfo<TallRowCase>& info) {
                           return std::string(info.param.name);
                         });

// The fixed advances of the fixture's renderers: ASCII letters and marks
// half the font size, a space a quarter, other units the whole size.
int32_t widthOf(const DrawnText& run) {
  int32_t width = 0;
  for (const char c : run.text) width += c == ' ' ? run.size / 4 : (c & 0x80) ? 0 : run.size / 2;
  return width;
}

// The letters of a text in order: its markup's text without tags, blanks
// and the hyphens a broken line may add.
std::string lettersOf(const std::string& text) {
  std::string letters;
  bool inTag = false;
  for (const char c : text) {
    if (c == '<' || c == '>') inTag = c == '<';
    else if (!inTag && c != ' ' && c != '\n' && c != '-') letters += c;
  }
  return letters;
}

struct TableShape {
  const char* name;
  int32_t pageWidth;
  std::string body;
  std::string css;
  // Words the table's columns must keep whole on a line.
  std::string whole;
};

void PrintTo(const TableShape& c, std::ostream* out) { *out << c.name; }

class TablesOnThePage : public ::testing::TestWithParam<TableShape> {};

// Every text run of the table is drawn within the page's sides, and the
// runs together show every letter of the table once, in order: nothing is
// cut at the page's side and no word is lost, whatever the table asks for.
// The words to keep whole are found on one line: in runs drawn one after
// another at one height, each beginning at most a letter past the last.
TEST_P(TablesOnThePage, ShowEveryLetterWithinThePageSides) {
  const TableShape& c = GetParam();
  constexpr int32_t kTallPage = 4000;
  RenderFixture fixture(c.pageWidth, kTallPage);
  ASSERT_TRUE(fixture.load(kDoc, xhtml(c.body, "<style>body { margin: 0 } " + c.css + "</style>")));
  ASSERT_EQ(EpubRender_getPageLength(fixture.render, kDoc), 1);
  std::string shown, line;
  const DrawnText* last = nullptr;
  bool keptWhole = c.whole.empty();
  const std::vector<DrawnText> runs = drawnTexts(fixture, kDoc);
  for (const DrawnText& run : runs) {
    EXPECT_GE(run.left, 0) << run.text;
    EXPECT_LE(run.left + widthOf(run), c.pageWidth) << "\"" << run.text << "\" reaches past the page's side";
    shown += run.text;
    const bool goesOn = last && last->top == run.top && run.left >= last->left + widthOf(*last) &&
                        run.left <= last->left + widthOf(*last) + run.size / 2;
    line = goesOn ? line + run.text : run.text;
    last = &run;
    keptWhole = keptWhole || lettersOf(line).find(lettersOf(c.whole)) != std::string::npos;
  }
  EXPECT_EQ(lettersOf(shown), lettersOf(c.body));
  EXPECT_TRUE(keptWhole) << "\"" << c.whole << "\" is broken";
}

const std::string kLongCell =
    "A description of the function that goes on over several lines of the wide cell beside it, and on over "
    "several more lines of the cell, and on and on over yet more lines of it.";

std::string identifiersTable() {
  const char* names[] = {"SecureRandom", "getInstanceStrong", "MessageDigest", "KeyGenerator",
                         "SecretKeySpec", "PBEKeySpec"};
  std::string row;
  for (const char* name : names) row += std::string("<td>java.security.") + name + "</td>";
  return "<table><tr><th>One</th><th>Two</th><th>Three</th><th>Four</th><th>Five</th><th>Six</th></tr><tr>" +
         row + "</tr></table>";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TablesOnThePage,
    ::testing::Values(
        // An address wraps after its slashes as a line of running text does,
        // so the cell beside keeps its words.
        TableShape{"address_in_one_of_two_cells", 350,
                   "<table><tr><td>Storing passwords</td><td>https://cheatsheetseries.owasp.org/cheatsheets/"
                   "Password_Storage_Cheat_Sheet.html</td></tr></table>",
                   "td { padding: 4px }", "passwords"},
        TableShape{"six_columns_of_identifiers", 350, identifiersTable(), "td, th { padding: 6px }", ""},
        TableShape{"a_cell_beside_a_nested_table", 350,
                   "<table><tr><td>Outer words beside</td><td><table><tr><td>Interpolation</td>"
                   "<td>extrapolation</td></tr><tr><td>Differentiation</td><td>integration</td></tr></table>"
                   "</td></tr></table>",
                   "td { padding: 5px; border: 1px solid #000 }", ""},
        // A label with padding and a border, beginning a cell that keeps its
        // line, beside a cell of many lines.
        TableShape{"a_label_that_does_not_wrap", 350,
                   "<table><tr><td class=\"r\"><span class=\"m\">inline</span> static</td><td>A description "
                   "of the function that goes on over several lines of the wide cell beside it, and on over "
                   "several more lines of the cell, and on and on over yet more lines of it.</td></tr></table>",
                   "td.r { white-space: nowrap } span.m { padding: 2px 9px; border: 2px solid #000; "
                   "margin-left: 3px }",
                   "inline"},
        TableShape{"a_cell_that_does_not_wrap", 350,
                   "<table><tr><td class=\"r\">one two three</td><td>A description of the function that goes on "
                   "over several lines of the wide cell beside it, and on over several more lines of the cell, and "
                   "on and on over yet more lines of it.</td></tr></table>",
                   "td.r { white-space: nowrap }", "one two three"},
        // The words alone need more than the page: they break in their cells.
        TableShape{"words_wider_than_the_page", 300,
                   "<table><tr><td>Unenumerated</td><td>collieries</td><td>Northumberland</td></tr></table>",
                   "td { padding: 10px }", ""},
        TableShape{"hyphens_and_word_break_opportunities", 300,
                   "<table><tr><td>state-of-the-art-machinery</td><td>longer<wbr/>compound<wbr/>identifiers<wbr/>"
                   "together</td><td>short</td></tr></table>",
                   "", "identifiers"},
        // Text that does not wrap stays on its line across its elements
        // and the line break between them, and `pre` lines stay whole.
        TableShape{"a_cell_that_does_not_wrap_across_its_elements", 350,
                   "<table><tr><td class=\"r\"><b>one</b>\n<b>two</b> three</td><td>" + kLongCell + "</td></tr></table>",
                   "td.r { white-space: nowrap }", "one two three"},
        TableShape{"a_cell_of_pre_lines", 350,
                   "<table><tr><td><pre>int x = 1;\nreturn x + 1;</pre></td><td>" + kLongCell + "</td></tr></table>",
                   "pre { margin: 0 }", "return x + 1;"},
        // Wider than the page, they break in their cells all the same.
        TableShape{"a_cell_that_does_not_wrap_wider_than_the_page", 300,
                   "<table><tr><td class=\"r\"><a href=\"#f\">makeWidget</a> (const Options options, int count) "
                   "<span class=\"m\">inline</span></td><td>" + kLongCell + "</td></tr></table>",
                   "td.r { white-space: nowrap } span.m { padding: 2px 9px; border: 2px solid #000 }", ""},
        TableShape{"a_cell_of_pre_lines_wider_than_the_page", 300,
                   "<table><tr><td><pre>std::vector makeWidgets(const Options options, int count);</pre></td>"
                   "<td>short</td></tr></table>",
                   "pre { margin: 0 }", ""}),
    [](const ::testing::TestParamInfo<TableShape>& info) { return std::string(info.param.name); });

// The words with their padding need more than the page's width: the table
// stands within the page, and nothing is drawn on the page beside it in a
// spread, where the next page stands.
TEST(WideTables, StandWithinThePageSide) {
  RenderFixture fixture(300, kPageHeight);
  ASSERT_TRUE(fixture.load(
      kDoc, xhtml("<table><tr><td>Unenumerated</td><td>collieries</td><td>Northumberland</td></tr></table>",
                  "<style>body { margin: 0 } td { padding: 10px; background-color: #000000; color: #FFFFFF }"
                  "</style>")));
  std::string shown;
  for (const DrawnText& run : drawnTexts(fixture, kDoc)) shown += run.text;
  EXPECT_EQ(lettersOf(shown), "UnenumeratedcollieriesNorthumberland");
  auto spread = lumeno::Bitmap::create(600, kPageHeight);
  ASSERT_TRUE(spread);
  lumeno::DeviceContext dc;
  dc.selectBitmap(spread.get());
  dc.fillRect(RECT{0, 0, 600, kPageHeight}, 0xFFFFFF);
  const RECT leftPage{0, 0, 300, kPageHeight};
  ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, &dc, &leftPage, nullptr, nullptr));
  EXPECT_EQ(spread->pixel(290, 20) & 0xFFFFFF, 0u) << "the last cell stands at the page's side";
  int32_t drawnBeside = 0;
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 300; x < 600; ++x) drawnBeside += (spread->pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_EQ(drawnBeside, 0) << "pixels drawn on the page beside";
  EXPECT_EQ(dc.clipBox().right, 600);
}

}  // namespace
}  // namespace Qorin
