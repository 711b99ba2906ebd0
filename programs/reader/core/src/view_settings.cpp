// The base font of the view settings (view_settings.h).
#include "reader/view_settings.h"

#include <algorithm>

namespace Qorin {
namespace {

// MulDiv as Windows rounds it: to the nearest, halves away from zero.
int32_t mulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  int64_t product = int64_t(number) * numerator;
  int64_t half = denominator / 2;
  return int32_t(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

void SetFaceName(LOGFONTW& font, std::u16string_view face) {
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
  size_t count = std::min(face.size(), size_t(LF_FACESIZE - 1));
  std::copy_n(face.begin(), count, font.lfFaceName);
}

void ViewSettings::BuildBaseFont() {
  baseFont = LOGFONTW{};
  baseFont.lfHeight = mulDiv(defaultFontSize, 96, 72);
  baseFont.lfWeight = FW_NORMAL;
  baseFont.lfCharSet = DEFAULT_CHARSET;
  SetFaceName(baseFont, defaultFont);
}

}  // namespace Qorin
