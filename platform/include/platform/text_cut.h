// Cutting texts short without splitting a character, and the length every
// text from the store is kept to.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumeno {

// A store reply is outside input: each text in it is kept to this many
// UTF-16 units, far more than any title, name or address the store sends
// (real titles are under 200 characters, a signed address under 2,000), so
// a hostile reply's megabyte title is never stored or drawn.
inline constexpr size_t kLongestStoreText = 4096;

// The first `limit` units of text, one fewer when the cut would fall
// between the halves of a surrogate pair.
constexpr std::u16string_view leadingUnits(std::u16string_view text, size_t limit) {
  if (limit >= text.size()) return text;
  if (limit > 0 && (text[limit] & 0xFC00) == 0xDC00) --limit;
  return text.substr(0, limit);
}

}  // namespace lumeno
