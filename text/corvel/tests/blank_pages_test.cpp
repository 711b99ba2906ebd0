// Pages on which nothing would be drawn: a chapter whose end, or a stretch
// of its middle, holds only empty blocks and spaces gets no page of its own,
// while every object keeps its index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/chapter.xhtml";

// Lines of text: eight fill most of a 300 x 240 page.
std::string text(const std::string& word, int lines) {
  std::string body;
  for (int i = 0; i < lines; ++i) body += "<p>" + word + " " + std::to_string(i) + "</p>\n";
  return body;
}

// The document's text as Sphinx wraps a chapter: nested wrappers whose
// bottom padding and margins end below the page, then an empty clearing
// block.
std::string sphinxChapter(const std::string& body) {
  return "<div class=\"document\"><div class=\"body\" style=\"padding-bottom: 30px\">"
         "<div class=\"section\" style=\"margin-bottom: 40px\">" +
         body + "</div>\n</div>\n<div class=\"clearer\" style=\"clear: both\"></div>\n</div>\n";
}

struct BlankCase {
  const char* name;
  std::string body;
  int32_t pages;
};

void PrintTo(const BlankCase& blank, std::ostream* out) { *out << blank.name; }

class BlankPages : public ::testing::TestWithParam<BlankCase> {};

// Each page draws some text; the object indexes still reach every object.
TEST_P(BlankPages, EveryPageDrawsSomething) {
  const BlankCase& blank = GetParam();
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, xhtml(blank.body, "<style>p { margin: 0 }</style>")));
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  EXPECT_EQ(pages, blank.pages);
  const RECT area{0, 0, 300, 240};
  for (int32_t page = 0; page < pages; ++page) {
    auto dc = lumeno::DeviceContext::createRecording();
    ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, page, dc.get(), &area, nullptr, nullptr));
    bool drewText = false;
    for (const std::string& line : dc->recorded())
      drewText = drewText || (line.starts_with("text ") && line.find("\"Line") != std::string::npos);
    EXPECT_TRUE(drewText) << "page " << page;
  }
  // The last page ends with the objects of the whole document, as one tall
  // page holding all of it counts them.
  RenderFixture tall(300, 4000);
  ASSERT_TRUE(tall.load(kDoc, xhtml(blank.body, "<style>p { margin: 0 }</style>")));
  ASSERT_EQ(EpubRender_getPageLength(tall.render, kDoc), 1);
  EXPECT_EQ(EpubRender_getObjectIndex(fixture.render, kDoc, pages), EpubRender_getObjectIndex(tall.render, kDoc, 1));
  EXPECT_EQ(EpubRender_getObjectIndexUTF8(fixture.render, kDoc, pages),
            EpubRender_getObjectIndexUTF8(tall.render, kDoc, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Chapters, BlankPages,
    ::testing::Values(BlankCase{"wrapper_edges_after_the_last_line", sphinxChapter(text("Line", 8)), 1},
                      BlankCase{"empty_block_after_the_last_line",
                                text("Line", 8) + "<div style=\"margin-top: 300px\"></div>\n", 1},
                      BlankCase{"empty_stretch_in_the_middle",
                                text("Line", 3) + "<div style=\"margin-top: 500px\"></div>\n" + text("Line", 3), 2}),
    [](const ::testing::TestParamInfo<BlankCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Qorin
