// Filling a fixed-width text field of a library record in the store tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Qorin {

template <size_t N>
void setField(char16_t (&field)[N], std::u16string_view value) {
  std::memset(field, 0, sizeof field);
  value.copy(field, std::min(value.size(), N - 1));
}

}  // namespace Qorin
