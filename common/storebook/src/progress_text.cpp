// The progress figure's text; see progress_text.h.
#include "storebook/progress_text.h"

#include <charconv>
#include <cmath>

#include "platform/ascii_number.h"
#include "platform/text.h"

namespace lumeno {

std::u16string progressText(double percent, int decimals) {
  char buffer[400];  // a double's widest fixed form (309 digits) and the decimals asked
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, decimals);
  if (error != std::errc()) return {};
  return std::u16string(buffer, end);
}

std::optional<double> parseProgressText(std::u16string_view text) {
  const std::optional<double> value = asciiNumber<double>(trim(text));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace lumeno
