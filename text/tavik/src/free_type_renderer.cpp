// The font-bytes renderer: FreeType metrics, synthetic bold and italic as
// the embedded-font path draws them, drawing.
#include "free_type_renderer.h"

#include <algorithm>
#include <cstdlib>

namespace Qorin {

namespace {

// Also stands in for INT32_MIN in setFont, whose magnitude does not fit an int32_t.
constexpr int32_t kMaxPixels = 1024;
// Slant of italic 1: 0x6800 / 0x10000 = 0.40625.
constexpr FT_Pos kItalicShear = 0x6800;

}  // namespace

CWinFreeTypeImpl::CWinFreeTypeImpl(std::u16string familyName, TavikFactory& factory, const void* data, size_t size)
    : GlyphRenderer(kFontBytes, std::move(familyName), factory),
      source_(FreeTypeFont::fromBytes(factory.library.get(), data, size)) {
  ok = source_ != nullptr;
}

// The copy shares the opened face, not its bytes anew. The pixel size and the face in use are not
// carried over, so a copy needs setFont before it measures or draws.
CWinFreeTypeImpl::CWinFreeTypeImpl(const CWinFreeTypeImpl& source)
    : GlyphRenderer(kFontBytes, source.familyName, source.factory()), source_(source.source_) {
  weight = source.weight;
  italic = source.italic;
  ok = source.ok;
  metrics = source.metrics;
}

std::unique_ptr<ITavik> CWinFreeTypeImpl::copy() const { return std::unique_ptr<ITavik>(new CWinFreeTypeImpl(*this)); }

bool CWinFreeTypeImpl::hasGlyph(char16_t ch) { return faceHas(characterAt(&ch, 1, 0)); }

void CWinFreeTypeImpl::setFont(int32_t newSize, int32_t newWeight, int32_t newItalic) {
  if (!ok) return;
  ITavik::setFont(newSize, newWeight, newItalic);
  // A negative size counts by its magnitude; huge sizes are capped so one
  // glyph image stays small.
  pixelSize_ = std::clamp(newSize == INT32_MIN ? kMaxPixels : std::abs(newSize), 1, kMaxPixels);
  const FT_F26Dot6 emSize = FT_F26Dot6(pixelSize_) * 64;
  Synthesis synthesis;
  // At 16 pixels emSize is 1024, so the strength is 1024 * 24 / 1000 = 24, or 0.375 pixel.
  if (newWeight >= 600) synthesis.emboldenStrength = emSize * 24 / 1000;
  if (newItalic == 1) synthesis.shear = kItalicShear;
  // Must come before the measuring below: it installs the new size and drops glyphs cached for the
  // old one.
  useFace(source_, emSize, synthesis);

  metrics = TavikMetrics{};
  // Index 0 means the face has no "x"; xHeight then keeps the 0 of the reset above.
  const uint32_t x = source_->glyphIndex(U'x');
  withFace([&](FT_Face face) {
    metrics.ascent = int32_t(face->size->metrics.ascender / 64);
    // FreeType gives the descender as a negative number: -230 / 64 truncates to -3 and is stored
    // as 3.
    metrics.descent = std::abs(int32_t(face->size->metrics.descender / 64));
    metrics.emSquare = face->units_per_EM;
    if (x != 0 && FT_Load_Glyph(face, x, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
      metrics.xHeight = int32_t(face->glyph->metrics.height / 64);
    }
    return true;
  });
  // Comes last because it needs both the new face and pixelSize_, which is the line height.
  getSize(u" ", 1, &whiteSpaceSize);
}

int32_t CWinFreeTypeImpl::draw(const char16_t* text, int32_t length, HDC hdc, RECT* rect, uint32_t format) {
  if (!hdc || !rect || length < 0 || (!text && length > 0)) return 0;
  SIZE run{};
  getSize(text, length, &run);
  // Negative when the run is wider than the rectangle; the run then starts at the left edge
  // whatever the format. With 100 pixels and a run of 40, centring adds 30 and right alignment 60.
  const int32_t room = (rect->right - rect->left) - run.cx;
  int32_t x = rect->left;
  if (format == DT_CENTER && room > 0) x += room / 2;
  if (format == DT_RIGHT && room > 0) x += room;
  drawRun(text, length, *hdc, x, rect->top, nullptr);
  return length;
}

}  // namespace Qorin
