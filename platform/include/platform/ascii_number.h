// Numbers written in machine texts (store replies, stored figures): ASCII
// only, whatever the locale, so a full-width or other script's digit never
// reads as one.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace lumeno {

// The number the whole of `text` spells as std::from_chars reads it (digits
// with an optional leading '-'; for a floating T also a point, an exponent,
// "inf" and "nan"); none for an empty text, a character outside ASCII,
// anything left over, or a number T cannot hold.
template <typename T>
std::optional<T> asciiNumber(std::u16string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (char16_t unit : text) {
    if (unit > 0x7F) return std::nullopt;
    ascii += static_cast<char>(unit);
  }
  T value{};
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

}  // namespace lumeno
