// Scaling a pre-paginated page into the host's area.
#include "fixed_pages.h"

#include <algorithm>

#include "platform/bitmap.h"
#include "platform/device_context.h"

namespace Qorin {

namespace {

// The scrap callback of the off-screen drawing, reporting to the host's in
// its area's coordinates.
struct ScaledScraps {
  EpubScrapDrawCallback callback;
  void* userData;
  SIZE page;
  RECT fitted;

  // Multiplies in 64 bits before dividing, to avoid both overflow and early rounding. With a page
  // 600 wide fitted from 100 to 500, 300 becomes 100 + 300 * 400 / 600 = 300.
  int32_t x(int32_t value) const {
    return fitted.left + int32_t(int64_t(value) * (fitted.right - fitted.left) / page.cx);
  }
  int32_t y(int32_t value) const {
    return fitted.top + int32_t(int64_t(value) * (fitted.bottom - fitted.top) / page.cy);
  }

  // data is the ScaledScraps object, not the host's pointer; the host's own userData is passed on
  // from inside it.
  static void forward(void* data, int32_t part, const RECT* rect, int32_t first, int32_t end) {
    auto& self = *static_cast<ScaledScraps*>(data);
    if (!rect) return;
    const RECT scaled{self.x(rect->left), self.y(rect->top), self.x(rect->right), self.y(rect->bottom)};
    self.callback(self.userData, part, &scaled, first, end);
  }
};

// The reader's paper under the page, so a page that paints no background
// keeps the colour the host gave it.
COLORREF paperUnder(HDC dc, const RECT& area) {
  const lumeno::Bitmap* target = dc ? dc->bitmap() : nullptr;
  if (!target || area.left < 0 || area.top < 0 || area.left >= target->width() || area.top >= target->height())
    return 0xFFFFFF;
  const uint32_t argb = target->pixel(area.left, area.top);
  // The bitmap holds red in the high colour byte and COLORREF in the low one, so the two swap:
  // 0xFFF0E0C0 becomes 0xC0E0F0.
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

}  // namespace

RECT fitPageInto(SIZE page, const RECT& area) {
  const int64_t width = std::max<int64_t>(0, area.right - area.left);
  const int64_t height = std::max<int64_t>(0, area.bottom - area.top);
  if (page.cx <= 0 || page.cy <= 0) return RECT{area.left, area.top, area.left, area.top};
  // Tries the full width first and falls back to the full height. A page of 600 by 800 in 1000 by
  // 600 would be 1333 high, so it becomes 450 by 600.
  int64_t fittedWidth = width, fittedHeight = width * page.cy / page.cx;
  if (fittedHeight > height) {
    fittedHeight = height;
    fittedWidth = height * page.cx / page.cy;
  }
  const int32_t left = area.left + int32_t((width - fittedWidth) / 2);
  const int32_t top = area.top + int32_t((height - fittedHeight) / 2);
  return RECT{left, top, left + int32_t(fittedWidth), top + int32_t(fittedHeight)};
}

POINT pagePointOf(SIZE page, const RECT& fitted, POINT point) {
  const int64_t width = fitted.right - fitted.left, height = fitted.bottom - fitted.top;
  // An empty rectangle, as before a first drawing, would divide by zero.
  if (width <= 0 || height <= 0) return point;
  return POINT{int32_t((int64_t(point.x) - fitted.left) * page.cx / width),
               int32_t((int64_t(point.y) - fitted.top) * page.cy / height)};
}

void drawFittedPage(SIZE page, HDC dc, const RECT& area, EpubScrapDrawCallback scrapDraw, void* userData,
                    const PageDrawing& draw) {
  std::unique_ptr<lumeno::Bitmap> surface = lumeno::Bitmap::create(page.cx, page.cy);
  if (!surface) return;
  const RECT fitted = fitPageInto(page, area);
  const RECT whole{0, 0, page.cx, page.cy};
  // A recording context records the page's own drawing too, before the blit.
  std::unique_ptr<lumeno::DeviceContext> pageDc =
      dc && dc->isRecording() ? lumeno::DeviceContext::createRecording() : std::make_unique<lumeno::DeviceContext>();
  // surface is declared before pageDc and so outlives the context that draws on it.
  pageDc->selectBitmap(surface.get());
  pageDc->fillRect(whole, paperUnder(dc, area));
  ScaledScraps scraps{scrapDraw, userData, page, fitted};
  // Without a host callback none is passed on, since forward calls it untested.
  draw(pageDc.get(), whole, scrapDraw ? &ScaledScraps::forward : nullptr, &scraps);
  // Comes after draw, so scrap rectangles are reported even without a context.
  if (!dc) return;
  for (const std::string& line : pageDc->recorded()) dc->record("  " + line);
  if (fitted.right <= fitted.left || fitted.bottom <= fitted.top) return;
  // The context belongs to the host, so its stretch mode is put back after the blit.
  const int previousMode = dc->setStretchBltMode(HALFTONE);
  dc->stretchBlt(fitted, *pageDc, whole);
  dc->setStretchBltMode(previousMode);
}

}  // namespace Qorin
