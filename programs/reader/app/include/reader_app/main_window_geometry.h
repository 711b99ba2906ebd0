// The main window's arithmetic, kept apart from the widgets so it can be
// checked case by case: the first window rectangle from the saved one, the
// page under a click on the page slider, the zones of the client area that
// keys and clicks depend on, the resize borders of the frameless window,
// where the selection tool-tip goes, and when the end-of-book hint shows.
// Rectangles are RECTs (right and bottom exclusive); points are client
// coordinates from 0.
#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>
#include <cstdint>

#include "platform/types.h"

namespace Qorin {

inline constexpr int32_t kDefaultWindowWidth = 1024, kDefaultWindowHeight = 755;
inline constexpr int32_t kMinWindowWidth = 665, kMinWindowHeight = 334;
inline constexpr int32_t kMaxWindowWidth = 2000, kMaxWindowHeight = 1200;
// The band across the top of the client area that belongs to the toolbar.
inline constexpr int32_t kToolbarBand = 88;

// The window's first rectangle from the saved one (the default size centred
// in the work area when none was saved yet): moved back on screen,
// given the default size where it lay off the virtual screen, limited to
// the window's size range, and one pixel smaller than a work area it would
// exactly fill (which would make it look maximised).
RECT ComputeInitialRect(RECT saved, RECT virtualScreen, RECT workArea);

// The page a click on the slider asks for: the cursor's share of the
// slider's length times the page count, within the book's pages (0 when
// there is no book); a right-to-left book counts from the other end.
int32_t SliderTargetPage(double cursorX, double sliderLeft, double sliderRight, int32_t pageCount, bool reversed);

// The zones of a client area of width w and height h.
struct ClientZones {
  int32_t w = 0, h = 0;
  bool LeftTurn(QPoint p) const { return p.x() < 55 && p.y() > kToolbarBand; }
  bool RightTurn(QPoint p) const { return p.x() > w - 55 && p.y() > kToolbarBand; }
  bool SliderBand(QPoint p) const { return p.x() > 10 && p.x() < w - 10 && p.y() >= h - 55 && p.y() < h; }
  bool BottomBand(QPoint p) const { return p.y() >= h - 55 && p.y() < h; }
  bool BottomRightGrip(QPoint p) const { return p.x() >= w - 10 && p.x() < w && p.y() >= h - 10 && p.y() < h; }
  bool BottomLeftGrip(QPoint p) const { return p.x() < 10 && p.y() > h - 10; }
  bool WideToolbarStrip(QPoint p) const { return p.y() <= 45 && p.x() < w; }
};

// The window border a point grabs to resize the frameless window: 34-pixel
// corners and 4-pixel edges, corners first; none inside.
Qt::Edges ResizeEdgesAt(QPoint p, int32_t w, int32_t h);

// Where the selection tool-tip of size `tip` goes (its top-left) for a
// release at `p`, beside the band of lines the selection covers (`top` to
// `bottom`) and never over it: below the band where it fits, else above
// it, else at the side of `p`; it starts 20 pixels right of `p` and stays
// inside the window.
QPoint ToolTipPlace(QPoint p, int32_t top, int32_t bottom, QSize tip, int32_t clientWidth, int32_t clientHeight);

// Whether the "continue with the next volume" hint is due on this page.
struct HintState {
  int32_t pageCount = 0, currentPage = 0, viewKind = -1;
  bool imageTwoPageView = false, textTwoPageView = false, reversed = false;
};
bool EndOfBookHintDue(const HintState& state);

}  // namespace Qorin
