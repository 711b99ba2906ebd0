// The installed-font renderer: face choice, GDI-like metrics, drawing.
#include "win_font_renderer.h"

#include <algorithm>
#include <cmath>

#include FT_TRUETYPE_TABLES_H
#include "installed_fonts.h"

namespace Qorin {

namespace {

// Matches an installed font file to a family, weight and slant, derives line metrics from its
// tables and draws aligned runs with it. The constructor and copy only carry names and settings;
// setFont does the real work of finding the shared face through the factory, choosing the em size,
// adding bold or slant the face lacks and filling the metrics. It must therefore run before
// measuring or drawing, as the factory does for each sized copy.
constexpr int64_t kMaxPixels = 1024;
// Slant of synthesised italics (as FreeType's own oblique).
constexpr FT_Pos kObliqueShear = 0x0366A;

// `emSize` is in 1/64 pixel, hence the 64. For 1900 units of 2048 at a 16-pixel em (1024) the
// result is 14.84, rounded to 15.
int32_t scaled(int64_t fontUnits, FT_F26Dot6 emSize, int64_t unitsPerEm) {
  return int32_t(std::llround(double(fontUnits) * double(emSize) / (64.0 * double(unitsPerEm))));
}

}  // namespace

CWinFontTavikImpl::CWinFontTavikImpl(std::u16string familyName, std::u16string faceFamily, TavikFactory& factory)
    : GlyphRenderer(kInstalledFont, std::move(familyName), factory), faceFamily_(std::move(faceFamily)) {
  ok = true;
}

// Leaves out the size and the face, so the copy needs setFont before use.
std::unique_ptr<ITavik> CWinFontTavikImpl::copy() const {
  auto copy = std::make_unique<CWinFontTavikImpl>(familyName, faceFamily_, factory());
  copy->weight = weight;
  copy->italic = italic;
  copy->ok = ok;
  copy->metrics = metrics;
  return copy;
}

void CWinFontTavikImpl::setFont(int32_t newSize, int32_t newWeight, int32_t newItalic) {
  ITavik::setFont(newSize, newWeight, newItalic);
  // Cleared first, so a failed match leaves zeros and not the former font's metrics.
  metrics = TavikMetrics{};
  whiteSpaceSize = SIZE{};
  const auto file = matchFace(faceFamily_, newWeight, newItalic != 0);
  auto font = file ? factory().installedFace(file->path, file->index) : nullptr;
  ok = font != nullptr;
  if (!font) {
    useFace(nullptr, 0, Synthesis{});
    return;
  }

  const FT_Face face = font->face();
  const int64_t unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  // FreeType marks a missing OS/2 table with version 0xFFFF. Without usable Windows values the
  // face's own are taken, its descender negated because it lies below the baseline.
  const bool hasWinMetrics = os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
  const int64_t winAscent = hasWinMetrics ? os2->usWinAscent : face->ascender;
  const int64_t winDescent = hasWinMetrics ? os2->usWinDescent : -face->descender;
  const int64_t cell = winAscent + winDescent > 0 ? winAscent + winDescent : unitsPerEm;

  // The font height is -size: negative asks for the em height, positive
  // (a negative size) for the cell height, 0 for a default.
  const int64_t height = -int64_t(newSize);
  const int64_t pixels = std::clamp<int64_t>(height == 0 ? 16 : std::abs(height), 1, kMaxPixels);
  // Size 12 gives a 12-pixel em. Size -20 asks for a 20-pixel cell: with 2048 units per em and a
  // cell of 2560, the em is 20 * 64 * 2048 / 2560 = 1024, or 16 pixels.
  const FT_F26Dot6 emSize = std::max<FT_F26Dot6>(1, height > 0 ? pixels * 64 * unitsPerEm / cell : pixels * 64);

  // What the face itself is, not what fontconfig's match claims (its
  // configuration marks a roman face matched for italic as oblique and
  // leaves the slant to the renderer).
  const bool faceBold =
      (face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 600);
  const bool faceItalic = face->style_flags & FT_STYLE_FLAG_ITALIC;
  Synthesis synthesis;
  if (newWeight >= 600 && !faceBold) {
    // A 24th of the em but at least half a pixel: a 16-pixel em gives 42, a 10-pixel one 26,
    // raised to 32.
    synthesis.emboldenStrength = std::max<FT_Pos>(emSize / 24, 32);
    synthesis.emboldenWidens = true;
  }
  if (newItalic != 0 && !faceItalic) synthesis.shear = kObliqueShear;
  useFace(font, emSize, synthesis);

  metrics.ascent = scaled(winAscent, emSize, unitsPerEm);
  // Taken as the remainder so that ascent and descent add up to the rounded cell. Parts of 14.45
  // and 3.44 pixels would round to 14 and 3, yet their cell of 17.89 is 18, so the descent becomes
  // 4.
  metrics.descent = scaled(cell, emSize, unitsPerEm) - metrics.ascent;
  const int64_t lineGap = hhea ? hhea->Line_Gap : 0;
  const int64_t hheaSpan = hhea ? hhea->Ascender - hhea->Descender : cell;
  // The line gap counts only as far as the Windows cell has not already used it up: gap 200, cell
  // 2400 and span 2300 leave 100 units.
  metrics.externalLeading = std::max(0, scaled(lineGap - (cell - hheaSpan), emSize, unitsPerEm));
  metrics.emSquare = int32_t(unitsPerEm);
  // An estimate that stands when the font has no usable `x`.
  metrics.xHeight = int32_t(std::ceil(0.56f * float(metrics.ascent)));
  const uint32_t x = font->glyphIndex(U'x');
  withFace([&](FT_Face f) {
    if (x == 0 || FT_Load_Glyph(f, x, FT_LOAD_NO_BITMAP) != 0) return false;
    const FT_Pos top = f->glyph->metrics.horiBearingY;
    // Rounds up to whole pixels: 512 gives 8, 513 gives 9.
    if (top > 0) metrics.xHeight = int32_t((top + 63) / 64);
    return true;
  });
  getSize(u" ", 1, &whiteSpaceSize);
}

int32_t CWinFontTavikImpl::draw(const char16_t* text, int32_t length, HDC hdc, RECT* rect, uint32_t format) {
  if (!hdc || !rect || length < 0 || (!text && length > 0)) return 0;
  SIZE run{};
  getSize(text, length, &run);
  if (format & DT_CALCRECT) {
    rect->right = rect->left + run.cx;
    rect->bottom = rect->top + run.cy;
    return run.cy;
  }
  int32_t x = rect->left;
  const int32_t room = (rect->right - rect->left) - run.cx;
  // The low two bits hold the horizontal alignment. A run wider than the rectangle has no room to
  // share and starts at the left edge.
  if (room > 0 && (format & 3) == DT_CENTER) x += room / 2;
  if (room > 0 && (format & 3) == DT_RIGHT) x += room;
  int32_t y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM) {
      y = rect->bottom - run.cy;
    } else if (format & DT_VCENTER) {
      y = rect->top + ((rect->bottom - rect->top) - run.cy) / 2;
    }
  }
  // Filled before the glyphs, which it would otherwise cover, and only behind the run, not the
  // whole rectangle.
  if (hdc->bkMode() == OPAQUE) hdc->fillRect(RECT{x, y, x + run.cx, y + run.cy}, hdc->bkColor());
  drawRun(text, length, *hdc, x, y, nullptr);
  return run.cy;
}

}  // namespace Qorin
