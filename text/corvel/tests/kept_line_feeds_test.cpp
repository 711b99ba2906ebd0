// Line feeds that white-space keeps, in `pre` and in elements styled pre,
// pre-wrap or pre-line: each ends a line, an empty line included, which
// takes a line's height, while the objects stay those the engine has always
// counted (line feeds of `pre` are none, those elsewhere are spaces).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "layout_test_support.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/feeds.xhtml";

struct FeedsCase {
  const char* name;
  const char* body;
  std::vector<std::string> lines;  // "TOP:TEXT" of each run drawn
  int32_t objects;                 // as counted before blank lines were drawn
};

void PrintTo(const FeedsCase& c, std::ostream* out) { *out << c.name; }

class KeptLineFeeds : public ::testing::TestWithParam<FeedsCase> {};

// Lines are 24 px apart in the fixture's font: a run drawn 72 px below the
// one before stands after two blank lines.
TEST_P(KeptLineFeeds, EndEveryLineWithoutMovingObjects) {
  const FeedsCase& c = GetParam();
  RenderFixture fixture(300, 400);
  ASSERT_TRUE(fixture.load(kDoc, xhtml(c.body,
                                       "<style>body, p, div, pre, table, td { margin: 0; padding: 0 } "
                                       "table { border-spacing: 0 } .pre { white-space: pre } "
                                       ".wrap { white-space: pre-wrap } .line { white-space: pre-line }</style>")));
  std::vector<std::string> lines;
  for (const DrawnText& run : drawnTexts(fixture, kDoc)) lines.push_back(std::to_string(run.top) + ":" + run.text);
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(EpubRender_getObjectCount(fixture.render, kDoc, 1000), c.objects);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KeptLineFeeds,
    ::testing::Values(
        FeedsCase{"two_empty_lines_in_pre", "<pre>line one\n\n\nline four</pre>", {"2:line one", "74:line four"}, 17},
        FeedsCase{
            "in_code_in_pre", "<pre><code>line one\n\n\nline four</code></pre>", {"2:line one", "74:line four"}, 17},
        FeedsCase{"in_pre_in_a_table_cell",
                  "<table><tr><td><pre>line one\n\n\nline four</pre></td></tr></table>",
                  {"4:line one", "76:line four"},
                  17},
        FeedsCase{"in_pre_styled_pre_wrap",
                  "<pre class=\"wrap\">line one\n\n\nline four</pre>",
                  {"2:line one", "74:line four"},
                  17},
        FeedsCase{"in_a_paragraph_styled_pre",
                  "<p class=\"pre\">line one\n\n\nline four</p>",
                  {"2:line one ", "74:line four"},
                  18},
        FeedsCase{"pre_line", "<p class=\"line\">line one\n\n\nline four</p>", {"2:line one ", "74:line four"}, 18},
        FeedsCase{"between_inline_elements_in_pre", "<pre><b>one</b>\n\n<i>three</i></pre>", {"2:one", "50:three"}, 8},
        FeedsCase{"carriage_returns_and_feeds_as_references", "<pre>a&#13;&#10;&#13;&#10;b</pre>", {"2:a", "50:b"}, 2},
        FeedsCase{"the_feed_before_the_end_of_pre_opens_no_line", "<pre>a\n</pre><p>after</p>", {"2:a", "26:after"}, 6},
        FeedsCase{"an_empty_line_before_the_end_of_pre", "<pre>a\n\n</pre><p>after</p>", {"2:a", "50:after"}, 6},
        FeedsCase{"pre_wrap_paragraph_of_one_feed", "<p class=\"wrap\">\n</p><p>after</p>", {"26:after"}, 5},
        FeedsCase{"pre_wrap_paragraph_of_one_feed_as_a_reference",
                  "<p class=\"wrap\">&#10;</p><p>after</p>",
                  {"2: ", "26:after"},
                  6},
        FeedsCase{"feeds_before_the_end_of_a_pre_wrap_paragraph",
                  "<p class=\"wrap\">a\n\n</p><p>after</p>",
                  {"2:a", "50:after"},
                  6},
        FeedsCase{"feeds_before_a_block_in_pre_wrap", "<div class=\"wrap\">a\n\n<p>b</p></div>", {"2:a", "50:b"}, 2}),
    [](const ::testing::TestParamInfo<FeedsCase>& info) { return info.param.name; });

