// The indentation of source lines in a text whose white-space keeps line
// feeds (pre-wrap and the like): drawn as room before the line's first
// letter, while the text keeps the objects of its collapsed form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/code.xhtml";

// "LEFT:TEXT" for each run drawn on the first page.
std::vector<std::string> drawnRuns(const std::string& body, int32_t* objects) {
  RenderFixture fixture;
  EXPECT_TRUE(fixture.load(kDoc, xhtml(body, "<style>body, div { margin: 0 }</style>")));
  std::vector<std::string> runs;
  for (const DrawnText& run : drawnTexts(fixture, kDoc)) runs.push_back(std::to_string(run.left) + ":" + run.text);
  *objects = EpubRender_getObjectCount(fixture.render, kDoc, 0);
  return runs;
}

struct IndentCase {
  const char* name;
  const char* whiteSpace;
  const char* text;
  std::vector<std::string> runs;
};

void PrintTo(const IndentCase& c, std::ostream* out) { *out << c.name; }

class KeptIndentation : public ::testing::TestWithParam<IndentCase> {};

// A space is 5 px wide in the fixture's font.
TEST_P(KeptIndentation, IndentsTheLineWithoutObjects) {
  const IndentCase& c = GetParam();
  int32_t kept = 0, plain = 0;
  EXPECT_EQ(drawnRuns(std::string("<div style=\"white-space: ") + c.whiteSpace + "\">" + c.text + "</div>", &kept),
            c.runs);
  drawnRuns(std::string("<div>") + c.text + "</div>", &plain);
  EXPECT_EQ(kept, plain);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KeptIndentation,
    ::testing::Values(
        IndentCase{"spaces", "pre-wrap", "if (a) {\n    b;\n}", {"0:if (a) { ", "20:b; ", "0:}"}},
        IndentCase{"deeper_then_back", "pre-wrap", "a\n  b\n      c\nd", {"0:a ", "10:b ", "30:c ", "0:d"}},
        IndentCase{"tab_to_the_next_stop", "pre-wrap", "a\n  \tb", {"0:a ", "40:b"}},
        IndentCase{"blank_line_between", "pre-wrap", "a\n\n  b", {"0:a ", "10:b"}},
        IndentCase{"pre_line_collapses_it", "pre-line", "a\n    b", {"0:a ", "0:b"}},
        IndentCase{"before_an_inline_element", "pre-wrap", "a\n    <b>return</b> x;\n}",
                   {"0:a", "20:return", "80: x; ", "0:}"}},
        IndentCase{"text_after_an_inline_element", "pre-wrap", "<b>a</b>\n    b", {"0:a", "20:b"}},
        IndentCase{"after_a_sentence_end", "pre-wrap", "a.\n  b", {"0:a.", "10:b"}},
        IndentCase{"first_line_after_the_start_tag", "pre-wrap", "\n    a\n    b", {"20:a ", "20:b"}},
        IndentCase{"first_line_without_a_feed", "pre-wrap", "  <i>a</i>\n  b", {"10:a", "10:b"}},
        IndentCase{"pre_line_first_line", "pre-line", "\n    a", {"0:a"}}),
    [](const ::testing::TestParamInfo<IndentCase>& info) { return info.param.name; });

// White space that begins a code line right after a tag is no object but
// is drawn: a Makefile's recipe keeps its tab, which reaches the first stop
// (eight spaces, 40 px), inside `pre` as in a line a converter wrote as an
// inline-block span, while the objects stay as they were counted.
TEST(KeptIndentation, ACodeLineKeepsItsFirstTab) {
  const std::string line = "<span style=\"display:inline-block\"><a href=\"#c\"></a>";
  struct CodeCase {
    std::string code;
    int32_t objects;
    std::vector<std::string> runs;
  };
  const CodeCase cases[] = {
      {"<pre>\tcc -o x</pre>", 7, {"40:cc -o x"}},
      {"<pre><code>\tcc -o x</code></pre>", 7, {"40:cc -o x"}},
      {"<pre>\t\tcc</pre>", 3, {"80:cc"}},
      {"<pre> \tcc</pre>", 3, {"40:cc"}},
      {"<pre>        cc</pre>", 9, {"5:       cc"}},
      {"<pre>\t<b>cc</b> x</pre>", 4, {"40:cc", "60: x"}},
      {"<pre>a\tb\n\tc</pre>", 5, {"0:a", "40:b", "40:c"}},
      {"<pre><code>" + line + "all:</span>\n" + line + "\tcc -o x</span></code></pre>", 11, {"0:all:", "40:cc -o x"}},
  };
  for (const CodeCase& c : cases) {
    int32_t objects = 0;
    EXPECT_EQ(drawnRuns(c.code, &objects), c.runs) << c.code;
    EXPECT_EQ(objects, c.objects) << c.code;
  }
}

}  // namespace
}  // namespace Qorin
