// What measuring a book of the store's own XML format needs of the screen:
// its vertical resolution and the extent of one character in a font.  The
// reader hands in the installed-font implementation (Tavik); tests hand in
// fixed metrics so that layout figures are exact.
#pragma once

#include <cstdint>
#include <memory>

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

// Measures with the installed fonts through Tavik at 96 dots per inch;
// extents are remembered per font and character.  Never null.
std::unique_ptr<QzxMeasureContext> CreateInstalledFontMeasureContext();

}  // namespace Qorin
