// Glyph caching, measuring, fitting and drawing shared by both renderers.
#include "glyph_renderer.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include FT_OUTLINE_H
#include "platform/text.h"

namespace Qorin {

namespace {

// Marks a glyph without a rendered image for any colour. Colours made of three bytes leave the top
// byte 0, so they never equal it.
constexpr COLORREF kNoColor = 0xFFFFFFFF;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A soft hyphen only marks where a word may break: it has no width and no
// ink, and the layout shows a hyphen in its place where a line ends there.
bool isInvisible(char16_t unit) { return unit == 0 || unit == kSoftHyphen; }

}  // namespace

// Answers 0 for units that neither draw nor measure: zero, the soft hyphen and the second half of
// a pair. A half without its partner becomes U+FFFD. The pair D83D DE00 gives 0x10000 + 0xF400 +
// 0x200 = 0x1F600.
char32_t characterAt(const char16_t* text, int32_t length, int32_t index) {
  const char16_t unit = text[index];
  if (isHighSurrogate(unit)) {
    if (index + 1 < length && isLowSurrogate(text[index + 1])) {
      return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[index + 1]) - 0xDC00);
    }
    return 0xFFFD;
  }
  if (isLowSurrogate(unit)) return index > 0 && isHighSurrogate(text[index - 1]) ? 0 : 0xFFFD;
  return isInvisible(unit) ? 0 : unit;
}

// Lets the fitting functions measure pieces of a run without knowing about glyphs. It borrows the
// renderer and the text, so it must not outlive the call that makes it.
class GlyphRenderer::Measurer final : public RunMeasurer {
 public:
  Measurer(GlyphRenderer& renderer, const char16_t* text, int32_t length)
      : renderer_(renderer), text_(text), length_(length) {}
  SIZE measure(int32_t start, int32_t end, int32_t limit) const override {
    // The whole run's length goes along with the piece, so a piece that ends between the halves of
    // a pair still sees the second half and measures the real character.
    return SIZE{renderer_.runWidth(text_, length_, start, end, limit), renderer_.lineHeight()};
  }
  int32_t hyphenWidth() const override { return renderer_.basicAdvance(u'-'); }

 private:
  GlyphRenderer& renderer_;
  const char16_t* text_;
  int32_t length_;
};

// Everything cached depends on the face, size and synthesis, so glyphs and advance pages are
// dropped together. Keeping either would mix old widths with new images.
void GlyphRenderer::useFace(std::shared_ptr<FreeTypeFont> font, FT_F26Dot6 emSize, Synthesis synthesis) {
  font_ = std::move(font);
  style_ = font_ ? faceStyleOf(font_->face()) : FaceStyle::Unknown;
  emSize_ = emSize;
  synthesis_ = synthesis;
  glyphs_.clear();
  for (auto& page : advancePages_) page.reset();
}

bool GlyphRenderer::loadGlyph(uint32_t index, FT_Int32 flags) {
  // Embedded bitmaps are never used, for measuring or drawing, so both see
  // the same outline.
  return FT_Load_Glyph(font_->face(), index, flags | FT_LOAD_NO_BITMAP) == 0;
}

// Index 0 is the face's missing glyph. Only this renderer's own face is asked, never a fallback.
bool GlyphRenderer::faceHas(char32_t character) { return font_ && font_->glyphIndex(character) != 0; }

