// A glyph source whose renderers have fixed advances (Tavik's own test
// renderers, fixed_advance_renderers.h), for layout tests and goldens that
// must not depend on the installed fonts.  A family whose name starts with
// "Missing" is not found.
#pragma once

#include <string>

#include "corvel/glyph_source.h"
#include "fixed_advance_renderers.h"

namespace Qorin {

class FixedGlyphSource : public IGlyphSource {
 public:
  explicit FixedGlyphSource(AdvanceRule rule = fixedAdvance);
  ITavik* getTavik(const char16_t* family, int32_t size, int32_t weight, int32_t italic) override;

  int32_t requests = 0;  // getTavik calls, found or not
  std::u16string lastFamilyFound;

 private:
  FixedAdvanceRenderers renderers_;
};

}  // namespace Qorin
