// The PDF player's page arithmetic case by case: spread pairs by direction
// and first side, whether a move is possible, fitting pages, the view after
// a page turn, zooming around the centre and scrolling within the content.
#include "reader_pdf/pdf_page_layout.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

PdfPageLayout Spread(int32_t direction, int32_t firstSide, int32_t pageCount) {
  PdfPageLayout layout;
  layout.twoPageView = true;
  layout.pageDirection = direction;
  layout.whichSideIsFirst = firstSide;
  layout.pageCount = pageCount;
  return layout;
}

TEST(PdfPageLayout, NormalisePagesPairsPagesByDirectionAndFirstSide) {
  struct Case {
    int32_t direction, firstSide, pageCount, page, left, right;
  };
  const Case cases[] = {
      // Left to right, first page on the left beside page 1.
      {0, 0, 10, 5, 4, 5},
      {0, 0, 10, 6, 6, 7},
      {0, 0, 10, 14, 8, 9},  // clamped to the last page first
      {0, 0, 10, -3, 0, 1},
      // Left to right, first page alone on the right.
      {0, 1, 10, 0, -1, 0},
      {0, 1, 10, 1, 1, 2},
      {0, 1, 10, 9, 9, 10},  // the last page alone on the left
      // Right to left, first page alone... on the right (first side 1).
      {1, 1, 10, 0, 1, 0},
      {1, 1, 10, 3, 3, 2},
      {1, 1, 9, 8, 9, 8},  // the last page alone on the right
      // Right to left, first page alone on the left.
      {1, 0, 10, 0, 0, -1},
      {1, 0, 10, 3, 4, 3},
      {1, 2, 10, 2, 2, 1},
  };
  for (const Case& c : cases) {
    PdfPageLayout layout = Spread(c.direction, c.firstSide, c.pageCount);
    layout.currentPage = c.page;
    layout.NormalisePages();
    EXPECT_EQ(layout.currentPage, c.left) << c.direction << " " << c.firstSide << " page " << c.page;
    EXPECT_EQ(layout.rightPage, c.right) << c.direction << " " << c.firstSide << " page " << c.page;
  }
  PdfPageLayout single;
  single.pageCount = 10;
  single.currentPage = 12;
  single.NormalisePages();
  EXPECT_EQ(single.currentPage, 9);
}

TEST(PdfPageLayout, CanGoForwardAndBackFollowTheReadingDirection) {
  struct Case {
    bool twoPages;
    int32_t direction, firstSide, left, right;
    bool forward, back;
  };
  const Case cases[] = {
      {true, 0, 0, 6, 7, true, true},     {true, 0, 0, 8, 9, false, true},  {true, 0, 0, 0, 1, true, false},
      {true, 0, 1, -1, 0, true, false},   {true, 0, 1, 9, 10, false, true}, {true, 0, 1, 7, 8, true, true},
      {true, 1, 1, 1, 0, false, true},    {true, 1, 1, 9, 8, true, false},  {true, 1, 0, 0, -1, false, true},
      {true, 1, 0, 2, 1, true, true},     {false, 0, 0, 9, 0, false, true}, {false, 0, 0, 0, 0, true, false},
      {false, 1, 0, 0, 0, false, true},   {false, 1, 0, 9, 0, true, false},
  };
  for (const Case& c : cases) {
    PdfPageLayout layout = Spread(c.direction, c.firstSide, 10);
    layout.twoPageView = c.twoPages;
    layout.currentPage = c.left;
    layout.rightPage = c.right;
    EXPECT_EQ(layout.CanGoForward(), c.forward) << c.twoPages << c.direction << c.firstSide << " " << c.left;
    EXPECT_EQ(layout.CanGoBack(), c.back) << c.twoPages << c.direction << c.firstSide << " " << c.left;
  }
}

TEST(PdfPageLayout, SpreadsFitHalfTheClientLessTheGap) {
  struct Case {
    int32_t clientWidth, gap, pageWidth;
  };
  // A wide page is bound by the width: half the client, less 1 for a gap of 2.
  const Case cases[] = {{1001, 1, 500}, {1000, 2, 499}};
  for (const Case& c : cases) {
    PdfPageLayout layout = Spread(0, 0, 10);
    layout.clientWidth = c.clientWidth;
    layout.clientHeight = 1000;
    layout.nextPageScale = 1;
    layout.UpdateGap();
    layout.NormalisePages();
    layout.LayoutPages([](int32_t) { return PdfPageSize{1000, 100}; });
    EXPECT_EQ(layout.gap, c.gap);
    EXPECT_EQ(layout.leftSize.cx, c.pageWidth);
    EXPECT_EQ(layout.rightSize.cx, c.pageWidth);
    EXPECT_EQ(layout.contentSize.cx, 2 * c.pageWidth + c.gap);
  }
}

