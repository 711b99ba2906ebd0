// Text that a negative text-indent hangs left of its block, or hides off the
// page, and text set in a font of no size: what is drawn where, while every
// text keeps counting its objects.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/page.xhtml";

struct Shown {
  int32_t left;
  std::string text;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.left << " \"" << shown.text << "\""; }

TEST(HiddenAndHangingText, IsDrawnWhereABrowserShowsIt) {
  struct Case {
    const char* css;
    const char* body;
    std::vector<Shown> shown;
  };
  const Case cases[] = {
      // A hanging indent: the first line begins at the block's left edge, the
      // lines it wraps into 40 px in.
      {".v { padding-left: 40px; text-indent: -40px }", "<p class='v'>Whose woods these are I think I know.</p>",
       {{0, "Whose woods these are I think I"}, {40, "know."}}},
      // At the page's edge a hanging line stops there.
      {"p { text-indent: -3em }", "<p>Edge</p>", {{0, "Edge"}}},
      {".v { padding-left: 10px; text-indent: -40px }", "<p class='v'>Edge</p>", {{0, "Edge"}}},
      // Image replacement: the label goes off the page and is not drawn.
      {"a { display: block; text-indent: -9999px }", "<p><a href='#p'>Previous Next</a></p><p>After</p>", {{0, "After"}}},
      {".icon { font-size: 0 }", "<p>Open <span class='icon'>menu icon</span>now</p>", {{0, "Open "}, {45, "now"}}},
      // A child's own size shows it again; a share of no size stays hidden.
      {"p { font-size: 0 } .big { font-size: 17px } em { font-size: 2em }",
       "<p>Hidden <span class='big'>shown</span> <em>gone</em></p>", {{0, "shown"}}},
      {"p { font-size: 0px }", "<p>Nothing</p><h1>Title</h1>", {{0, "Title"}}},
  };
  for (const Case& c : cases) {
    RenderFixture styled;
    ASSERT_TRUE(styled.load(kDoc, xhtml(c.body, std::string("<style>body { margin: 0 } p { margin: 0 } ") + c.css +
                                                    "</style>")));
    std::vector<Shown> shown;
    for (const DrawnText& run : drawnTexts(styled, kDoc)) shown.push_back({run.left, run.text});
    EXPECT_EQ(shown, c.shown) << c.css;
    RenderFixture plain;
    ASSERT_TRUE(plain.load(kDoc, xhtml(c.body)));
    EXPECT_EQ(EpubRender_getObjectCount(styled.render, kDoc, 1000), EpubRender_getObjectCount(plain.render, kDoc, 1000))
        << c.css;
    EXPECT_EQ(EpubRender_getObjectCountUTF8(styled.render, kDoc, 1000),
              EpubRender_getObjectCountUTF8(plain.render, kDoc, 1000))
        << c.css;
  }
}

}  // namespace
}  // namespace Qorin
