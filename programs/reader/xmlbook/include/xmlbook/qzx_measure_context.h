// What measuring a book of the store's own XML format needs of the screen:
// its vertical resolution and the extent of one character in a font.  The
// reader hands in the installed-font implementation (Tavik); tests hand in
// fixed metrics so that layout figures are exact.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/logfont.h"
#include "platform/types.h"

namespace Qorin {

class QzxMeasureContext {
 public:
  virtual ~QzxMeasureContext() = default;
  // Dots per inch of the screen, vertically (LOGPIXELSY).
  virtual int32_t PixelsPerInchY() const = 0;
  // Makes `font` the font that TextExtent measures with.
  virtual void SelectFont(const LOGFONTW& font) = 0;
  // Width and height of one UTF-16 unit in the selected font.
  virtual SIZE TextExtent(char16_t character) = 0;
};

// Fixed metrics for tests and golden dumps, independent of installed fonts:
// a character is 10 pixels wide (12 in a bold font) and as tall as the font
// (16 for height 0); a space is half a character wide.  96 dots per inch.
// Remembers every font selected.
class QzxFixedMeasureContext final : public QzxMeasureContext {
 public:
  int32_t PixelsPerInchY() const override { return 96; }
  void SelectFont(const LOGFONTW& font) override;
  SIZE TextExtent(char16_t character) override;
  const std::vector<LOGFONTW>& selectedFonts() const { return selected_; }

 private:
  std::vector<LOGFONTW> selected_;
};

// Measures with the installed fonts through Tavik at 96 dots per inch;
// extents are remembered per font and character.  Never null.
std::unique_ptr<QzxMeasureContext> CreateInstalledFontMeasureContext();

}  // namespace Qorin