// Decides once per character who draws it and how wide it is. A nonzero index means this face, a
// fallback pointer means another renderer; with neither, the character is missing and shows a box
// or nothing.
GlyphRenderer::Glyph& GlyphRenderer::glyph(char32_t character) {
  auto [entry, inserted] = glyphs_.try_emplace(character);
  Glyph& glyph = entry->second;
  if (!inserted) return glyph;

  const auto advanceOf = [&](uint32_t index) {
    return withFace([&](FT_Face face) {
      if (!loadGlyph(index, FT_LOAD_DEFAULT)) return false;
      FT_Pos advance = face->glyph->advance.x;
      if (synthesis_.emboldenWidens) advance += synthesis_.emboldenStrength;
      // Cuts 26.6 units down to whole pixels: 590 / 64 gives 9. The widening is added before the
      // cut, so fractions of the two can add up to a pixel.
      glyph.advance = int32_t(advance / 64);
      return true;
    });
  };
  // A family split by code point draws the character with the face that
  // serves it; its own face only where that is the one.
  GlyphRenderer* face = this;
  // When the split family answers true with a null face, neither branch sets an index, so the
  // character goes on to the fallback below. This renderer's own face is looked up when the answer
  // is false or names this renderer.
  if (kind == kFontBytes && factory_.splitFaceFor(*this, character, face) && face != this) {
    if (face) {
      glyph.fallback = face;
      glyph.advance = face->glyph(character).advance;
      return glyph;
    }
  } else {
    glyph.index = font_ ? font_->glyphIndex(character) : 0;
  }
  // A glyph that is listed but does not load counts as missing, so it gets the fallback too.
  if (glyph.index != 0 && !advanceOf(glyph.index)) glyph.index = 0;
  if (glyph.index != 0) return glyph;

  GlyphRenderer* fallback = factory_.fallbackRenderer(character, style_, size, weight, italic);
  // A renderer that was its own fallback would pass the character to itself without end when
  // drawing. The fallback must also have the character in its own face.
  if (fallback && fallback != this && fallback->faceHas(character)) {
    glyph.fallback = fallback;
    glyph.advance = fallback->glyph(character).advance;
  } else if (!drawsMissingGlyphBox() || !advanceOf(0)) {
    // Neither a fallback nor a loadable box exists: the character takes one em, such as 1024 / 64
    // = 16 pixels.
    glyph.advance = int32_t(emSize_ / 64);
  }
  return glyph;
}

// The high byte picks a page and the low byte a slot: U+4E2D is slot 0x2D of page 0x4E. Pages are
// made on first use, so a Latin text does not pay for the rest. Surrogates must not come here, as
// their width depends on the neighbouring unit.
int32_t GlyphRenderer::basicAdvance(char16_t unit) {
  std::unique_ptr<AdvancePage>& page = advancePages_[unit >> 8];
  if (!page) {
    page = std::make_unique<AdvancePage>();
    page->fill(kUnmeasured);
  }
  int32_t& advance = (*page)[unit & 0xFF];
  if (advance == kUnmeasured) advance = isInvisible(unit) ? 0 : glyph(unit).advance;
  return advance;
}

// Surrogates go round the page table. For a pair 16 pixels wide the first unit answers 16 and the
// second 0, so the sum over units is the width of the run.
int32_t GlyphRenderer::unitAdvance(const char16_t* text, int32_t length, int32_t index) {
  if (!isHighSurrogate(text[index]) && !isLowSurrogate(text[index])) return basicAdvance(text[index]);
  const char32_t character = characterAt(text, length, index);
  return character == 0 ? 0 : glyph(character).advance;
}

// Stops as soon as the limit is reached, so an answer at or above it may be only part of the
// width. With advances of 8 and a limit of 20 it adds 8, 16, 24 and answers 24. The 64-bit sum is
// capped to fit the result.
int32_t GlyphRenderer::runWidth(const char16_t* text, int32_t length, int32_t start, int32_t end, int32_t limit) {
  int64_t width = 0;
  for (int32_t i = start; i < end && width < limit; ++i) width += unitAdvance(text, length, i);
  return int32_t(std::min<int64_t>(width, INT_MAX));
}

bool GlyphRenderer::getCharSize(char16_t ch, SIZE* out) {
  if (!out) return false;
  const char32_t character = characterAt(&ch, 1, 0);
  *out = SIZE{glyph(character).advance, lineHeight()};
  return true;
}

