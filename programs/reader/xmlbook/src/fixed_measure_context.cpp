// Fixed metrics: exact, font-free figures for tests and golden dumps.
#include <cstdlib>

#include "xmlbook/qzx_measure_context.h"

namespace Qorin {

void QzxFixedMeasureContext::SelectFont(const LOGFONTW& font) { selected_.push_back(font); }

SIZE QzxFixedMeasureContext::TextExtent(char16_t character) {
  if (selected_.empty()) return {0, 0};
  const LOGFONTW& font = selected_.back();
  const int32_t height = font.lfHeight == 0 ? 16 : std::abs(font.lfHeight);
  const int32_t width = font.lfWeight >= 600 ? 12 : 10;
  return {character == u' ' ? width / 2 : width, height};
}

}  // namespace Qorin
