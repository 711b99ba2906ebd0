// The main window's arithmetic: the first rectangle, the slider's page, the
// resize borders, the tool-tip's anchor, the client zones and the
// end-of-book hint, case by case.
#include "reader_app/main_window_geometry.h"

#include <gtest/gtest.h>

#include <QRect>

#include "reader/costra.h"

namespace Qorin {
namespace {

QRect toQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

TEST(ComputeInitialRect, MovesOnScreenLimitsAndAvoidsFillingTheWorkArea) {
  const RECT screen{0, 0, 1920, 1080};
  const RECT work{0, 0, 1920, 1040};
  struct Case {
    RECT saved;
    RECT expected;
  } cases[] = {
      {{100, 50, 1124, 805}, {100, 50, 1124, 805}},       // kept as it was
      {{-300, 50, 700, 805}, {0, 50, 1000, 805}},         // left of the screen: left 0, width kept
      {{-2000, 50, -900, 805}, {0, 50, 1100, 805}},       // entirely off to the left: left 0, width kept
      {{2500, 50, 3300, 805}, {0, 50, 1024, 805}},        // beyond the right edge
      {{100, 1500, 1124, 2000}, {100, 0, 1124, 755}},     // below the screen: default height
      {{0, 0, 0, 0}, {448, 142, 1472, 897}},              // nothing saved yet: the default size, centred
      {{10, 10, 2510, 1510}, {10, 10, 2010, 1210}},       // too big: 2000 x 1200
      {{10, 10, 400, 200}, {10, 10, 675, 344}},           // too small: 665 x 334
      {{0, 0, 1920, 1040}, {0, 0, 1919, 1039}},           // exactly the work area
  };
  for (const Case& c : cases)
    EXPECT_EQ(toQRect(ComputeInitialRect(c.saved, screen, work)), toQRect(c.expected)) << c.saved.left;
  // A first start on a work area smaller than the default size (below a
  // top panel) starts at the work area's corner.
  const RECT small{0, 30, 900, 700};
  EXPECT_EQ(toQRect(ComputeInitialRect({0, 0, 0, 0}, {0, 0, 900, 700}, small)), QRect(0, 30, 1024, 755));
}

TEST(SliderTargetPage, StaysWithinTheBooksPages) {
  struct Case {
    double x;
    int32_t pages;
    bool reversed;
    int32_t expected;
  } cases[] = {
      {76, 120, false, 0},     // the slider's left end
      {20, 120, false, 0},     // left of its start
      {80, 120, false, 0},     // below page 1 counts as 0
      {476, 120, false, 60},   // the middle
      {876, 120, false, 119},  // the right end asks for the last page, not one past it
      {999, 120, false, 119},  // beyond it
      {76, 120, true, 119},    // a right-to-left book's left end is its last page
      {876, 120, true, 0},
      {476, 0, false, 0},      // no book
  };
  for (const Case& c : cases)
    EXPECT_EQ(SliderTargetPage(c.x, 76, 876, c.pages, c.reversed), c.expected) << c.x << " " << c.reversed;
}

TEST(ResizeEdgesAt, CornersBeforeEdgesAndInclusiveBounds) {
  const int w = 1000, h = 700;
  struct Case {
    QPoint point;
    Qt::Edges expected;
  } cases[] = {
      {{999, 0}, Qt::TopEdge | Qt::RightEdge},   {{967, 33}, Qt::TopEdge | Qt::RightEdge},
      {{0, 0}, Qt::TopEdge | Qt::LeftEdge},      {{33, 33}, Qt::TopEdge | Qt::LeftEdge},
      {{500, 3}, Qt::TopEdge},                   {{500, 4}, {}},
      {{999, 699}, Qt::BottomEdge | Qt::RightEdge}, {{10, 680}, Qt::BottomEdge | Qt::LeftEdge},
      {{500, 697}, Qt::BottomEdge},              {{500, 696}, {}},
      {{3, 300}, Qt::LeftEdge},                  {{4, 300}, {}},
      {{997, 300}, Qt::RightEdge},               {{996, 300}, {}},
      {{34, 34}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ResizeEdgesAt(c.point, w, h), c.expected) << c.point.x() << "," << c.point.y();
}

TEST(ToolTipPlace, BesideTheSelectionNeverOverIt) {
  const QSize tip(100, 89);
  const struct {
    QPoint release;
    int32_t top, bottom;
    QPoint expected;
  } cases[] = {
      {{300, 200}, 150, 220, {320, 224}},   // below the selected lines
      {{300, 640}, 560, 660, {320, 467}},   // no room below: above them
      {{950, 200}, 150, 220, {900, 224}},   // kept inside at the right
      {{300, 400}, 20, 690, {320, 356}},    // lines from top to bottom: beside the point
      {{950, 400}, 20, 690, {830, 356}},    // ... on the side with room
  };
  for (const auto& c : cases) {
    const QPoint at = ToolTipPlace(c.release, c.top, c.bottom, tip, 1000, 700);
    EXPECT_EQ(at, c.expected) << c.release.x() << "," << c.release.y();
    const QRect placed(at, tip);
    EXPECT_TRUE(QRect(0, 0, 1000, 700).contains(placed));
    // Never over the selected lines, unless they fill the page's height.
    if (c.bottom - c.top < 700 - 2 * 89) EXPECT_FALSE(placed.intersects(QRect(0, c.top, 1000, c.bottom - c.top)));
    else EXPECT_FALSE(placed.contains(c.release));
  }
}

TEST(ClientZones, TurnZonesSliderBandAndGrips) {
  const ClientZones zones{1000, 700};
  EXPECT_TRUE(zones.LeftTurn({54, 89}));
  EXPECT_FALSE(zones.LeftTurn({54, 88}));
  EXPECT_FALSE(zones.LeftTurn({55, 300}));
  EXPECT_TRUE(zones.RightTurn({946, 300}));
  EXPECT_FALSE(zones.RightTurn({945, 300}));
  EXPECT_TRUE(zones.SliderBand({11, 645}));
  EXPECT_FALSE(zones.SliderBand({10, 645}));
  EXPECT_FALSE(zones.SliderBand({500, 644}));
  EXPECT_TRUE(zones.BottomRightGrip({990, 690}));
  EXPECT_TRUE(zones.BottomLeftGrip({9, 691}));
  EXPECT_FALSE(zones.BottomLeftGrip({9, 690}));
  EXPECT_TRUE(zones.WideToolbarStrip({500, 45}));
  EXPECT_FALSE(zones.WideToolbarStrip({500, 46}));
}

TEST(EndOfBookHintDue, FirstMatchingCaseDecides) {
  struct Case {
    HintState state;
    bool expected;
  } cases[] = {
      // count, current, view kind, image two-page, text two-page, reversed
      {{10, 8, kViewEpub, false, false, false}, false},
      {{10, 9, kViewEpub, false, false, false}, true},
      {{10, 8, kViewEpub, false, true, false}, true},  // a spread: already at the second-to-last index
      {{10, 7, kViewEpub, false, true, false}, false},
      {{10, 9, kViewPdf, false, false, false}, false},  // single image pages: only past the last index
      {{10, 10, kViewPdf, false, false, false}, true},
      {{10, 9, kViewPdf, true, false, false}, true},
      {{10, 9, kViewPdf, true, false, true}, false},
      {{10, 10, kViewQzxImage, true, false, true}, true},
      {{10, 9, kViewQzxText, true, false, false}, true},  // image two-page view does not apply to text
  };
  for (const Case& c : cases)
    EXPECT_EQ(EndOfBookHintDue(c.state), c.expected)
        << c.state.currentPage << " kind " << c.state.viewKind << " " << c.state.imageTwoPageView
        << c.state.textTwoPageView << c.state.reversed;
}

}  // namespace
}  // namespace Qorin
