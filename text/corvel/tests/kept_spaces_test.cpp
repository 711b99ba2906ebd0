// Runs of spaces and tabs inside a line where white-space keeps them (pre,
// pre-wrap, break-spaces on any element, and tabs in `pre`): drawn as wide
// as they were written, while the objects stay those of the text as the
// engine has always counted it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/spaces.xhtml";

struct SpacesCase {
  const char* name;
  const char* body;
  std::vector<std::string> runs;  // "LEFT:TEXT" of each run drawn
  int32_t objects;
};

void PrintTo(const SpacesCase& c, std::ostream* out) { *out << c.name; }

class KeptSpaces : public ::testing::TestWithParam<SpacesCase> {};

// Letters are 10 px wide and spaces 5 px in the fixture's font, so a tab
// stop stands every 40 px from the block's left edge.  The space a run of
// white space collapsed into is drawn last, at the start of what follows.
TEST_P(KeptSpaces, AreDrawnAsWrittenWithoutMovingObjects) {
  const SpacesCase& c = GetParam();
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, xhtml(c.body,
                                       "<style>body, p, div, pre { margin: 0 } .pre { white-space: pre } "
                                       ".wrap { white-space: pre-wrap } .line { white-space: pre-line } "
                                       ".break { white-space: break-spaces } .nowrap { white-space: nowrap }"
                                       "</style>")));
  std::vector<std::string> runs;
  for (const DrawnText& run : drawnTexts(fixture, kDoc)) runs.push_back(std::to_string(run.left) + ":" + run.text);
  EXPECT_EQ(runs, c.runs);
  EXPECT_EQ(EpubRender_getObjectCount(fixture.render, kDoc, 1000), c.objects);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KeptSpaces,
    ::testing::Values(
        SpacesCase{"pre_on_a_paragraph", "<p class=\"pre\">a   b</p>", {"0:a", "20: b"}, 3},
        SpacesCase{"pre_wrap", "<p class=\"wrap\">a   b</p>", {"0:a", "20: b"}, 3},
        SpacesCase{"break_spaces", "<div class=\"break\">a   b</div>", {"0:a", "20: b"}, 3},
        SpacesCase{"pre_line_collapses", "<p class=\"line\">a   b</p>", {"0:a b"}, 3},
        SpacesCase{"nowrap_collapses", "<p class=\"nowrap\">a   b</p>", {"0:a b"}, 3},
        SpacesCase{"normal_collapses", "<p>a   b</p>", {"0:a b"}, 3},
        SpacesCase{"one_space_stays_in_its_run", "<p class=\"wrap\">a b</p>", {"0:a b"}, 3},
        SpacesCase{"on_a_span", "<p>x <span class=\"pre\">a   b</span> y</p>", {"0:x ", "15:a", "35: b", "50: y"}, 7},
        SpacesCase{"tab_to_the_next_stop", "<p class=\"wrap\">a\tb</p>", {"0:a", "35: b"}, 3},
        SpacesCase{"tab_half_a_space_before_a_stop_skips_it", "<p class=\"wrap\">abcd\tb</p>", {"0:abcd", "75: b"}, 6},
        SpacesCase{"spaces_then_a_tab", "<p class=\"pre\">abc  \tb</p>", {"0:abc", "75: b"}, 5},
        SpacesCase{"before_an_inline_element", "<p class=\"pre\">a   <b>b</b></p>", {"0:a", "20: ", "25:b"}, 3},
        SpacesCase{"after_an_inline_element", "<p class=\"pre\"><b>a</b>   b</p>", {"0:a", "20: b"}, 3},
        SpacesCase{"on_both_sides_of_a_tag", "<p class=\"pre\">a  <i>  b</i></p>", {"0:a", "15: ", "30:b"}, 3},
        SpacesCase{"after_a_sentence_end", "<p class=\"pre\">a.   b</p>", {"0:a.", "30: b"}, 4},
        SpacesCase{"tab_in_pre", "<pre>a\tb\n12345678\tc</pre>", {"0:a", "40:b", "0:12345678", "120:c"}, 13},
        // A run wider than what the line has left hangs at its end, or with
        // break-spaces goes on at the start of the next line.
        SpacesCase{"hangs_at_the_line_end",
                   "<p class=\"wrap\">aaaaaaaaaaaaaaaaaaaaaaaaaaaaa      b</p>",
                   {"0:aaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "0:b"},
                   31},
        SpacesCase{"break_spaces_carry_on",
                   "<div class=\"break\">aaaaaaaaaaaaaaaaaaaaaaaaaaaaa      b</div>",
                   {"0:aaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "15: b"},
                   31}),
    [](const ::testing::TestParamInfo<SpacesCase>& info) { return info.param.name; });

// White space at a line's end hangs there, however far past the column's
// edge it reaches: the line feed after it starts the next line, and no
// line is empty that the text does not make empty.  Each text is drawn
// where its twin without that white space draws it.
TEST(HangingSpaces, MakeNoLineBeforeALineFeed) {
  const std::string a29(29, 'a'), a30(30, 'a');
  struct Case {
    const char* name;
    std::string text, twin;
  };
  const Case cases[] = {
      {"spaces_past_the_edge", a29 + "      \nb", a29 + "\nb"},
      {"spaces_to_the_edge", a29 + "  \nb", a29 + "\nb"},
      {"a_tab_past_the_edge", a29 + "\t\nb", a29 + "\nb"},
      {"one_space_past_the_edge", a30 + " \nb", a30 + "\nb"},
      {"spaces_past_the_edge_then_a_tag", a29 + "     <b>\nb</b>", a29 + "<b>\nb</b>"},
      {"an_empty_line_stays", a29 + "      \n\nb", a29 + "\n\nb"},
      {"spaces_past_the_edge_before_a_word", a29 + "      b", a29 + " b"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> drawn[2];
    for (int twin = 0; twin < 2; ++twin) {
      RenderFixture fixture;
      ASSERT_TRUE(fixture.load(kDoc, xhtml("<p>" + (twin ? c.twin : c.text) + "</p>",
                                           "<style>body, p { margin: 0 } p { white-space: pre-wrap }</style>")));
      for (const DrawnText& run : drawnTexts(fixture, kDoc)) {
        const size_t first = run.text.find_first_not_of(' '), last = run.text.find_last_not_of(' ');
        if (first != std::string::npos)
          drawn[twin].push_back(std::to_string(run.top) + ":" + run.text.substr(first, last + 1 - first));
      }
    }
    EXPECT_EQ(drawn[0], drawn[1]) << c.name;
  }
}

// The lines a pre-wrap paragraph holding `text` draws, each as "ROW:LEFT:TEXT"
// (its row counted in line heights from the paragraph's first, the left of
// its first run and its runs' text joined).  `block` holds the paragraph's
// tags when they are not a plain `p`.
std::vector<std::string> drawnLines(const std::string& text, const std::string& block = "<p></p>") {
  const std::string style = "<style>body, p, pre, listing { margin: 0 } p, listing { white-space: pre-wrap }</style>";
  RenderFixture twoLinesFixture, fixture;
  EXPECT_TRUE(twoLinesFixture.load(kDoc, xhtml("<p>a\nb</p>", style)));
  const std::vector<DrawnText> twoLines = drawnTexts(twoLinesFixture, kDoc);
  if (twoLines.size() != 2 || twoLines[1].top <= twoLines[0].top) return {"no line height"};
  const int32_t lineHeight = twoLines[1].top - twoLines[0].top;
  const size_t closing = block.rfind("</");
  EXPECT_TRUE(fixture.load(kDoc, xhtml(block.substr(0, closing) + text + block.substr(closing), style)));
  std::vector<std::pair<int32_t, std::string>> rows;
  std::vector<int32_t> lefts;
  for (const DrawnText& run : drawnTexts(fixture, kDoc)) {
    if (rows.empty() || rows.back().first != run.top) {
      rows.emplace_back(run.top, "");
      lefts.push_back(run.left);
    }
    rows.back().second += run.text;
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& joined = rows[i].second;
    const size_t last = joined.find_last_not_of(' ');
    lines.push_back(std::to_string((rows[i].first - twoLines[0].top) / lineHeight) + ":" + std::to_string(lefts[i]) +
                    ":" + joined.substr(0, last == std::string::npos ? 0 : last + 1));
  }
  return lines;
}

// An empty line the text makes with its line feeds shows, whatever ends
// the text before it: a word, a full stop, a tag or spaces hanging at the
// column's edge.  Letters are 10 px and spaces 5 px wide, 30 letters a line.
TEST(HangingSpaces, LeaveTheEmptyLinesTheTextMakes) {
  const std::string a29(29, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    std::string block = "<p></p>";
  };
  const Case cases[] = {
      {"after_a_word", "First\n\nSecond", {"0:0:First", "2:0:Second"}},
      {"after_a_full_stop", "First.\n\nSecond.", {"0:0:First.", "2:0:Second."}},
      {"after_a_question_mark", "First?\n\nSecond", {"0:0:First?", "2:0:Second"}},
      {"two_after_a_full_stop", "First.\n\n\nSecond", {"0:0:First.", "3:0:Second"}},
      {"none_after_a_full_stop", "First.\nSecond", {"0:0:First.", "1:0:Second"}},
      {"after_a_tag", "<i>First</i>\n\nSecond", {"0:0:First", "2:0:Second"}},
      {"after_a_space_and_a_tag", "<i>First </i>\n\nSecond", {"0:0:First", "2:0:Second"}},
      {"indented_after_a_full_stop", "First.\n\n  Second", {"0:0:First.", "2:10:Second"}},
      {"spaces_after_a_full_stop", "First.  \n\nSecond", {"0:0:First.", "2:0:Second"}},
      {"a_full_stop_at_the_edge", a29 + ".\n\nb", {"0:0:" + a29 + ".", "2:0:b"}},
      {"spaces_past_the_edge", a29 + ".      \n\nb", {"0:0:" + a29 + ".", "2:0:b"}},
      // Right after the block's opening tag every line feed ends a line.
      {"one_after_the_opening_tag", "\nSecond", {"1:0:Second"}},
      {"two_after_the_opening_tag", "\n\nSecond", {"2:0:Second"}},
      {"two_after_the_opening_tag_then_more", "\n\nSecond\n\nThird", {"2:0:Second", "4:0:Third"}},
      {"indented_after_the_opening_tag", "\n\n  Second", {"2:10:Second"}},
      {"spaces_then_one_after_the_opening_tag", "  \nSecond", {"1:0:Second"}},
      {"after_the_opening_tags_of_a_span", "<i>\n\nSecond</i>", {"2:0:Second"}},
      {"two_after_a_div_in_the_paragraph", "<div>\n\nSecond</div>", {"2:0:Second"}},
      // Listings drop the one line feed right after their opening tag, as
      // HTML does.
      {"after_listing", "\n\nSecond", {"1:0:Second"}, "<listing></listing>"},
      {"one_after_listing", "\nSecond", {"0:0:Second"}, "<listing></listing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(drawnLines(c.text, c.block), c.lines) << c.name;
}

}  // namespace
}  // namespace Qorin
