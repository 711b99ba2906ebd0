// CWinFontTavikImpl: the renderer over an installed font (what GDI fonts
// were on Windows).  Its face is fontconfig's nearest match for the family,
// weight and style, with bold and slant synthesised when the family has no
// such face.  Metrics follow GDI's meaning: ascent and descent from the
// font's Windows ascent and descent, a positive font height meaning the cell
// height and a negative one the character (em) height.
#pragma once

#include "glyph_renderer.h"

namespace Qorin {

class CWinFontTavikImpl final : public GlyphRenderer {
 public:
  // familyName: the name the factory stores it under; faceFamily: the
  // installed family that draws it.
  CWinFontTavikImpl(std::u16string familyName, std::u16string faceFamily, TavikFactory& factory);

  void setFont(int32_t newSize, int32_t newWeight, int32_t newItalic) override;
  // GDI draws every character (through font linking or its missing-glyph
  // box), so the renderer claims all of them.
  bool hasGlyph(char16_t) override { return true; }
  // Aligns by DT_CENTER / DT_RIGHT, and for DT_SINGLELINE by DT_VCENTER /
  // DT_BOTTOM; DT_CALCRECT only measures into the rectangle.  Answers the
  // line height.
  int32_t draw(const char16_t* text, int32_t length, HDC hdc, RECT* rect, uint32_t format) override;
  std::unique_ptr<ITavik> copy() const override;

 protected:
  int32_t lineHeight() const override { return metrics.ascent + metrics.descent; }
  bool drawsMissingGlyphBox() const override { return true; }

 private:
  std::u16string faceFamily_;
};

}  // namespace Qorin
