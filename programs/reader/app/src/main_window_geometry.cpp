// The main window's arithmetic; see main_window_geometry.h.
#include "reader_app/main_window_geometry.h"

#include <algorithm>

#include "reader/costra.h"

namespace Qorin {

RECT ComputeInitialRect(RECT saved, RECT virtualScreen, RECT workArea) {
  RECT rect = saved;
  // Never saved (the first start): the default size in the middle of the
  // work area, or at its top-left corner where the work area is smaller.
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    rect.left = workArea.left + std::max(0, (workArea.right - workArea.left - kDefaultWindowWidth) / 2);
    rect.top = workArea.top + std::max(0, (workArea.bottom - workArea.top - kDefaultWindowHeight) / 2);
    rect.right = rect.left + kDefaultWindowWidth;
    rect.bottom = rect.top + kDefaultWindowHeight;
  }
  if (rect.left < 0) {
    rect.right -= rect.left;
    rect.left = 0;
  }
  // Off the screen: the default size, placed at the screen's own edge so the
  // window is always reachable.
  if (rect.right < 0 || rect.left > virtualScreen.right) {
    rect.left = virtualScreen.left;
    rect.right = rect.left + kDefaultWindowWidth;
  }
  if (rect.bottom < 0 || rect.top > virtualScreen.bottom) {
    rect.top = virtualScreen.top;
    rect.bottom = rect.top + kDefaultWindowHeight;
  }
  int32_t width = std::clamp(rect.right - rect.left, kMinWindowWidth, kMaxWindowWidth);
  int32_t height = std::clamp(rect.bottom - rect.top, kMinWindowHeight, kMaxWindowHeight);
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  if (width == workArea.right - workArea.left && height == workArea.bottom - workArea.top) {
    rect.right -= 1;
    rect.bottom -= 1;
  }
  return rect;
}

int32_t SliderTargetPage(double cursorX, double sliderLeft, double sliderRight, int32_t pageCount, bool reversed) {
  if (pageCount <= 0 || sliderRight <= sliderLeft) return 0;
  double perPage = (sliderRight - sliderLeft) / pageCount;
  int32_t page = int32_t(std::clamp((cursorX - sliderLeft) / perPage, 0.0, double(pageCount)));
  if (page < 1) page = 0;
  if (reversed) page = pageCount - page;
  // The slider's far end is one past the last page.
  return std::clamp(page, 0, pageCount - 1);
}

Qt::Edges ResizeEdgesAt(QPoint p, int32_t w, int32_t h) {
  const int32_t x = p.x(), y = p.y();
  if (x >= w - 33 && y <= 33) return Qt::TopEdge | Qt::RightEdge;
  if (x <= 33 && y <= 33) return Qt::TopEdge | Qt::LeftEdge;
  if (y <= 3) return Qt::TopEdge;
  if (x >= w - 33 && y >= h - 33) return Qt::BottomEdge | Qt::RightEdge;
  if (x <= 33 && y >= h - 33) return Qt::BottomEdge | Qt::LeftEdge;
  if (y >= h - 3) return Qt::BottomEdge;
  if (x <= 3) return Qt::LeftEdge;
  if (x >= w - 3) return Qt::RightEdge;
  return {};
}

QPoint ToolTipPlace(QPoint p, int32_t top, int32_t bottom, QSize tip, int32_t clientWidth, int32_t clientHeight) {
  constexpr int32_t kGap = 4;
  const int32_t right = std::max(0, clientWidth - tip.width());
  const int32_t lowest = std::max(0, clientHeight - tip.height());
  const int32_t x = std::clamp(p.x() + 20, 0, right);
  if (bottom + kGap + tip.height() <= clientHeight) return QPoint(x, bottom + kGap);
  if (top - kGap - tip.height() >= 0) return QPoint(x, top - kGap - tip.height());
  // The selection fills the page's height: beside the point, on the side with room.
  const int32_t y = std::clamp(p.y() - tip.height() / 2, 0, lowest);
  if (p.x() + 20 + tip.width() <= clientWidth) return QPoint(p.x() + 20, y);
  return QPoint(std::clamp(p.x() - 20 - tip.width(), 0, right), y);
}

bool EndOfBookHintDue(const HintState& s) {
  const bool imageKind = s.viewKind == kViewQzxImage || s.viewKind == kViewPdf;
  if (s.imageTwoPageView && imageKind) {
    return s.reversed ? s.currentPage > s.pageCount - 1 : s.currentPage >= s.pageCount - 1;
  }
  if (s.textTwoPageView && !imageKind) return s.currentPage >= s.pageCount - 2;
  if (!imageKind) return s.currentPage >= s.pageCount - 1;
  return s.currentPage >= s.pageCount;
}

}  // namespace Qorin
