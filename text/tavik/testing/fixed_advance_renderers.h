// Renderers with fixed advances, for tests and goldens whose line and page
// breaks must not depend on the installed fonts.  They are real Tavik
// renderers: callers measure them through the Tavik_ functions, and they fit
// lines with Tavik's own fitting code, so only the widths are made up.
//
// The default advance rule at pixel size s: ASCII letters and marks advance
// s/2, a space s/4, other units s, the second unit of a surrogate pair 0.
// Every renderer has ascent s - s/4 and descent s/4.  Drawing draws nothing;
// on a recording device context it logs the run, its rectangle, colour, size
// and how it was placed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "tavik/tavik.h"

namespace Qorin {

// The advance of text[index] at a pixel size; the whole run is given so a
// rule can look at a unit's neighbours (surrogate pairs).
using AdvanceRule = std::function<int32_t(std::u16string_view text, size_t index, int32_t size)>;

// The default rule described above.
int32_t fixedAdvance(std::u16string_view text, size_t index, int32_t size);

// Hands out one renderer per pixel size, weight and italic flag, all using
// one advance rule, and owns them.
class FixedAdvanceRenderers {
 public:
  explicit FixedAdvanceRenderers(AdvanceRule rule = fixedAdvance);
  ~FixedAdvanceRenderers();
  FixedAdvanceRenderers(const FixedAdvanceRenderers&) = delete;
  FixedAdvanceRenderers& operator=(const FixedAdvanceRenderers&) = delete;

  ITavik* get(int32_t size, int32_t weight, int32_t italic);

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

}  // namespace Qorin
