// The PDF player's page arithmetic; see pdf_page_layout.h.
#include "reader_pdf/pdf_page_layout.h"

#include <algorithm>
#include <cmath>

namespace Qorin {

namespace {

// A page fitted into (maxWidth, maxHeight) keeping its proportions; 0 x 0
// for a page without a usable size or no room, so no division by zero or
// overflow reaches the sizes.
SIZE Fit(PdfPageSize page, int32_t maxWidth, int32_t maxHeight) {
  if (!(page.width > 0) || !(page.height > 0) || !std::isfinite(page.width) || !std::isfinite(page.height))
    return SIZE{0, 0};
  const float scale = std::min(float(maxWidth) / page.width, float(maxHeight) / page.height);
  if (!(scale > 0)) return SIZE{0, 0};
  return SIZE{int32_t(page.width * scale), int32_t(page.height * scale)};
}

int32_t Truncated(int32_t side, float zoom) { return int32_t(float(side) * zoom); }

void Move(RECT& rect, int32_t dx, int32_t dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

// Slides a rectangle no larger than the content back inside it.
void KeepInside(RECT& rect, SIZE content) {
  if (rect.left < 0) Move(rect, -rect.left, 0);
  if (rect.right > content.cx) Move(rect, content.cx - rect.right, 0);
  if (rect.top < 0) Move(rect, 0, -rect.top);
  if (rect.bottom > content.cy) Move(rect, 0, content.cy - rect.bottom);
}

}  // namespace

SIZE PdfPageLayout::Zoomed(SIZE size) const { return SIZE{Truncated(size.cx, zoom), Truncated(size.cy, zoom)}; }

void PdfPageLayout::UpdateGap() { gap = twoPageView ? (clientWidth % 2 == 0 ? 2 : 1) : 0; }

void PdfPageLayout::NormalisePages() {
  currentPage = std::clamp(currentPage, 0, std::max(0, pageCount - 1));
  if (!twoPageView) return;
  const int32_t p = currentPage;
  const bool even = p % 2 == 0;
  int32_t left;
  int32_t right;
  if (pageDirection == 0) {
    // Left to right: the lower page on the left; with the first side set,
    // page 0 stands alone on the right.
    const bool pairStartsHere = whichSideIsFirst == 0 ? even : !even;
    left = pairStartsHere ? p : p - 1;
    right = left + 1;
  } else {
    // Right to left: the higher page on the left; unless the first side is
    // 1, page 0 stands alone on the left.
    const bool pairStartsHere = whichSideIsFirst == 1 ? even : !even;
    right = pairStartsHere ? p : p - 1;
    left = right + 1;
  }
  currentPage = left;
  rightPage = right;
}

bool PdfPageLayout::CanGoForward() const {
  if (twoPageView) {
    if (whichSideIsFirst == 1) return pageDirection == 0 ? rightPage < pageCount - 1 : rightPage > 1;
    return pageDirection == 0 ? currentPage + 2 < pageCount : currentPage > 1;
  }
  return pageDirection == 0 ? currentPage < pageCount - 1 : currentPage > 0;
}

bool PdfPageLayout::CanGoBack() const {
  return pageDirection == 0 ? currentPage > 0 : currentPage < pageCount - 1;
}

void PdfPageLayout::LayoutPages(const std::function<PdfPageSize(int32_t page)>& sizeOf) {
  titleBand = wideView ? 0 : kTitleBand;
  if (!twoPageView) {
    leftSize = IsPage(currentPage) ? Fit(sizeOf(currentPage), clientWidth, clientHeight - titleBand) : SIZE{0, 0};
    rightSize = SIZE{0, 0};
  } else {
    const int32_t maxWidth = clientWidth / 2 - (gap == 2 ? 1 : 0);
    const int32_t maxHeight = clientHeight - kSpreadBottomRoom - titleBand;
    leftSize = IsPage(currentPage) ? Fit(sizeOf(currentPage), maxWidth, maxHeight) : SIZE{0, 0};
    rightSize = IsPage(rightPage) ? Fit(sizeOf(rightPage), maxWidth, maxHeight) : SIZE{0, 0};
    // An empty half takes the size of the page beside it, so a lone first
    // or last page stands where it would in a full spread.
    if (leftSize.cx == 0) leftSize = rightSize;
    if (rightSize.cx == 0) rightSize = leftSize;
  }
  PlaceView();
}

void PdfPageLayout::PlaceView() {
  if (nextPageScale == 1) {
    zoom = 1.0f;
    contentSize = SIZE{gap + leftSize.cx + rightSize.cx, std::max(leftSize.cy, rightSize.cy)};
    view = RECT{0, 0, contentSize.cx, contentSize.cy};
    return;
  }
  const SIZE left = Zoomed(leftSize);
  const SIZE right = Zoomed(rightSize);
  contentSize = SIZE{left.cx + right.cx + gap, std::max(right.cy, left.cy)};
  const int32_t width = std::min(contentSize.cx, clientWidth);
  const int32_t height = std::min(contentSize.cy, AreaHeight());
  switch (nextPageFocus) {
    case 0:
      view = RECT{0, 0, width, height};
      break;
    case 1:
      view = RECT{contentSize.cx - width, 0, contentSize.cx, height};
      break;
    case 2:
      if (zoom == 1.0f) {
        view = RECT{0, 0, leftSize.cx + rightSize.cx + gap, std::max(leftSize.cy, rightSize.cy)};
      } else {
        view = RECT{view.left, view.top, view.left + width, view.top + height};
        // A smaller next page would leave the kept place partly outside
        // it: slide the view back onto the content.
        KeepInside(view, contentSize);
      }
      break;
    default:
      break;
  }
}

void PdfPageLayout::ZoomView() {
  const SIZE right = twoPageView ? rightSize : SIZE{0, 0};
  const int32_t tallest = std::max(leftSize.cy, right.cy);
  contentSize = SIZE{Truncated(leftSize.cx, zoom) + Truncated(right.cx, zoom) + gap, Truncated(tallest, zoom)};
  view = RECT{0, 0, std::min(contentSize.cx, clientWidth), std::min(contentSize.cy, AreaHeight())};
  // Nothing to show (no page could be read): no centre to keep.
  if (contentSize.cx <= 0 || contentSize.cy <= 0) return;
  const float ratio = std::min(float(AreaHeight()) / float(contentSize.cy), float(clientWidth) / float(contentSize.cx));
  const float centreX = float(clientWidth / 2) * zoom;
  const float centreY = float(AreaHeight() / 2) * zoom;
  Move(view, int32_t(centreX - centreX * ratio), int32_t(centreY - centreY * ratio));
  KeepInside(view, contentSize);
}

void PdfPageLayout::ScrollView(int32_t dx, int32_t dy) {
  if (view.left > 0 && dx < 0) Move(view, std::max(dx, -view.left), 0);
  if (view.right < contentSize.cx && dx > 0) Move(view, std::min(dx, contentSize.cx - view.right), 0);
  if (view.top > 0 && dy < 0) Move(view, 0, std::max(dy, -view.top));
  if (view.bottom < contentSize.cy && dy > 0) Move(view, 0, std::min(dy, contentSize.cy - view.bottom));
}

}  // namespace Qorin
