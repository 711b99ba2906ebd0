// List markers as drawn: the marker text for each list form and its place
// beside the item's first line, and the numbering systems behind the codes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "list_markers.h"
#include "platform/device_context.h"
#include "platform/text.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

// Passed both to load and to draw, so the page that is drawn is the one just loaded.
const char16_t* kDoc = u"OEBPS/text/list.xhtml";
const RECT kArea{0, 0, 300, 240};

struct DrawnRun {
  // The text as it stands between the quotes of the log line. For a marker it includes the suffix,
  // as in "1.".
  std::string text;
  // Left and right are the edges of the run's rectangle; the vertical edges are not kept. The
  // format is what tells a marker (2) from item text.
  int32_t left, right, format;
};

// The text runs of the first page, from the recording context's log lines
// `text L,T,R,B #colour size n "run" format f`.
std::vector<DrawnRun> drawnRuns(const std::string& body, const std::string& head = "") {
  // Each call builds its own fixture, so no document or layout carries over from one case to the
  // next.
  RenderFixture fixture;
  // EXPECT is used because ASSERT needs a function returning void. After a failure the code runs
  // on, and the caller's check on the runs fails as well.
  EXPECT_TRUE(fixture.load(kDoc, xhtml(body, head)));
  auto dc = lumeno::DeviceContext::createRecording();
  EXPECT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &kArea, nullptr, nullptr));
  // The whole line must match, which drops log lines of other kinds. The greedy (.*) reaches to
  // the last `" format`, so quotes inside a run survive. The raw string needs its `re` delimiter
  // because the pattern itself contains `)"`. For example, `text 40,10,60,30 #000 size 20 "1."
  // format 2` gives {"1.", 40, 60, 2}.
  static const std::regex kRun(R"re(^text (-?\d+),-?\d+,(-?\d+),-?\d+ \S+ size \d+ "(.*)" format (\d+)$)re");
  std::vector<DrawnRun> runs;
  for (const std::string& line : dc->recorded()) {
    std::smatch match;
    if (std::regex_match(line, match, kRun))
      runs.push_back({match[3], std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[4])});
  }
  return runs;
}

// Keeps the markers in the order they were drawn, which is the order the expected lists are
// written in. Item text is left out, so a case says nothing about it.
std::vector<std::string> markers(const std::vector<DrawnRun>& runs) {
  std::vector<std::string> texts;
  for (const DrawnRun& run : runs)
    if (run.format == 2) texts.push_back(run.text);
  return texts;
}

struct ListCase {
  const char* name;
  const char* body;
  // Compared as a whole, so a missing, extra or misplaced marker fails the case.
  std::vector<std::string> markers;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ListCase& list, std::ostream* out) { *out << list.name; }

class ListMarkers : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListMarkers, DrawsTheMarkerOfEachItem) { EXPECT_EQ(markers(drawnRuns(GetParam().body)), GetParam().markers); }

