// The device context: the drawing target that the glyph library, the layout
// engine, the EPUB reader and the programs share, as Windows' HDC was.
//
// A DeviceContext draws into the Bitmap selected into it (a memory DC); with
// none selected, drawing does nothing.  A recording DC also logs every
// primitive as one line of text, so drawing code is tested against exact,
// font-independent display lists; it still draws when a bitmap is selected.
//
// GDI's conventions hold exactly: rectangles exclude their right and bottom
// edges, 1-pixel lines exclude their end point, colours are COLORREF
// 0x00BBGGRR, and AlphaBlend / TransparentBlt follow their Windows formulas.
// Fills and lines are our own scanline code; scaled blits and blends go
// through pixman.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/types.h"

// Pen styles (CreatePen).  Other codes draw solid.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// Background modes (SetBkMode).
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stretch modes (SetStretchBltMode): HALFTONE filters, the others pick the
// nearest source pixel.
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// AlphaBlend's blend function.
constexpr uint8_t AC_SRC_OVER = 0;
constexpr uint8_t AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
  uint8_t BlendOp = AC_SRC_OVER;
  uint8_t BlendFlags = 0;
  uint8_t SourceConstantAlpha = 255;
  uint8_t AlphaFormat = 0;  // AC_SRC_ALPHA: the source has per-pixel (premultiplied) alpha
};

namespace lumeno {

struct Pen {
  int style = PS_SOLID;
  int width = 1;  // 0 and 1 both draw one pixel wide
  COLORREF color = 0;
};

class DeviceContext {
 public:
  // A memory DC with no bitmap selected (CreateCompatibleDC).
  DeviceContext() = default;
  // A DC that logs its primitives (see recorded()).
  static std::unique_ptr<DeviceContext> createRecording();

  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // Selects the drawing target (not owned; null for none) and answers the
  // one selected before.
  Bitmap* selectBitmap(Bitmap* bitmap);
  Bitmap* bitmap() const { return bitmap_; }

  COLORREF setTextColor(COLORREF color);
  COLORREF textColor() const { return textColor_; }
  COLORREF setBkColor(COLORREF color);
  COLORREF bkColor() const { return bkColor_; }
  int setBkMode(int mode);
  int bkMode() const { return bkMode_; }
  int setStretchBltMode(int mode);

  // Limits drawing to a rectangle (SelectClipRgn with a rectangle);
  // resetClip() lifts the limit.  Drawing never leaves the bitmap.
  void setClipRect(const RECT& rect);
  void resetClip();
  // The rectangle drawing is limited to: the clip rectangle within the
  // selected bitmap (empty without one).
  RECT clipBox() const;

  // FillRect with a solid brush: [left, right) x [top, bottom).
  void fillRect(const RECT& rect, COLORREF color);

  // SelectObject of a pen; answers the previous pen.  A DC starts with a
  // black 1-pixel solid pen.
  Pen selectPen(const Pen& pen);
  const Pen& pen() const { return pen_; }
  // MoveToEx; answers the previous position.
  POINT moveTo(int x, int y);
  // LineTo with the selected pen, then the position is (x, y).  A 1-pixel
  // pen leaves out the end point.  A wider pen covers a band of its width
  // centred on the line, extended by half the width at both ends (a square
  // stand-in for GDI's round caps); dashes are 3 widths on, 1 off, dots 1 on,
  // 1 off (18/6 and 3/3 pixels for 1-pixel pens).
  void lineTo(int x, int y);

  // BitBlt with SRCCOPY from a bitmap (or a DC's selected bitmap).  False
  // when the source rectangle leaves the source.
  bool bitBlt(int x, int y, int width, int height, const Bitmap& source, int sourceX, int sourceY);
  bool bitBlt(int x, int y, int width, int height, const DeviceContext& source, int sourceX, int sourceY);
  // StretchBlt with SRCCOPY.  False for an empty or reaching-out source
  // rectangle or a negative size.
  bool stretchBlt(const RECT& target, const Bitmap& source, const RECT& sourceRect);
  bool stretchBlt(const RECT& target, const DeviceContext& source, const RECT& sourceRect);
  // AlphaBlend: with AC_SRC_ALPHA dst = src·a + dst·(1 − srcA·a), src
  // premultiplied, a = constant alpha / 255; without it the source counts as
  // opaque.  False as for stretchBlt.
  bool alphaBlend(const RECT& target, const Bitmap& source, const RECT& sourceRect, BLENDFUNCTION blend);
  bool alphaBlend(const RECT& target, const DeviceContext& source, const RECT& sourceRect, BLENDFUNCTION blend);
  // TransparentBlt: copies (stretching by nearest pixel) every source pixel
  // whose colour differs from the key.  False as for stretchBlt.
  bool transparentBlt(const RECT& target, const Bitmap& source, const RECT& sourceRect, COLORREF key);
  bool transparentBlt(const RECT& target, const DeviceContext& source, const RECT& sourceRect, COLORREF key);

  // Recording.  Lines read e.g. "fillRect 0,0,10,10 #FF0000" or
  // "line 10,20-110,20 solid w1 #0000FF" (colours as #RRGGBB).
  bool isRecording() const { return recording_; }
  // Adds a line of the caller's own (text drawing logs its runs this way).
  void record(std::string line);
  const std::vector<std::string>& recorded() const { return log_; }
  void clearRecorded() { log_.clear(); }

  // While one lives, primitives are drawn but not logged: the glyph blits
  // behind a logged text run stay out of the display list.
  class QuietRecording {
   public:
    explicit QuietRecording(DeviceContext* dc) : dc_(dc), wasRecording_(dc && dc->recording_) {
      if (dc_) dc_->recording_ = false;
    }
    ~QuietRecording() {
      if (dc_) dc_->recording_ = wasRecording_;
    }
    QuietRecording(const QuietRecording&) = delete;
    QuietRecording& operator=(const QuietRecording&) = delete;

   private:
    DeviceContext* dc_;
    bool wasRecording_;
  };

 private:
  void fillClipped(RECT rect, uint32_t argb);
  bool sourceRectValid(const Bitmap& source, const RECT& rect) const;
  bool composite(const RECT& target, const Bitmap& source, const RECT& sourceRect, bool blend, uint8_t alpha,
                 bool sourceAlpha);

  Bitmap* bitmap_ = nullptr;
  COLORREF textColor_ = 0;
  COLORREF bkColor_ = 0xFFFFFF;
  int bkMode_ = OPAQUE;
  int stretchMode_ = COLORONCOLOR;
  bool clipped_ = false;
  RECT clip_{};
  Pen pen_;
  POINT position_{};
  bool recording_ = false;
  std::vector<std::string> log_;
};

}  // namespace lumeno
