// The fixed-advance glyph source: Tavik's test renderers behind the engine's
// glyph-source interface.
#include "fixed_glyphs.h"

namespace Qorin {

FixedGlyphSource::FixedGlyphSource(AdvanceRule rule) : renderers_(std::move(rule)) {}

ITavik* FixedGlyphSource::getTavik(const char16_t* family, int32_t size, int32_t weight, int32_t italic) {
  ++requests;
  std::u16string name = family ? family : u"";
  if (name.empty() || name.starts_with(u"Missing")) return nullptr;
  lastFamilyFound = name;
  return renderers_.get(size, weight, italic);
}

}  // namespace Qorin