// The heights of the backgrounds page 0 of `body` fills, top to bottom.
std::vector<int32_t> filledHeights(const std::string& body) {
  RenderFixture fixture(300, 400);
  EXPECT_TRUE(fixture.load(kDoc, xhtml(body, "<style>body, p, pre { margin: 0; padding: 0 } "
                                             ".wrap { white-space: pre-wrap; background-color: #00ff00 }</style>")));
  auto dc = lumeno::DeviceContext::createRecording();
  EXPECT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &fixture.page, nullptr, nullptr));
  static const std::regex kFill(R"re(^\s*fillRect -?\d+,(-?\d+),-?\d+,(-?\d+) .*$)re");
  std::vector<int32_t> heights;
  for (const std::string& entry : dc->recorded()) {
    std::smatch m;
    if (std::regex_match(entry, m, kFill)) heights.push_back(std::stoi(m[2]) - std::stoi(m[1]));
  }
  return heights;
}

// A block whose last lines are empty ones its line feeds end is as tall as
// its lines: its background covers them.
TEST(KeptLineFeeds, EmptyLinesAtABlocksEndAreInsideIt) {
  EXPECT_EQ(filledHeights("<p class=\"wrap\">\n</p>"), std::vector<int32_t>{24});
  EXPECT_EQ(filledHeights("<p class=\"wrap\">a\n\n\n</p>"), std::vector<int32_t>{72});
  EXPECT_EQ(filledHeights("<pre class=\"wrap\">a\n\n\n</pre>"), std::vector<int32_t>{72});
}

struct BlankRunCase {
  const char* name;
  std::string body;
  int32_t pages;  // 10 lines of 24 px a 240 px page
};

void PrintTo(const BlankRunCase& c, std::ostream* out) { *out << c.name; }

class BlankLineRuns : public ::testing::TestWithParam<BlankRunCase> {};

// A run of blank lines takes its pages as other lines do, a page made only
// of blank lines included, and the text after it lands on the last.
TEST_P(BlankLineRuns, TakeTheirPages) {
  const BlankRunCase& c = GetParam();
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, xhtml(c.body,
                                       "<style>body, p, pre { margin: 0; padding: 0 } "
                                       ".wrap { white-space: pre-wrap }</style>")));
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  EXPECT_EQ(pages, c.pages);
  std::vector<std::string> last;
  for (const DrawnText& run : drawnTexts(fixture, kDoc, pages - 1)) last.push_back(run.text);
  EXPECT_EQ(last, std::vector<std::string>{"two"});
}

std::string feeds(int32_t count) { return std::string(size_t(count), '\n'); }

INSTANTIATE_TEST_SUITE_P(
    Pages, BlankLineRuns,
    ::testing::Values(
        // "one", 3,000 blank lines and "two": 3,002 lines.
        BlankRunCase{"in_pre", "<pre>one" + feeds(3001) + "two</pre>", 301},
        BlankRunCase{"in_code_in_pre", "<pre><code>one" + feeds(3001) + "two</code></pre>", 301},
        // Every feed right after the opening tag starts a line: 10,000 blank
        // lines before "two".
        BlankRunCase{"after_a_pre_wrap_tag", "<p class=\"wrap\">" + feeds(10000) + "two</p>", 1001},
        BlankRunCase{"before_a_block_in_pre_wrap", "<div class=\"wrap\">one" + feeds(3001) + "<p>two</p></div>", 301}),
    [](const ::testing::TestParamInfo<BlankRunCase>& info) { return info.param.name; });

// A run of blank lines costs a line box a page, not a box a line: a book of
// line feeds is laid out in memory in proportion to its pages.
TEST(KeptLineFeeds, BlankLinesCostABoxAPage) {
  const std::string shapes[] = {"<pre>one" + feeds(200000) + "two</pre>",
                                "<p style=\"white-space: pre-wrap\">" + feeds(200000) + "two</p>"};
  for (const std::string& body : shapes) {
    LayoutFixture fixture(300, 240);
    LaidOutDocument laidOut = fixture.layOutBody(body, "pre, p { margin: 0 }");
    const int32_t pages = laidOut.layout->pageCount();
    EXPECT_GT(pages, 10000) << body.substr(0, 40);
    EXPECT_LE(boxesOfKind(*laidOut.layout, kLineBox).size(), size_t(pages) * 3) << body.substr(0, 40);
  }
}

}  // namespace
}  // namespace Qorin
