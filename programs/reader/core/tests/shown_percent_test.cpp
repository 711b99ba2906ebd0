// The reading figure the footer shows and the shelf shows after closing.
#include "reader/shown_percent.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

TEST(ShownPercent, TheLastPageIsTheWholeBookInEveryViewAndKind) {
  // What a player hands over for the pages on screen: the last one shown,
  // the page count, the position after it and the book's total.  A PDF's
  // positions are its pages, an image book has none, an EPUB's and an
  // own-format book's are their objects.
  struct Case {
    const char* what;
    int32_t lastShown, pageCount, afterShown, total;
    double expected;
  };
  const Case cases[] = {
      {"EPUB, 4 pages, first page", 0, 4, 250, 1000, 25.0},
      {"EPUB, 4 pages, middle", 1, 4, 531, 1000, 53.1},
      {"EPUB, 4 pages, last page", 3, 4, 1000, 1000, 100.0},
      // The total may still be an estimate while the layout goes on.
      {"EPUB, last page before the total is known", 3, 4, 700, 1000, 100.0},
      {"EPUB, a position past an estimated total", 2, 4, 1300, 1000, 100.0},
      {"EPUB, one-page book", 0, 1, 7, 7, 100.0},
      {"EPUB, two-page book, one-page view, first page", 0, 2, 300, 1000, 30.0},
      {"EPUB, two-page book, its only spread", 1, 2, 1000, 1000, 100.0},
      {"PDF, 4 pages, first page", 0, 4, 1, 4, 25.0},
      {"PDF, 4 pages, last page", 3, 4, 4, 4, 100.0},
      {"PDF, 5 pages, spread of pages 2 and 3", 2, 5, 3, 5, 60.0},
      {"own format, middle", 1, 3, 40, 99, 40.0 / 99.0 * 100.0},
      {"own format, last page", 2, 3, 99, 99, 100.0},
      {"image book, no positions, first page", 0, 8, 0, 0, 12.5},
      {"image book, no positions, last page", 7, 8, 0, 0, 100.0},
      {"one-object book", 0, 1, 0, 0, 100.0},
      {"no pages at all", 0, 0, 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ShownPercent(PageIndex{c.lastShown}, c.pageCount, MarkablePosition{c.afterShown},
                                  MarkablePosition{c.total}),
                     c.expected)
        << c.what;
  }
}

TEST(ShownPercent, TheFooterWritesItWithoutInnerSpaces) {
  EXPECT_EQ(FooterPercentText(42.6138), u"(42.61%)");
  EXPECT_EQ(FooterPercentText(100.0), u"(100.00%)");
  EXPECT_EQ(FooterPercentText(0.0), u"(0.00%)");
}

}  // namespace
}  // namespace Qorin
