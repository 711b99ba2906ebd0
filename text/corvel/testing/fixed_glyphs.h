// A glyph source whose renderers have fixed advances, for layout tests and
// goldens that must not depend on the installed fonts.  Its renderers are
// real Tavik renderers (the engine measures them through the Tavik_
// functions) and fit lines with Tavik's own fitting code.
//
// At pixel size s: ASCII letters and marks advance s/2, a space s/4, other
// units s, the second unit of a surrogate pair 0; ascent s - s/4, descent s/4.
// A family whose name starts with "Missing" is not found.
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "glyph_source.h"

namespace Qorin {

class FixedGlyphSource : public IGlyphSource {
 public:
  FixedGlyphSource();
  ~FixedGlyphSource() override;
  ITavik* getTavik(const char16_t* family, int32_t size, int32_t weight, int32_t italic) override;

  int32_t requests = 0;  // getTavik calls, found or not
  std::u16string lastFamilyFound;

 private:
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::unique_ptr<ITavik>> renderers_;
};

}  // namespace Qorin
