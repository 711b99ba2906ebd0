// Drawing one page of a laid-out document on the host's device context,
// inside the area the host chose: block backgrounds and borders, list
// markers, text with its decoration, images through the host's callback,
// and the highlight ranges painted over the page.  One renderer lives for
// one drawing call.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "corvel/epub_render.h"
#include "corvel/page_layout.h"
#include "platform/bitmap.h"
#include "render_object.h"

namespace Qorin {

class CMarothRender {
 public:
  CMarothRender(EpubRender& render, LoadedDocument& loaded, int32_t page, HDC dc, const RECT& area);
  ~CMarothRender();
  CMarothRender(const CMarothRender&) = delete;
  CMarothRender& operator=(const CMarothRender&) = delete;

  void drawPage();
  // Paints a highlight range over this page, reporting the first and last
  // boxes to `callback` when given.
  void drawRange(const ScrapRecord& range, EpubScrapDrawCallback callback, void* userData);

 private:
  void drawBlock(CBlockBox& block);
  // Borders of a box (block, inline or image) around `rect`, already in the
  // area; widths in the order top, right, bottom, left.
  void drawBorders(const CPellin* element, const RECT& rect, const int32_t widths[4]);
  // Fills the box's padding box, from no higher than `fillTop` on the area.
  void drawBackground(IBox& box, const CPellin* element, int32_t fillTop);
  void drawListMarker(CBlockBox& block);
  void drawLine(CLineBox& line);
  void alignAndDraw(CLineBox& line);
  enum Where { Before, Here, Elsewhere };
  Where pageOfBox(const IBox* box) const;
  void drawChildren(IBox& parent, int32_t baseline);
  void drawInline(CInlineBox& box, int32_t baseline);
  void drawText(CAnonymousBox& box, int32_t baseline);
  void drawImage(CAnonymousBox& box, int32_t baseline);
  void drawPlaceholder(const RECT& rect);
  COLORREF textColor(const CPellin* element) const;
  void paintFill(const RECT& rect, COLORREF color, int32_t alpha);
  void paintUnderline(const RECT& rect, COLORREF color);
  RECT offset(RECT rect) const;

  EpubRender& render_;
  LoadedDocument& loaded_;
  PageLayout& layout_;
  PageRecord& page_;
  int32_t penX_ = 0, penY_ = 0;
  // The strip of the column being drawn: the page's, or a tall row cell's.
  int32_t top_, bottom_ = INT32_MAX;
  HDC dc_;
  RECT area_;
  std::unique_ptr<lumeno::Bitmap> fillBitmap_;
  // Each block's marker line, looked for once a drawing: a block of many
  // empty lines (line feeds kept) would be looked through again at each.
  std::unordered_map<const CBlockBox*, CLineBox*> markerLines_;
};

// The first line box inside a block in document order, past blocks that hold
// no line.
CLineBox* firstLineOf(CBlockBox& block);
// The first of those lines that holds text or an image: a list item's
// marker goes there, past empty elements before it.
CLineBox* markerLineOf(CBlockBox& item);

// The rectangle a text or image box takes on the page, before the area's
// offset: left = x + left padding + left border, top = baseline + y.
RECT drawnBoxRect(const CAnonymousBox& box, int32_t baseline);
// The line box a text or image box sits on.
const CLineBox* lineOf(const IBox& box);

}  // namespace Qorin
