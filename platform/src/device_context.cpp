// The device context's state, fills, lines and recording.  Blits and blends
// live in device_context_blit.cpp.
#include "platform/device_context.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "device_context_log.h"

namespace lumeno {

std::string colorText(COLORREF color) {
  // "#", six hex digits and the terminating zero fill the eight bytes exactly.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
  return text;
}

std::string rectText(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom);
}

// Logging does not depend on a surface: the drawing methods record before they test bitmap_, so a
// recording context with no bitmap selected still traces its calls.
std::unique_ptr<DeviceContext> DeviceContext::createRecording() {
  auto dc = std::make_unique<DeviceContext>();
  dc->recording_ = true;
  return dc;
}

// Like the setters below, returns the previous value, so a caller can put it back when done.
Bitmap* DeviceContext::selectBitmap(Bitmap* bitmap) { return std::exchange(bitmap_, bitmap); }

COLORREF DeviceContext::setTextColor(COLORREF color) {
  // Only a change is logged; setting the current colour again adds no line.
  if (recording_ && color != textColor_) record("textColor " + colorText(color));
  return std::exchange(textColor_, color);
}

COLORREF DeviceContext::setBkColor(COLORREF color) { return std::exchange(bkColor_, color); }

int DeviceContext::setBkMode(int mode) { return std::exchange(bkMode_, mode); }

int DeviceContext::setStretchBltMode(int mode) { return std::exchange(stretchMode_, mode); }

void DeviceContext::setClipRect(const RECT& rect) {
  if (recording_) record("clip " + rectText(rect));
  clipped_ = true;
  clip_ = rect;
}

void DeviceContext::resetClip() {
  if (recording_ && clipped_) record("clip none");
  clipped_ = false;
}

// The drawable area, right and bottom exclusive: the surface, cut down to the clip if one is set.
// Empty without a bitmap.
RECT DeviceContext::clipBox() const {
  if (!bitmap_) return RECT{};
  RECT box{0, 0, bitmap_->width(), bitmap_->height()};
  if (clipped_) {
    box.left = std::max(box.left, clip_.left);
    box.top = std::max(box.top, clip_.top);
    box.right = std::min(box.right, clip_.right);
    box.bottom = std::min(box.bottom, clip_.bottom);
  }
  // A clip outside the surface crosses the edges: left 200 against a width of 100 gives right 100,
  // raised here to 200. The box is then empty and its width never negative, which composite needs
  // when it casts the sizes to unsigned.
  if (box.right < box.left) box.right = box.left;
  if (box.bottom < box.top) box.bottom = box.top;
  return box;
}

void DeviceContext::record(std::string line) { log_.push_back(std::move(line)); }

// Fills and lines both end here, so this is where they are kept inside the surface and the clip.
// An empty or inverted rectangle draws nothing.
void DeviceContext::fillClipped(RECT rect, uint32_t argb) {
  if (!bitmap_) return;
  const RECT box = clipBox();
  rect.left = std::max(rect.left, box.left);
  rect.top = std::max(rect.top, box.top);
  rect.right = std::min(rect.right, box.right);
  rect.bottom = std::min(rect.bottom, box.bottom);
  if (rect.left >= rect.right || rect.top >= rect.bottom) return;
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::fill(bitmap_->row(y) + rect.left, bitmap_->row(y) + rect.right, argb);
  }
}

void DeviceContext::fillRect(const RECT& rect, COLORREF color) {
  // The log gets the rectangle as asked for, before clipping.
  if (recording_) record("fillRect " + rectText(rect) + " " + colorText(color));
  fillClipped(rect, pixelOf(color));
}

Pen DeviceContext::selectPen(const Pen& pen) { return std::exchange(pen_, pen); }

POINT DeviceContext::moveTo(int x, int y) { return std::exchange(position_, POINT{x, y}); }

