// The PDF player's page arithmetic, kept apart from the engine and the
// drawing so it can be checked case by case: which two pages form a spread
// (by reading direction and first side), whether a page move is possible,
// fitting one page or a spread into the client area, the content size and
// the shown part of it ("view") at a zoom, zooming around the view's
// centre, and scrolling within the content.
//
// Coordinates: the content is the page or the spread (left page, gap,
// right page) at the current zoom, from (0, 0); `view` is the part of it
// the client area above the title band shows.  Sizes at zoom 1 are whole pixels.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace Qorin {

// The size of a page in pixels at zoom 1 (mupdf_core.h); 0 x 0 when the
// page cannot be read.
struct PdfPageSize {
  float width = 0;
  float height = 0;
};

struct PdfPageLayout {
  // The band at the bottom of the client area left for the window's title
  // bar, and the room kept free below a spread.
  static constexpr int32_t kTitleBand = 88;
  static constexpr int32_t kSpreadBottomRoom = 40;

  // Settings.
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  bool twoPageView = false;
  bool wideView = false;
  int32_t pageDirection = 0;    // 0 left to right; any other value right to left
  int32_t whichSideIsFirst = 0;
  int32_t nextPageScale = 0;    // 1: every page turn returns to zoom 1
  int32_t nextPageFocus = 2;    // after a turn: 0 top left, 1 top right, 2 keep the place
  float zoom = 1.0f;

  // State.
  int32_t pageCount = 0;
  int32_t currentPage = 0;  // the page shown, in a spread the left one (may be -1 or pageCount: an empty half)
  int32_t rightPage = 0;    // the right page of a spread (may be -1 or pageCount)
  int32_t gap = 0;          // pixels between the pages of a spread
  int32_t titleBand = kTitleBand;
  SIZE leftSize{};   // fitted at zoom 1
  SIZE rightSize{};  // fitted at zoom 1; 0 x 0 in the one-page view
  SIZE contentSize{};
  RECT view{};

  // The gap for the client width: 0 in the one-page view; in a spread 2
  // for an even width and 1 for an odd one.
  void UpdateGap();
  // Clamps currentPage to the book and, in a spread, sets the pair
  // (currentPage, rightPage) of the page by direction and first side.
  void NormalisePages();
  // Whether a move forward (towards the right-hand side of the screen) or
  // back is possible.
  bool CanGoForward() const;
  bool CanGoBack() const;
  // Fits the page or the spread into the client area at zoom 1, then
  // places the view (PlaceView).  `sizeOf` answers a page's size.
  void LayoutPages(const std::function<PdfPageSize(int32_t page)>& sizeOf);
  // The content size and view after a page change, by nextPageScale and
  // nextPageFocus.
  void PlaceView();
  // The content size and view after a zoom change: the view keeps the
  // client area's centre where it was, within the content.
  void ZoomView();
  // Moves the view by (dx, dy), never beyond the content.
  void ScrollView(int32_t dx, int32_t dy);

  // The height the pages are shown in: the client less the title band, so
  // a zoomed page can be scrolled until its bottom shows above the band.
  int32_t AreaHeight() const { return clientHeight - titleBand; }
  // Whether `page` is a page of the book.
  bool IsPage(int32_t page) const { return page >= 0 && page < pageCount; }
  // A fitted size at the current zoom, each side truncated.
  SIZE Zoomed(SIZE size) const;
};

}  // namespace Qorin
