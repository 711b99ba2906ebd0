// GlyphRenderer: what both kinds of renderer share.  Per character it
// caches the glyph index, the advance and the glyph image (a premultiplied
// coverage image in the text colour, made again only when the colour
// changes), measures runs as sums of per-unit advances (no kerning, so one
// unit is one object and the sum of getAdvance is getSize), hands characters
// its face lacks to the factory's per-character fallback in a face of its
// own face's style, and draws by
// blending glyph images onto the device context with AlphaBlend.
//
// A surrogate pair is one glyph: its advance sits on the first unit, the
// second measures 0 and draws nothing.  An unpaired surrogate counts as
// U+FFFD.
#pragma once

#include <array>
#include <climits>
#include <memory>
#include <unordered_map>

#include "face_style.h"
#include "free_type_font.h"
#include "itavik.h"
#include "line_fitting.h"
#include "platform/device_context.h"

namespace Qorin {

struct TavikFactory;

class GlyphRenderer : public ITavik {
 public:
  GlyphRenderer(int32_t kind, std::u16string familyName, TavikFactory& factory)
      : ITavik(kind, std::move(familyName)), factory_(factory) {}

  bool getCharSize(char16_t ch, SIZE* out) override;
  bool drawChar(char16_t ch, HDC hdc, const POINT* at) override;
  bool getSize(const char16_t* text, int32_t length, SIZE* out) override;
  int32_t getLineSizeByChar(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) override;
  int32_t getLineSizeByWord(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) override;
  int32_t drawWithAdvance(const char16_t* text, int32_t length, HDC hdc, const RECT* start,
                          const int32_t* advances) override;
  int32_t getAdvance(const char16_t* text, int32_t length, int32_t* advances, int32_t capacity) override;

  // True when this renderer's own face has a glyph for the character.
  bool faceHas(char32_t character);
  // Glyph images made so far (tests count rasterisations with it).
  int64_t imagesRendered() const { return imagesRendered_; }

 protected:
  // How the face is drawn at the current size: synthetic bold and slant.
  struct Synthesis {
    FT_Pos emboldenStrength = 0;  // 26.6; 0 for none
    bool emboldenWidens = false;  // the advance grows by the strength too
    FT_Pos shear = 0;             // 16.16 slant; 0 for none
  };

  // Points the renderer at a face and size and forgets every cached glyph.
  void useFace(std::shared_ptr<FreeTypeFont> font, FT_F26Dot6 emSize, Synthesis synthesis);
  TavikFactory& factory() const { return factory_; }
  // Runs a piece of face work at this renderer's size under the factory's
  // face lock; false without a face or when sizing fails.
  template <typename Work>
  bool withFace(Work work);

  // Height reported for every measured run.
  virtual int32_t lineHeight() const = 0;
  // Whether a character that neither the face nor a fallback shows draws
  // the face's missing-glyph box (and measures its width) or is skipped
  // (and measures one em).
  virtual bool drawsMissingGlyphBox() const = 0;

  int32_t runWidth(const char16_t* text, int32_t length, int32_t start, int32_t end, int32_t limit);
  // Logs the run on a recording DC, then draws it unit by unit from (x, y),
  // the top of the cell, moving by the given advances or the natural ones.
  void drawRun(const char16_t* text, int32_t length, lumeno::DeviceContext& dc, int32_t x, int32_t y,
               const int32_t* advances);

 private:
  struct Glyph {
    uint32_t index = 0;                     // 0: the face lacks the character
    int32_t advance = 0;                    // of the face or of the fallback
    GlyphRenderer* fallback = nullptr;      // owned by the factory
    COLORREF color = 0xFFFFFFFF;            // colour of the image; none yet
    std::unique_ptr<lumeno::Bitmap> image;  // null for a blank glyph
    int32_t left = 0, top = 0;              // bearings of the image
  };
  class Measurer;

  // Advances of characters outside the surrogates, in pages of 256 made as
  // text first reaches them: measuring asks for an advance per unit of
  // every run it fits, and a table read costs far less than the glyph map's.
  static constexpr int32_t kUnmeasured = INT32_MIN;
  using AdvancePage = std::array<int32_t, 256>;

  Glyph& glyph(char32_t character);
  int32_t basicAdvance(char16_t unit);
  int32_t unitAdvance(const char16_t* text, int32_t length, int32_t index);
  bool loadGlyph(uint32_t index, FT_Int32 flags);
  bool renderImage(Glyph& glyph, COLORREF color);
  // Draws the character with its baseline at `baseline`.
  bool drawGlyph(char32_t character, lumeno::DeviceContext& dc, int32_t x, int32_t baseline);

  TavikFactory& factory_;
  std::shared_ptr<FreeTypeFont> font_;
  FaceStyle style_ = FaceStyle::Unknown;  // kept by the per-character fallback
  FT_F26Dot6 emSize_ = 0;
  Synthesis synthesis_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::array<std::unique_ptr<AdvancePage>, 256> advancePages_;
  int64_t imagesRendered_ = 0;
};

// The character a unit of a run stands for: 0 for the second unit of a
// surrogate pair, U+FFFD for an unpaired surrogate.
char32_t characterAt(const char16_t* text, int32_t length, int32_t index);

}  // namespace Qorin

#include "tavik_factory.h"

namespace Qorin {

template <typename Work>
bool GlyphRenderer::withFace(Work work) {
  if (!font_) return false;
  std::lock_guard lock(factory_.faceLock);
  if (!font_->useSize(emSize_)) return false;
  return work(font_->face());
}

}  // namespace Qorin
