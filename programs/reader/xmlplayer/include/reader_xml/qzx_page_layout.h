// QzxPageLayout: the pages of a footnote, as the annotation window shows
// them.  It takes a range of the book model's objects (a footnote's content
// follows its mark), breaks them into lines and pages for the window's area,
// and draws one page, recording where each object was drawn.  It works on
// the model's own objects and styles (pictures are scaled to the area in
// place) and copies nothing.
//
// Unlike the text pages, footnote content is drawn although it is hidden
// in the running text; line breaks end a line unjustified, page breaks end a
// page, and a page that would hold nothing but breaks is not made.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "reader_xml/book_render.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

class QzxPageLayout {
 public:
  // The range first..last (inclusive) of `book`'s objects; last -1 means up
  // to the last object, a last below first becomes first.  Forgets the
  // previous range; the page starts stay until the next layout.
  void SetObjects(int32_t first, int32_t last, QzxBook* book);
  void ClearObjects();
  // Breaks the range into pages for `area`: 0 when no objects are set,
  // else 1.  Nothing is done again for the same area and range.
  int32_t Layout(const RECT& area);
  // Draws page `page` (1-based) with its top-left at (x, y); pages outside
  // the layout draw nothing.
  void DrawPage(HDC dc, int32_t page, int32_t x, int32_t y);

  int32_t PageCount() const { return int32_t(pageStarts_.size()); }
  const std::vector<uint32_t>& PageStarts() const { return pageStarts_; }
  const std::vector<QzxHitRegion>& Regions() const { return regions_; }
  // Set by the window: a styled object's font is made anew from its style
  // (in the base style's face and height).
  bool styleFontsAsCreated = false;

 private:
  struct Line {
    int32_t first = 0, last = 0;  // last includes a closing break
    int32_t width = 0, height = 0;
  };
  // The lines of first..last for a column of `width`, sizing pictures.
  std::vector<Line> LinesOf(int32_t first, int32_t last, int32_t width, bool drawing) const;
  void StartPage(uint32_t start);
  void DrawLine(HDC dc, const Line& line, int32_t x, int32_t& y);

  QzxBook* book_ = nullptr;
  int32_t first_ = 0, last_ = -1;
  std::vector<uint32_t> pageStarts_;
  std::vector<QzxHitRegion> regions_;
  RECT area_{};
  bool dirty_ = true;
  QzxFontPainter painter_;
  // A footnote's pictures, drawn small: a budget of their own beside the pages'.
  lumeno::ImageCache pictures_{size_t(16) << 20};
};

}  // namespace Qorin