// The case name becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores. Bullets go by total list depth, ordered lists included, and stay at the
// third form below that. A reversed list without a start begins at its item count, here 3; an
// item's value also resets the count for the items after it, hence 20 then 21. A start of " -2x"
// reads as -2, and "x" falls back to 1.
INSTANTIATE_TEST_SUITE_P(
    Forms, ListMarkers,
    ::testing::Values(
        ListCase{"decimal", "<ol><li>Open</li><li>Close</li></ol>", {"1.", "2."}},
        ListCase{"upper_roman", R"(<ol style="list-style-type: upper-roman"><li>Lorem</li></ol>)", {"I."}},
        ListCase{"nested_unordered",
                 "<ul><li>a<ul><li>b<ul><li>c<ul><li>d</li></ul></li></ul></li></ul></li></ul>",
                 {"\u2022", "\u25E6", "\u25AA", "\u25AA"}},
        ListCase{"unordered_in_ordered", "<ol><li>a<ul><li>b</li></ul></li></ol>", {"1.", "\u25E6"}},
        ListCase{"nested_with_own_rule",
                 R"(<ul><li>a<ul style="list-style-type: disc"><li>b</li></ul></li></ul>)",
                 {"\u2022", "\u2022"}},
        ListCase{"lower_greek",
                 R"(<ol style="list-style-type: lower-greek"><li>a</li><li>b</li></ol>)",
                 {"\u03B1.", "\u03B2."}},
        ListCase{"armenian", R"(<ol style="list-style-type: armenian"><li>a</li></ol>)", {"\u0531."}},
        ListCase{"georgian", R"(<ol style="list-style-type: georgian"><li>a</li></ol>)", {"\u10D0."}},
        ListCase{
            "item_opening_with_empty_paragraph", "<ol><li><p></p><p>first</p></li><li>second</li></ol>", {"1.", "2."}},
        ListCase{"items_opening_with_empty_elements",
                 "<ol><li><p><span id=\"a\"/></p><p>first</p></li><li><p><a id=\"b\"></a></p><p>second</p></li>"
                 "<li><span/><p>third</p></li></ol>",
                 {"1.", "2.", "3."}},
        ListCase{"katakana", R"(<ol style="list-style-type: katakana"><li>a</li><li>b</li></ol>)", {"ア、", "イ、"}},
        ListCase{"katakana_iroha", R"(<ol style="list-style-type: katakana-iroha"><li>a</li></ol>)", {"イ、"}},
        ListCase{"cjk_ideographic", R"(<ol style="list-style-type: cjk-ideographic"><li>a</li></ol>)", {"一、"}},
        ListCase{"hangul", R"(<ol style="list-style-type: hangul"><li>a</li></ol>)", {"가."}},
        ListCase{"start", R"(<ol start="9"><li>a</li><li>b</li><li>c</li></ol>)", {"9.", "10.", "11."}},
        ListCase{"start_upper_roman",
                 R"(<ol start="50" style="list-style-type: upper-roman"><li>a</li><li>b</li></ol>)",
                 {"L.", "LI."}},
        ListCase{"reversed", R"(<ol reversed="reversed"><li>a</li><li>b</li><li>c</li></ol>)", {"3.", "2.", "1."}},
        ListCase{"reversed_from_start", R"(<ol reversed="" start="1"><li>a</li><li>b</li></ol>)", {"1.", "0."}},
        ListCase{"item_value", R"(<ol><li>a</li><li value="20">b</li><li>c</li></ol>)", {"1.", "20.", "21."}},
        ListCase{"start_as_html_reads_it", R"(<ol start=" -2x"><li>a</li></ol><ol start="x"><li>b</li></ol>)",
                 {"-2.", "1."}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST(ListMarkerPlace, KeepsASpaceBetweenMarkerAndText) {
  // A 20 px fixed-advance font: a space is 5 px wide.
  for (const char* body : {"<ol><li>Open</li></ol>", "<ul><li>debian</li></ul>"}) {
    std::vector<DrawnRun> runs = drawnRuns(body);
    // ASSERT ends the test here, before runs[0] and runs[1] are read from a shorter vector.
    ASSERT_EQ(runs.size(), 2u) << body;
    // Marker and text are told apart by format, so the test holds whichever is drawn first.
    const DrawnRun& marker = runs[0].format == 2 ? runs[0] : runs[1];
    const DrawnRun& text = runs[0].format == 2 ? runs[1] : runs[0];
    EXPECT_EQ(text.left - marker.right, 5) << body;
  }
}

// An outside marker hangs left of its item's text, a space (5 px) before
// it, and stays on the page: where the list leaves it no room (a reset
// "padding: 0" on a page without margins), the text moves right to make it
// ("1." and a bullet are 20 px); a marker goes with an item's own margin.
TEST(ListMarkerPlace, HangsLeftOfTheTextAndStaysOnThePage) {
  struct Case {
    const char* css;
    const char* body;
    // Expected left edge of the item's text, in pixels from the left of the page.
    int32_t textLeft;
  };
  // With no room the text lands at 20 + 5 = 25. A 30 px body margin already holds the marker,
  // which spans 5 to 25, so the text stays at 30. With a 40 px item margin the marker spans 15 to
  // 35.
  const Case cases[] = {
      {"body { margin: 0 } ol { padding: 0 }", "<ol><li>Open</li></ol>", 25},
      {"body { margin: 0 } ul { padding: 0 }", "<ul><li>debian</li></ul>", 25},
      {"body { margin: 0 30px } ul { padding: 0 }", "<ul><li>debian</li></ul>", 30},
      {"body { margin: 0 } ol { padding: 0 } li { margin-left: 40px }", "<ol><li>Open</li></ol>", 40},
  };
  for (const Case& c : cases) {
    std::vector<DrawnRun> runs = drawnRuns(c.body, std::string("<style>") + c.css + "</style>");
    ASSERT_EQ(runs.size(), 2u) << c.css;
    const DrawnRun& marker = runs[0].format == 2 ? runs[0] : runs[1];
    const DrawnRun& text = runs[0].format == 2 ? runs[1] : runs[0];
    EXPECT_EQ(text.left, c.textLeft) << c.css;
    EXPECT_EQ(text.left - marker.right, 5) << c.css;
    // Guards the page edge: in the cases without any margin the marker starts at exactly 0.
    EXPECT_GE(marker.left, 0) << c.css;
  }
}

// Calls listMarkerText directly, without drawing. Alphabets carry on with doubled letters: Greek
// has 24, so 25 gives αα, and Latin 27 gives aa. Counters outside a system's range fall back to
// decimal with a full stop, but code 18 turns to plain digit-by-digit numerals at 10000 and keeps
// its own suffix.
TEST(ListMarkerText, NumbersEachSystem) {
  struct Case {
    int32_t code, counter;
    // The full marker with its suffix, or empty for code -1, which draws no number at all.
    std::u16string text;
  } cases[] = {
      {7, 1, u"α."},          {7, 24, u"ω."},       {7, 25, u"αα."},        {7, 0, u"0."},    {10, 1, u"Ա."},
      {10, 11, u"ԺԱ."},       {10, 9999, u"ՔՋՂԹ."}, {10, 10000, u"10000."}, {11, 11, u"ია."}, {11, 19999, u"ჵჰშჟთ."},
      {11, 20000, u"20000."}, {3, 7, u"7."},        {6, 4, u"IV."},         {12, 27, u"aa."}, {-1, 3, u""},
      // Kana, kana in iroha order, Chinese numerals, Hangul.
      {14, 48, u"ん、"}, {14, 49, u"ああ、"}, {15, 3, u"ウ、"}, {16, 47, u"す、"}, {17, 48, u"イイ、"},
      {18, 10, u"十、"}, {18, 11, u"十一、"}, {18, 20, u"二十、"}, {18, 101, u"一百零一、"}, {18, 110, u"一百一十、"},
      {18, 1010, u"一千零一十、"}, {18, 9999, u"九千九百九十九、"}, {18, 10000, u"一〇〇〇〇、"}, {19, 205, u"二〇五、"},
      {20, 15, u"가가."}, {21, 14, u"ㅎ."}, {20, 0, u"0."},
      // Roman numerals end at 3999 and Latin letters at 1; decimal takes over.
      {6, 0, u"0."}, {6, 3999, u"MMMCMXCIX."}, {6, 4000, u"4000."}, {5, 2000000000, u"2000000000."},
      {12, -1, u"-1."},
  };
  // EXPECT lets the remaining rows run after a failure, and the streamed code and counter name the
  // row that failed.
  for (const Case& c : cases) EXPECT_EQ(listMarkerText(c.code, c.counter, 0), c.text) << c.code << " " << c.counter;
}

}  // namespace
}  // namespace Qorin