TEST(PdfPageLayout, PagesFitTheAreaAboveTheTitleBandAndAnEmptyHalfTakesItsNeighboursSize) {
  PdfPageLayout single;
  single.clientWidth = 1024;
  single.clientHeight = 755;
  single.pageCount = 3;
  single.LayoutPages([](int32_t) { return PdfPageSize{500, 1334}; });
  EXPECT_EQ(single.leftSize.cx, 250);
  EXPECT_EQ(single.leftSize.cy, 667);
  EXPECT_EQ(single.rightSize.cx, 0);
  single.wideView = true;
  single.LayoutPages([](int32_t) { return PdfPageSize{500, 1510}; });
  EXPECT_EQ(single.leftSize.cy, 755);

  PdfPageLayout spread = Spread(0, 1, 10);
  spread.clientWidth = 1000;
  spread.clientHeight = 768;
  spread.UpdateGap();
  spread.NormalisePages();  // (-1, 0)
  spread.LayoutPages([](int32_t page) { return page == 0 ? PdfPageSize{400, 1280} : PdfPageSize{0, 0}; });
  // 640 = 768 less the 40 below a spread and the title band.
  EXPECT_EQ(spread.rightSize.cx, 200);
  EXPECT_EQ(spread.rightSize.cy, 640);
  EXPECT_EQ(spread.leftSize.cx, 200);
  EXPECT_EQ(spread.contentSize.cx, 402);

  // A page without a usable size gives no size, never a division by zero.
  PdfPageLayout broken;
  broken.clientWidth = 800;
  broken.clientHeight = 600;
  broken.pageCount = 1;
  broken.LayoutPages([](int32_t) { return PdfPageSize{0, 700}; });
  EXPECT_EQ(broken.leftSize.cx, 0);
  EXPECT_EQ(broken.leftSize.cy, 0);
}

// One 800 x 600 page filling an 800 x 688 client above its title band.
PdfPageLayout FullClientPage(float zoom) {
  PdfPageLayout layout;
  layout.clientWidth = 800;
  layout.clientHeight = 688;
  layout.pageCount = 10;
  layout.leftSize = SIZE{800, 600};
  layout.zoom = zoom;
  return layout;
}

TEST(PdfPageLayout, PageTurnsPlaceTheViewByScaleAndFocus) {
  struct Case {
    int32_t scale, focus;
    float zoom;
    RECT before, after;
    float zoomAfter;
  };
  const Case cases[] = {
      // Back to zoom 1 and the whole page.
      {1, 2, 2.0f, {400, 300, 1200, 900}, {0, 0, 800, 600}, 1.0f},
      // Top left, top right, or the place kept within the page.
      {0, 0, 2.0f, {400, 300, 1200, 900}, {0, 0, 800, 600}, 2.0f},
      {0, 1, 2.0f, {400, 300, 1200, 900}, {800, 0, 1600, 600}, 2.0f},
      {0, 2, 1.5f, {100, 250, 900, 850}, {100, 250, 900, 850}, 1.5f},
      {0, 2, 1.0f, {0, 0, 800, 600}, {0, 0, 800, 600}, 1.0f},
  };
  for (const Case& c : cases) {
    PdfPageLayout layout = FullClientPage(c.zoom);
    layout.nextPageScale = c.scale;
    layout.nextPageFocus = c.focus;
    layout.view = c.before;
    layout.PlaceView();
    EXPECT_EQ(layout.view.left, c.after.left) << c.scale << c.focus;
    EXPECT_EQ(layout.view.top, c.after.top) << c.scale << c.focus;
    EXPECT_EQ(layout.view.right, c.after.right) << c.scale << c.focus;
    EXPECT_EQ(layout.view.bottom, c.after.bottom) << c.scale << c.focus;
    EXPECT_EQ(layout.zoom, c.zoomAfter);
  }
}

TEST(PdfPageLayout, ZoomKeepsTheCentreAndTheViewInsideTheContent) {
  struct Case {
    float zoom;
    SIZE content;
    RECT view;
  };
  const Case cases[] = {
      {2.0f, {1600, 1200}, {400, 300, 1200, 900}},  // centred
      {1.5f, {1200, 900}, {200, 150, 1000, 750}},
      {0.5f, {400, 300}, {0, 0, 400, 300}},  // smaller than the client: all of it
      {1.0f, {800, 600}, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    PdfPageLayout layout = FullClientPage(c.zoom);
    layout.ZoomView();
    EXPECT_EQ(layout.contentSize.cx, c.content.cx) << c.zoom;
    EXPECT_EQ(layout.contentSize.cy, c.content.cy) << c.zoom;
    EXPECT_EQ(layout.view.left, c.view.left) << c.zoom;
    EXPECT_EQ(layout.view.top, c.view.top) << c.zoom;
    EXPECT_EQ(layout.view.right, c.view.right) << c.zoom;
    EXPECT_EQ(layout.view.bottom, c.view.bottom) << c.zoom;
  }
  // No readable page: an empty view, no division by zero.
  PdfPageLayout empty = FullClientPage(2.0f);
  empty.leftSize = SIZE{0, 0};
  empty.ZoomView();
  EXPECT_EQ(empty.view.right, 0);
  EXPECT_EQ(empty.view.bottom, 0);
}

TEST(PdfPageLayout, ScrollingStopsAtTheContentsEdges) {
  struct Case {
    int32_t dx, dy;
    RECT view;
  };
  const Case cases[] = {
      {-100, 50, {300, 350, 1100, 950}},
      {-500, -400, {0, 0, 800, 600}},
      {500, 400, {800, 600, 1600, 1200}},
      {0, 0, {400, 300, 1200, 900}},
  };
  for (const Case& c : cases) {
    PdfPageLayout layout = FullClientPage(2.0f);
    layout.ZoomView();
    layout.ScrollView(c.dx, c.dy);
    EXPECT_EQ(layout.view.left, c.view.left) << c.dx << "," << c.dy;
    EXPECT_EQ(layout.view.top, c.view.top) << c.dx << "," << c.dy;
    EXPECT_EQ(layout.view.right, c.view.right) << c.dx << "," << c.dy;
    EXPECT_EQ(layout.view.bottom, c.view.bottom) << c.dx << "," << c.dy;
  }
}

}  // namespace
}  // namespace Qorin
