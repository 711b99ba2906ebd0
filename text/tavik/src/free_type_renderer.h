// CWinFreeTypeImpl: the renderer over font-file bytes a caller registered
// (a font embedded in a book).  Its metrics come straight from FreeType at
// the pixel size; weight 700 is drawn emboldened by 2.4 % of the size and
// italic 1 slanted, both on the glyph images only.  Characters the font
// lacks go to the per-character fallback, or count one pixel size wide.
#pragma once

#include "glyph_renderer.h"

namespace Qorin {

class CWinFreeTypeImpl final : public GlyphRenderer {
 public:
  // Copies the bytes; ok tells whether FreeType could open them.
  CWinFreeTypeImpl(std::u16string familyName, TavikFactory& factory, const void* data, size_t size);

  void setFont(int32_t newSize, int32_t newWeight, int32_t newItalic) override;
  bool hasGlyph(char16_t ch) override;
  // Aligns by format exactly 1 (centre) or 2 (right); answers the length.
  int32_t draw(const char16_t* text, int32_t length, HDC hdc, RECT* rect, uint32_t format) override;
  std::unique_ptr<ITavik> copy() const override;

 protected:
  int32_t lineHeight() const override { return pixelSize_; }
  bool drawsMissingGlyphBox() const override { return false; }

 private:
  CWinFreeTypeImpl(const CWinFreeTypeImpl& source);

  std::shared_ptr<FreeTypeFont> source_;
  int32_t pixelSize_ = 0;
};

}  // namespace Qorin
