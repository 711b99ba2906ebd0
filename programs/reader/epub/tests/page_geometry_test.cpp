// Page geometry, footers, memo icons and links of the EPUB and KPC players.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/text.h"
#include "reader_epub/page_geometry.h"

namespace Qorin {
namespace {

// Rectangles as comparable and printable tuples.
std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> corners(const std::vector<RECT>& rects) {
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> out;
  for (const RECT& r : rects) out.emplace_back(r.left, r.top, r.right, r.bottom);
  return out;
}

TEST(PageGeometry, InsetsAreasAndBoxesForOneAndTwoPages) {
  struct Case {
    PageShape view;
    SIZE textArea;
    std::vector<RECT> drawBoxes;  // in the 1024 x 755 bitmap
    std::vector<RECT> hitBoxes;   // in client coordinates
  };
  const Case cases[] = {
      // One page: insets 65 / 60 / 75, the 88-pixel band and 20 pixels of footer room.
      {{0, 0, false, false}, {874, 522}, {{75, 65, 949, 607}}, {{75, 153, 949, 675}}},
      // The wide view gives the band's 88 pixels to the page; hit boxes move up.
      {{0, 0, false, true}, {874, 610}, {{75, 65, 949, 695}}, {{75, 65, 949, 675}}},
      // Margins widen every inset; the bottom one twice.
      {{10, 5, false, false}, {864, 492}, {{80, 75, 944, 587}}, {{80, 163, 944, 655}}},
      // Two pages: the gap is twice a side inset, each page half of what is left.
      {{0, 0, true, false},
       {362, 522},
       {{75, 65, 437, 607}, {587, 65, 949, 607}},
       {{75, 153, 437, 675}, {587, 153, 949, 675}}},
      {{0, 5, true, true},
       {352, 610},
       {{80, 65, 432, 695}, {592, 65, 944, 695}},
       {{80, 65, 432, 675}, {592, 65, 944, 675}}},
      // Pages running right to left: the spread's first page is the right one.
      {{0, 0, true, false, true},
       {362, 522},
       {{587, 65, 949, 607}, {75, 65, 437, 607}},
       {{587, 153, 949, 675}, {75, 153, 437, 675}}},
      {{0, 0, false, false, true}, {874, 522}, {{75, 65, 949, 607}}, {{75, 153, 949, 675}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.view.heightMargin << " " << c.view.widthMargin << " " << c.view.twoPageView
                                      << " " << c.view.wideView << " " << c.view.rightToLeft);
    const PageGeometry geometry = PageGeometry::of(c.view);
    const SIZE area = geometry.textArea(1024, 755);
    EXPECT_EQ(area.cx, c.textArea.cx);
    EXPECT_EQ(area.cy, c.textArea.cy);
    EXPECT_EQ(corners(geometry.drawBoxes(RECT{0, 0, 1024, 755})), corners(c.drawBoxes));
    EXPECT_EQ(corners(geometry.hitBoxes(1024, 755)), corners(c.hitBoxes));
    // The page is laid out exactly as wide as the box it is drawn into.
    for (const RECT& box : c.drawBoxes) EXPECT_EQ(box.right - box.left, area.cx);
  }
}

TEST(PageGeometry, PrePaginatedPagesOfASpreadMeetInTheMiddle) {
  struct Case {
    bool rightToLeft;
    SIZE first, second;           // the spread's pre-paginated pages
    std::vector<RECT> drawBoxes;  // first page's box, then the second's
  };
  const SIZE wide{900, 600}, narrow{600, 900}, none{0, 0};
  const Case cases[] = {
      // Pages as wide as their half fill it, meeting at x 512.
      {false, wide, wide, {{75, 65, 512, 607}, {512, 65, 949, 607}}},
      // Narrower pages keep their side of the middle.
      {false, narrow, narrow, {{151, 65, 512, 607}, {512, 65, 873, 607}}},
      {true, narrow, wide, {{512, 65, 873, 607}, {75, 65, 512, 607}}},
      // The last spread of an odd page count: its first page still at the middle.
      {false, narrow, none, {{151, 65, 512, 607}, {512, 65, 949, 607}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rightToLeft << " " << c.first.cx << " " << c.second.cx);
    PageGeometry geometry = PageGeometry::of({0, 0, true, false, c.rightToLeft});
    geometry.fixedPages[0] = c.first;
    geometry.fixedPages[1] = c.second;
    EXPECT_EQ(corners(geometry.drawBoxes(RECT{0, 0, 1024, 755})), corners(c.drawBoxes));
    // Points are tested against the same columns, below the title band.
    std::vector<RECT> hitBoxes = c.drawBoxes;
    for (RECT& box : hitBoxes) {
      box.top = 153;
      box.bottom = 675;
    }
    EXPECT_EQ(corners(geometry.hitBoxes(1024, 755)), corners(hitBoxes));
  }
}

TEST(PageGeometry, PagesRunRightToLeftByTheSpineOrElseTheLanguage) {
  struct Case {
    const char16_t* progression;
    const char16_t* language;
    bool rightToLeft;
  };
  const Case cases[] = {{u"rtl", u"en", true},        {u"ltr", u"ar", false},  {u"default", u"ar", true},
                        {u"", u"he-IL", true},        {nullptr, u"FA", true},  {u"", u"en", false},
                        {u"default", nullptr, false}, {u"", u"arabic", false}, {u"", u"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(PagesRunRightToLeft(c.progression, c.language), c.rightToLeft)
        << (c.progression ? lumeno::utf16ToUtf8(c.progression) : "(none)") << " "
        << (c.language ? lumeno::utf16ToUtf8(c.language) : "(none)");
  }
}

TEST(PageGeometry, ATinyWindowStillLaysOutOnePixel) {
  const SIZE area = PageGeometry::of({0, 0, true, false}).textArea(100, 100);
  EXPECT_EQ(area.cx, 1);
  EXPECT_EQ(area.cy, 1);
}

TEST(PageGeometry, FooterNumbersAndPercentages) {
  struct Case {
    bool twoPages, wide, percent;
    FooterState state;
    std::vector<FooterText> expected;
    bool rightToLeft = false;
  };
  const Case cases[] = {
      {false, false, false, {{5, 0}, 20, false, 0.0}, {{512, 627, u"5 / 20"}}},
      {false, false, true, {{5, 0}, 20, true, 30.0}, {{512, 627, u"5 / 20 (30.00%)"}}},
      {false, true, true, {{1, 0}, 1, true, 100.0}, {{512, 715, u"1 / 1 (100.00%)"}}},
      // A spread: the left number has no percentage, the right one has.
      {true, false, true, {{5, 6}, 20, true, 33.3}, {{256, 627, u"5 / 20"}, {768, 627, u"6 / 20 (33.30%)"}}},
      {true, false, false, {{19, 20}, 20, false, 0.0}, {{256, 627, u"19 / 20"}, {768, 627, u"20 / 20"}}},
      // The last spread of an odd page count holds only its left page, which
      // then carries the percentage.
      {true, false, true, {{21, 0}, 21, true, 100.0}, {{256, 627, u"21 / 21 (100.00%)"}}},
      // A blank half of a spread has no number; the page beside it has one,
      // with the percentage.
      {true, false, true, {{0, 1}, 3, true, 20.5}, {{768, 627, u"1 / 3 (20.50%)"}}},
      {true, false, true, {{2, 0}, 3, true, 61.0}, {{256, 627, u"2 / 3 (61.00%)"}}},
      // While the layout goes on the total is marked as an estimate.
      {false, false, false, {{5, 0}, 50, false, 0.0, true}, {{512, 627, u"5 / 약 50"}}},
      {true,
       false,
       true,
       {{5, 6}, 50, true, 33.3, true},
       {{256, 627, u"5 / 약 50"}, {768, 627, u"6 / 약 50 (33.30%)"}}},
      // Pages running right to left number the right page first.
      {true, false, true, {{5, 6}, 20, true, 33.3}, {{768, 627, u"5 / 20"}, {256, 627, u"6 / 20 (33.30%)"}}, true},
  };

  for (const Case& c : cases) {
    const PageGeometry geometry = PageGeometry::of({0, 0, c.twoPages, c.wide, c.rightToLeft});
    FooterState state = c.state;
    state.showPercent = c.percent;
    const auto footers = Footers(geometry, RECT{0, 0, 1024, 755}, state);
    ASSERT_EQ(footers.size(), c.expected.size());
    for (size_t i = 0; i < footers.size(); ++i) {
      EXPECT_EQ(footers[i].x, c.expected[i].x);
      EXPECT_EQ(footers[i].y, c.expected[i].y);
      EXPECT_EQ(footers[i].text, c.expected[i].text);
    }
  }
}

TEST(PageGeometry, MemoIconsSitAtTheEndOfEachMemosLastRectangle) {
  const std::vector<DrawRecord> records = {
      {10, 20, 100, 100, 300, 120},  // memo 10-20 starts
      {10, 20, 100, 140, 180, 160},  // and ends
      {30, 40, 200, 200, 260, 220},  // a highlight, not a memo
      {50, 90, 100, 300, 400, 320},  // a memo going on past the page
  };
  const std::vector<NoteRange> notes = {{3, 10, 20}, {2, 30, 40}, {3, 50, 90}, {3, 60, 70}, {1, 10, 20}};
  const auto spots = MemoIconSpots(records, notes);
  ASSERT_EQ(spots.size(), 2u);
  EXPECT_EQ(spots[0].x, 180);
  EXPECT_EQ(spots[0].y, 160);
  EXPECT_EQ(spots[1].x, 400);
  EXPECT_EQ(spots[1].y, 320);
  EXPECT_TRUE(MemoIconSpots({}, notes).empty());
}

TEST(PageGeometry, LinksGoOutWholeOrSplitAtTheFirstHash) {
  struct Case {
    std::u16string href;
    bool external;
    std::u16string file, anchor;
  };
  const Case cases[] = {
      {u"http://example.com/a#b", true, u"http://example.com/a#b", u""},
      {u"https://example.com/", true, u"https://example.com/", u""},
      {u"mailto:someone@example.com", true, u"mailto:someone@example.com", u""},
      {u"chapter2.xhtml#figure", false, u"chapter2.xhtml", u"figure"},
      {u"chapter2.xhtml#a#b", false, u"chapter2.xhtml", u"a#b"},
      {u"../Text/chapter3.xhtml", false, u"../Text/chapter3.xhtml", u""},
      {u"#note1", false, u"", u"note1"},
      // Only these exact schemes at the very start leave the book.
      {u"HTTP://example.com", false, u"HTTP://example.com", u""},
      {u"ftp://example.com#x", false, u"ftp://example.com", u"x"},
  };
  for (const Case& c : cases) {
    const HrefParts target = SplitLink(c.href);
    EXPECT_EQ(target.external, c.external) << std::string(c.href.begin(), c.href.end());
    EXPECT_EQ(target.file, c.file);
    EXPECT_EQ(target.anchor, c.anchor);
  }
}

}  // namespace
}  // namespace Qorin