bool GlyphRenderer::getSize(const char16_t* text, int32_t length, SIZE* out) {
  // Null text is accepted with length 0 and measures 0 wide and one line high.
  if (!out || length < 0 || (!text && length > 0)) return false;
  *out = SIZE{runWidth(text, length, 0, length, INT_MAX), lineHeight()};
  return true;
}

int32_t GlyphRenderer::getLineSizeByChar(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) {
  if (!out || length < 0 || (!text && length > 0)) return 0;
  return fitByChar(length, maxWidth, Measurer(*this, text, length), out);
}

int32_t GlyphRenderer::getLineSizeByWord(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) {
  if (!out || length < 0 || (!text && length > 0)) return 0;
  return fitByWord(text, length, maxWidth, Measurer(*this, text, length), out);
}

int32_t GlyphRenderer::getAdvance(const char16_t* text, int32_t length, int32_t* advances, int32_t capacity) {
  if (!advances || length < 0 || (!text && length > 0)) return 0;
  const int32_t count = std::clamp(capacity, 0, length);
  // Passes the full length, not the count, so a pair cut by the capacity still gives its real
  // width on the first unit.
  for (int32_t i = 0; i < count; ++i) advances[i] = unitAdvance(text, length, i);
  return count;
}

// Drops the old image and colour first, so a failure leaves the glyph marked unrendered and the
// next draw tries again.
bool GlyphRenderer::renderImage(Glyph& glyph, COLORREF color) {
  glyph.image.reset();
  glyph.color = kNoColor;
  const bool rendered = withFace([&](FT_Face face) {
    // The image is hinted lightly (heights only), as desktop text is: the
    // full hinting of some faces collapses thin strokes at small sizes
    // (NanumGothic's arrow loses its shaft, its "≡" every bar).  Advances
    // keep the full hinting, so the layout does not move.
    if (!loadGlyph(glyph.index, FT_LOAD_TARGET_LIGHT)) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (synthesis_.emboldenStrength > 0) FT_Outline_Embolden(&slot->outline, synthesis_.emboldenStrength);
      if (synthesis_.shear != 0) {
        // Moves each point right by 0.40625 of its height and leaves the height alone: a point 16
        // pixels above the baseline shifts by 6.5.
        FT_Matrix shear{0x10000, synthesis_.shear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
      }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& coverage = slot->bitmap;
    if (coverage.width == 0 || coverage.rows == 0) return true;  // blank: nothing to draw
    if (coverage.pixel_mode != FT_PIXEL_MODE_GRAY && coverage.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    auto image = lumeno::Bitmap::create(int(coverage.width), int(coverage.rows));
    if (!image) return false;
    const uint32_t red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
    for (int y = 0; y < int(coverage.rows); ++y) {
      // Rows are stepped by pitch, since a row can take more bytes than it has pixels in use.
      const unsigned char* from = coverage.buffer + int64_t(y) * coverage.pitch;
      uint32_t* to = image->row(y);
      for (int x = 0; x < int(coverage.width); ++x) {
        // Gray bitmaps hold one byte per pixel, mono ones eight pixels per byte with the leftmost
        // in the highest bit: x = 10 reads byte 1 shifted by 5, giving 0 or 255.
        const uint32_t c =
            coverage.pixel_mode == FT_PIXEL_MODE_GRAY ? from[x] : ((from[x / 8] >> (7 - x % 8)) & 1) * 255u;
        // Colours are stored multiplied by the coverage, as AC_SRC_ALPHA blending expects:
        // coverage 128 with red 200 stores 100.
        to[x] = (c << 24) | ((c * red / 255) << 16) | ((c * green / 255) << 8) | (c * blue / 255);
      }
    }
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.image = std::move(image);
    return true;
  });
  if (!rendered) return false;
  // Set for blank glyphs too, so a glyph without ink is not rendered again at each draw.
  glyph.color = color;
  ++imagesRendered_;
  return true;
}

bool GlyphRenderer::drawGlyph(char32_t character, lumeno::DeviceContext& dc, int32_t x, int32_t baseline) {
  Glyph& glyph = this->glyph(character);
  if (glyph.index == 0) {
    // The fallback draws from its own cache but on the baseline passed in, so mixed faces stay on
    // one line.
    if (glyph.fallback) return glyph.fallback->drawGlyph(character, dc, x, baseline);
    if (!drawsMissingGlyphBox()) return false;
  }
  if (!dc.bitmap()) return true;
  const COLORREF color = dc.textColor();
  // A glyph keeps one image, in one colour. Drawing it red, black and red again renders it three
  // times.
  if (glyph.color != color && !renderImage(glyph, color)) return false;
  if (!glyph.image) return true;
  const lumeno::Bitmap& image = *glyph.image;
  // glyph.top counts upward from the baseline: baseline 100 and top 12 put the image's first row
  // at 88.
  const int32_t left = x + glyph.left, top = baseline - glyph.top;
  dc.alphaBlend(RECT{left, top, left + image.width(), top + image.height()}, image,
                RECT{0, 0, image.width(), image.height()}, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  return true;
}

bool GlyphRenderer::drawChar(char16_t ch, HDC hdc, const POINT* at) {
  if (!hdc || !at) return false;
  if (ch == u' ') return true;
  // The point is the top left of the cell, so the ascent is added to reach the baseline.
  return drawGlyph(characterAt(&ch, 1, 0), *hdc, at->x, at->y + metrics.ascent);
}

void GlyphRenderer::drawRun(const char16_t* text, int32_t length, lumeno::DeviceContext& dc, int32_t x, int32_t y,
                            const int32_t* advances) {
  // The run is recorded as one line with the caller's x and y, not the baseline. Black "ab" at
  // 10,20 in family F, size 16, weight 400 gives: text 10,20 "ab" F/16/400/0 #000000.
  if (dc.isRecording()) {
    char head[64];
    std::snprintf(head, sizeof head, "text %d,%d \"", x, y);
    const COLORREF color = dc.textColor();
    char tail[96];
    std::snprintf(tail, sizeof tail, "/%d/%d/%d #%02X%02X%02X", size, weight, italic, GetRValue(color),
                  GetGValue(color), GetBValue(color));
    std::string line = head + lumeno::utf16ToUtf8(std::u16string_view(text, size_t(length))) + "\" " +
                       lumeno::utf16ToUtf8(familyName) + tail;
    if (advances) {
      line += " advances";
      for (int32_t i = 0; i < length; ++i) {
        line += i ? ',' : ' ';
        line += std::to_string(advances[i]);
      }
    }
    dc.record(std::move(line));
  }
  lumeno::DeviceContext::QuietRecording quiet(&dc);
  const int32_t baseline = y + metrics.ascent;
  int64_t pen = x;
  for (int32_t i = 0; i < length; ++i) {
    const char32_t character = characterAt(text, length, i);
    // Spaces and units without a character skip the drawing but still move the pen below.
    if (character != 0 && character != U' ') drawGlyph(character, dc, int32_t(pen), baseline);
    // Given advances apply to every unit, second halves of pairs included. From x = 10, advances
    // 8, 0, 8 put the units at 10, 18 and 18.
    pen += advances ? advances[i] : unitAdvance(text, length, i);
  }
}

int32_t GlyphRenderer::drawWithAdvance(const char16_t* text, int32_t length, HDC hdc, const RECT* start,
                                       const int32_t* advances) {
  if (!hdc || !start || !advances || length < 0 || (!text && length > 0)) return 0;
  // Only the left and top of the rectangle are used, so nothing is aligned. `advances` must hold
  // one entry per unit.
  drawRun(text, length, *hdc, start->left, start->top, advances);
  return length;
}

}  // namespace Qorin
