// Marks over the pages; see page_marks.h.
#include "reader_epub/page_marks.h"

#include "platform/device_context.h"
#include "tavik/tavik.h"

namespace Qorin {

// Paints small marks onto a device context: the gutter between two pages, the memo icon and the
// adult badge. The gutter blends from the page colour given here to a darker or lighter fold, and
// a background name not listed falls back to default colours for both. Sizes are fixed in pixels;
// callers supply only the place.
COLORREF PageBackgroundColour(std::u16string_view name) {
  if (name == u"white") return 0xFFFFFF;
  if (name == u"dgray") return 0xCAD2D6;
  if (name == u"black") return 0x000000;
  return 0xF2FAFC;
}

void DrawSpreadDivider(HDC dc, const RECT& pageRect, std::u16string_view background) {
  // A gutter shading from the page colour to a fold in the middle.
  COLORREF fold = 0xB4BCC0;
  if (background == u"white")
    fold = 0xD8D8D8;
  else if (background == u"dgray")
    fold = 0xA8B0B4;
  else if (background == u"black")
    fold = 0x505050;
  // For a rect from 0 to 1000 the 40 columns start at 478, and the two fold columns are 497 and
  // 498.
  const int32_t left = (pageRect.right - pageRect.left - 40) / 2 + pageRect.left - 2;
  for (int32_t x = 0; x < 40; ++x) {
    const int32_t distance = x < 20 ? 19 - x : x - 20;  // 0 at the fold, 19 at the edges
    // The outer seven columns on each side stay unpainted.
    if (distance > 12) continue;
    const int32_t weight = 12 - distance;  // 0 .. 12
    auto channel = [&](int shift) {
      const int32_t page = int32_t((PageBackgroundColour(background) >> shift) & 0xFF);
      const int32_t folded = int32_t((fold >> shift) & 0xFF);
      // Weight 12 gives the fold colour and 0 the page colour. On white, weight 6 gives 255 - 39 *
      // 6 / 12 = 236 after truncation.
      return uint32_t(page + (folded - page) * weight / 12) & 0xFF;
    };
    const COLORREF colour = channel(0) | (channel(8) << 8) | (channel(16) << 16);
    dc->fillRect(RECT{left + x, pageRect.top, left + x + 1, pageRect.bottom}, colour);
  }
}

void DrawMemoIcon(HDC dc, POINT at) {
  // A yellow note with a folded corner and three ruled lines.
  dc->fillRect(RECT{at.x, at.y, at.x + 14, at.y + 15}, 0x2090D0);
  dc->fillRect(RECT{at.x + 1, at.y + 1, at.x + 13, at.y + 14}, 0x60E8FF);
  dc->fillRect(RECT{at.x + 9, at.y + 10, at.x + 13, at.y + 14}, 0x2090D0);
  for (int32_t line = 0; line < 3; ++line)
    dc->fillRect(RECT{at.x + 3, at.y + 4 + line * 3, at.x + 10, at.y + 5 + line * 3}, 0x4080A0);
}

void DrawAdultBadge(HDC dc, const RECT& badge, TavikFactory* fonts) {
  dc->fillRect(badge, 0x2820D0);
  ITavik* font = TavikFactory_getTavik(fonts, u"나눔고딕", -18, 700, 0);
  // Without the font the badge remains a plain filled box.
  if (!font) return;
  const COLORREF previousColour = dc->setTextColor(0xFFFFFF);
  const int previousMode = dc->setBkMode(TRANSPARENT);
  RECT line{badge.left, badge.top + 12, badge.right, badge.bottom};
  const std::u16string_view text = u"19세 미만 구독불가";
  Tavik_draw(font, text.data(), int32_t(text.size()), dc, &line, DT_CENTER);
  // The context is shared with later drawing, so its mode and colour are put back.
  dc->setBkMode(previousMode);
  dc->setTextColor(previousColour);
}

}  // namespace Qorin