namespace {

const char* styleName(int style) {
  switch (style) {
    case PS_DASH:
      return "dash";
    case PS_DOT:
      return "dot";
    case PS_NULL:
      return "null";
    case PS_INSIDEFRAME:
      return "insideframe";
    default:
      return "solid";
  }
}

// Lengths of the drawn and skipped parts of a pen's pattern; solid pens
// never skip.
struct Dashes {
  int on = INT_MAX;
  int off = 0;
  // The test of off comes first, so a solid pen never reaches the modulo.
  bool drawsAt(int64_t step) const { return off == 0 || step % (on + off) < on; }
};

// Patterns of wide pens grow with the width: a dashed pen of width 4 draws 12 and skips 4.
// One-pixel pens have fixed lengths.
Dashes dashesOf(const Pen& pen, int width) {
  if (pen.style == PS_DASH) return width == 1 ? Dashes{18, 6} : Dashes{3 * width, width};
  if (pen.style == PS_DOT) return width == 1 ? Dashes{3, 3} : Dashes{width, width};
  return {};
}

}  // namespace

void DeviceContext::lineTo(int x, int y) {
  const POINT from = position_;
  // The position moves before any early return, so a null pen or a missing bitmap still leaves the
  // next line starting at the right place.
  position_ = POINT{x, y};
  if (recording_) {
    record("line " + std::to_string(from.x) + "," + std::to_string(from.y) + "-" + std::to_string(x) + "," +
           std::to_string(y) + " " + styleName(pen_.style) + " w" + std::to_string(std::max(1, pen_.width)) + " " +
           colorText(pen_.color));
  }
  if (!bitmap_ || pen_.style == PS_NULL) return;
  const int width = std::max(1, pen_.width);
  const uint32_t argb = pixelOf(pen_.color);
  const Dashes dashes = dashesOf(pen_, width);
  const int half = width / 2;

  // A line of no length also comes here and counts as vertical. With width 1 it draws nothing; a
  // wider pen leaves one square.
  if (from.y == y || from.x == x) {
    // Axis-aligned: the band along the major axis, in pattern pieces.
    const bool horizontal = from.y == y && from.x != x;
    const int a0 = horizontal ? from.x : from.y;
    const int a1 = horizontal ? x : y;
    const int across = horizontal ? y : x;
    int start, end;
    if (width == 1) {
      if (a0 == a1) return;
      // The start point is drawn and the end point is not, in either direction: 2 to 6 covers
      // pixels 2 to 5, while 6 to 2 covers 3 to 6.
      start = a0 < a1 ? a0 : a1 + 1;
      end = a0 < a1 ? a1 : a0 + 1;
    } else {
      // A wide pen covers both ends and reaches past them: with width 3, 2 to 6 covers 1 to 7.
      start = std::min(a0, a1) - half;
      end = std::max(a0, a1) + width - half;
    }
    const int bandStart = width == 1 ? across : across - half;
    const int bandEnd = bandStart + width;
    for (int piece = start; piece < end;) {
      const int64_t step = piece - start;
      // A solid pen takes the whole line as its period, so the loop runs once with a single fill.
      // Otherwise each pass handles one drawn or skipped run: one-pixel dots from 0 to 10 fill 0
      // to 2 and 6 to 8.
      const int64_t period = dashes.off == 0 ? int64_t(end) - start : int64_t(dashes.on) + dashes.off;
      const int64_t inPeriod = step % period;
      const bool on = dashes.drawsAt(step);
      const int64_t runLength = on ? std::min<int64_t>(dashes.on, period) - inPeriod : period - inPeriod;
      const int pieceEnd = int(std::min<int64_t>(end, piece + runLength));
      if (on) {
        fillClipped(horizontal ? RECT{piece, bandStart, pieceEnd, bandEnd} : RECT{bandStart, piece, bandEnd, pieceEnd},
                    argb);
      }
      piece = pieceEnd;
    }
    return;
  }

  // Any other direction: Bresenham, stamping a width-sized square per step
  // and leaving out the end point.
  const int dx = std::abs(x - from.x), sx = from.x < x ? 1 : -1;
  const int dy = -std::abs(y - from.y), sy = from.y < y ? 1 : -1;
  int error = dx + dy;
  int px = from.x, py = from.y;
  for (int64_t step = 0; px != x || py != y; ++step) {
    if (dashes.drawsAt(step)) fillClipped(RECT{px - half, py - half, px - half + width, py - half + width}, argb);
    // Both tests use the error from before this step, so one step can move along both axes and
    // draw a diagonal.
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      px += sx;
    }
    if (doubled <= dx) {
      error += dx;
      py += sy;
    }
  }
}

}  // namespace lumeno
