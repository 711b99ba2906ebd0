// Text that a negative text-indent hangs left of its block, or hides off the
// page, and text set in a font of no size: what is drawn where, while every
// text keeps counting its objects.
#include <gtest/gtest.h>

#include <algorithm>

#include "layout_test_support.h"

namespace Qorin {
namespace {

struct ShownLine {
  int32_t left;
  std::u16string text;
};

// The lines that show text, each from the left edge of its first shown run.
std::vector<ShownLine> shownLines(PageLayout& layout) {
  std::vector<ShownLine> lines;
  for (IBox* line : boxesOfKind(layout, kLineBox)) {
    ShownLine shown{INT32_MAX, u""};
    for (IBox* box : boxesOfKind(layout, kAnonymousBox)) {
      IBox* on = box->parent;
      while (on && on->kind != kLineBox) on = on->parent;
      const CMarothText* run = static_cast<CAnonymousBox*>(box)->text();
      if (on != line || !run || run->hidden) continue;
      shown.left = std::min(shown.left, box->x);
      shown.text += run->visibleText();
    }
    while (!shown.text.empty() && shown.text.back() == u' ') shown.text.pop_back();
    if (!shown.text.empty()) lines.push_back(shown);
  }
  return lines;
}

TEST(HiddenAndHangingText, IsDrawnWhereABrowserShowsIt) {
  struct Case {
    const char* css;
    const char* body;
    std::vector<ShownLine> shown;
  };
  const Case cases[] = {
      // A hanging indent: the first line begins at the block's left edge, the
      // lines it wraps into 40 px in.
      {".v { padding-left: 40px; text-indent: -40px }", "<p class='v'>Whose woods these are I think I know. His house is in the village though.</p>",
       {{0, u"Whose woods these are I think I know."}, {40, u"His house is in the village though."}}},
      // At the page's edge a hanging line stops there.
      {"p { text-indent: -3em }", "<p>Edge</p>", {{0, u"Edge"}}},
      {".v { padding-left: 10px; text-indent: -40px }", "<p class='v'>Edge</p>", {{0, u"Edge"}}},
      // Image replacement: the label goes off the page and is not drawn.
      {"a { display: block; text-indent: -9999px }", "<p><a href='#p'>Previous Next</a></p><p>After</p>",
       {{0, u"After"}}},
      {".icon { font-size: 0 }", "<p>Open <span class='icon'>menu icon</span>now</p>", {{0, u"Open now"}}},
      // A child's own size shows it again; a share of no size stays hidden.
      {"p { font-size: 0 } .big { font-size: 17px } em { font-size: 2em }",
       "<p>Hidden <span class='big'>shown</span> <em>gone</em></p>", {{0, u"shown"}}},
      {"p { font-size: 0px }", "<p>Nothing</p><h1>Title</h1>", {{0, u"Title"}}},
  };
  for (const Case& c : cases) {
    LayoutFixture styled(300, 400);
    LaidOutDocument drawn = styled.layOutBody(c.body, c.css);
    LayoutFixture without(300, 400);
    LaidOutDocument plain = without.layOutBody(c.body);
    const std::vector<ShownLine> lines = shownLines(*drawn.layout);
    ASSERT_EQ(lines.size(), c.shown.size()) << c.css;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].left, c.shown[i].left) << c.css << " line " << i;
      EXPECT_EQ(lines[i].text, c.shown[i].text) << c.css << " line " << i;
    }
    EXPECT_EQ(drawn.layout->totalObjects(), plain.layout->totalObjects()) << c.css;
    EXPECT_EQ(drawn.layout->utf8IndexOfPage(drawn.layout->pageCount()),
              plain.layout->utf8IndexOfPage(plain.layout->pageCount()))
        << c.css;
    EXPECT_EQ(layoutProblems(*drawn.document, *drawn.layout, styled.package.dictionary()),
              std::vector<std::string>{})
        << c.css;
  }
}

}  // namespace
}  // namespace Qorin
