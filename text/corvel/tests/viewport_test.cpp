// The viewport meta element's text as books write it, read into a page size.
#include <gtest/gtest.h>

#include "corvel/viewport.h"

namespace Qorin {
namespace {

TEST(Viewport, ReadsTheFirstWidthAndHeightInPixels) {
  struct Case {
    const char16_t* content;
    int32_t width, height;
  };
  const Case cases[] = {
      {u"width=900, height=600", 900, 600},
      {u"width=1674,height=1378", 1674, 1378},
      {u"width=1000px, height=600mm", 1000, 600},                     // units are ignored
      {u"width=900, height=600, width=1000, height=1000", 900, 600},  // the first of each counts
      {u"width=900, height=600, initial-scale=5", 900, 600},
      {u"width=900, height=600, something, foo", 900, 600},
      {u"initial-scale=1;HEIGHT = 600 ; Width= 900", 900, 600},
      {u"width=device-width, height=device-height", 0, 0},  // the reader's own page
      {u"height=600", 0, 600},
      {u"width=, height", 0, 0},
      {u"", 0, 0},
      {u"width=0, height=99999999999999999999", 1, kMaxViewportSide},
  };
  for (const Case& c : cases) {
    const ViewportSize size = parseViewport(c.content);
    EXPECT_EQ(size.width, c.width) << std::string(c.content, c.content + std::char_traits<char16_t>::length(c.content));
    EXPECT_EQ(size.height, c.height) << std::string(c.content,
                                                    c.content + std::char_traits<char16_t>::length(c.content));
  }
}

}  // namespace
}  // namespace Qorin
