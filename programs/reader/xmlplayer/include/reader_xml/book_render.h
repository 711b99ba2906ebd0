// CBookRender: draws the text pages of an own-format book object by object
// from its measured model (object sizes and page starts come from the
// model's measuring and pagination), and remembers where every object was
// drawn so that the window can ask which object, link or footnote mark lies
// under the mouse.
//
// Each page is laid into lines again the way pagination broke it: a line
// takes objects while they fit the column, breaks after a line break or a
// new-page mark, drops blanks at its ends, and is justified (the free width
// spread over its gaps), centred or moved right by the alignment of its
// first object.  Characters take the font and colour of their style and
// flags; links are blue and underlined from their first character or
// picture on; pictures come from the book package or the book's folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/image_cache.h"
#include "platform/logfont.h"
#include "platform/types.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

struct TavikFactory;

// Where one object of the last drawing lies, in surface pixels.
struct QzxHitRegion {
  RECT rect;
  int32_t object;
};

// 1 justify (flush left), 2 centre, 3 right: the alignment of the first
// object from `first` to `last` that is not a blank (space, fixed space,
// indent or tab), by its style or its own centre and right flags.
int32_t QzxLineAlignment(const QzxBook& book, int32_t first, int32_t last);

// A font for drawing with Tavik: the face and pixel size of a font
// description, with weight and slant; underline and strike-out are drawn
// as lines by the caller.
class QzxFontPainter {
 public:
  QzxFontPainter();
  ~QzxFontPainter();
  QzxFontPainter(const QzxFontPainter&) = delete;
  QzxFontPainter& operator=(const QzxFontPainter&) = delete;

  // Draws `text` with its cell's bottom on `baseline` (text aligned to the
  // bottom), starting at x, in the context's text colour, with the font's
  // underline and strike-out.  Answers the drawn width.
  int32_t DrawText(HDC dc, const LOGFONTW& font, std::u16string_view text, int32_t x, int32_t baseline);
  // Draws `text` centred on x (left-aligned from x when `centred` is
  // false), its cell's top at `top`.
  void DrawLabel(HDC dc, const LOGFONTW& font, std::u16string_view text, int32_t x, int32_t top, bool centred);

 private:
  TavikFactory* fonts_;
};

// The footnote mark: a small framed button reading "주석", drawn to the
// object's size with its top-left at (x, y).
void DrawFootnoteMark(HDC dc, QzxFontPainter& painter, const RECT& rect);
// An outline one pixel wide.
void DrawOutline(HDC dc, const RECT& rect, COLORREF colour);

// The font an object is drawn with: its style's font with its flags (bold,
// italic, underline, strike-out; links underlined), or with
// `useSameFont` the style's font in the base style's face and height.
// Books without styles, and objects that are not text, use the stock font.
LOGFONTW QzxObjectFont(const QzxBook& book, const QzxObject& object, bool useSameFont);
// Draws a non-text object into `box`: a picture from the book's package or
// folder (framed when a package entry cannot be read), decoded at the box's
// size and kept in `pictures`, a framed place for a movie, a footnote mark.
// Other objects draw nothing.
void DrawQzxObject(HDC dc, QzxFontPainter& painter, lumeno::ImageCache& pictures, const QzxBook& book,
                   const QzxObject& object, const RECT& box);

// Draws the objects of one line from left to right on its base line:
// each object at the current x in its font and colour (links blue), then x
// moves by the object's advance and its share of the line's spread (one
// pixel more while `extra` lasts).  A link run is underlined one pixel
// above the base from its first character or picture on.
class QzxLineWalker {
 public:
  QzxLineWalker(HDC dc, QzxFontPainter& painter, lumeno::ImageCache& pictures, const QzxBook& book, bool useSameFont,
                int32_t x, int32_t baseline, int32_t share, int32_t extra);
  ~QzxLineWalker();
  QzxLineWalker(const QzxLineWalker&) = delete;
  QzxLineWalker& operator=(const QzxLineWalker&) = delete;
  // Draws `object` and moves on by `advance` plus the share; answers where
  // the object started.
  int32_t Draw(const QzxObject& object, int32_t advance);
  int32_t x() const { return x_; }
  // Flash objects start their movie through `startFlash` when it is set.
  void SetFlashStarter(const std::function<bool(const QzxObject&, const RECT&)>* startFlash) { startFlash_ = startFlash; }

 private:
  HDC dc_;
  QzxFontPainter& painter_;
  lumeno::ImageCache& pictures_;
  const QzxBook& book_;
  bool useSameFont_;
  int32_t x_, baseline_, share_, extra_;
  bool inLinkRun_ = false;
  const std::function<bool(const QzxObject&, const RECT&)>* startFlash_ = nullptr;
  COLORREF previousColour_;
  int previousMode_;
};

class CBookRender {
 public:
  // How the page is drawn: the base style's font replaces every style's
  // face and height when `useSameFont` is set.
  struct Options {
    bool useSameFont = false;
    // Starts the movie of a page's Flash object in `box`; answers whether
    // it plays there.  A movie that does not is framed instead.
    std::function<bool(const QzxObject& object, const RECT& box)> startFlash;
  };

  // Lays out and draws page `page` (1-based) of `book` into `area`.  The
  // first page of a drawing (`firstPage`) clears the regions of the
  // previous drawing.  A page outside the book draws nothing.
  void DrawPage(HDC dc, const QzxBook& book, int32_t page, const RECT& area, bool firstPage, const Options& options);

  // The object of the first region holding the point; none when no region does.
  std::optional<int32_t> ObjectAt(POINT point) const;
  // The object under the point when it carries a link or is a footnote mark.
  std::optional<int32_t> LinkObjectAt(POINT point) const;
  void ClearRegions() { regions_.clear(); }
  // The book closed: its pictures are not drawn again.
  void ForgetPictures() { pictures_.clear(); }
  const lumeno::ImageCache& Pictures() const { return pictures_; }
  const std::vector<QzxHitRegion>& Regions() const { return regions_; }
  const QzxBook* Book() const { return book_; }
  QzxFontPainter& Painter() { return painter_; }

 private:
  struct Line {
    int32_t first = 0, last = 0;
    int32_t height = 0;
    int32_t freeWidth = 0;
    bool endedByLineBreak = false;
  };
  void DrawLine(HDC dc, const Line& line, int32_t& y, int32_t left, const Options& options);

  const QzxBook* book_ = nullptr;
  std::vector<QzxHitRegion> regions_;
  QzxFontPainter painter_;
  lumeno::ImageCache pictures_;  // the pages' pictures at their drawn sizes, under the shared budget
};

}  // namespace Qorin
