// font-variant: small-caps drawn as CSS 2.1 describes it for fonts without
// small capitals of their own: lower-case letters become capitals of a
// smaller font, every other character keeps the element's font.  Letters
// change one unit for one unit, so a text keeps its objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Qorin {

// The size of the reduced capitals, in percent of the element's font size.
inline constexpr int32_t kSmallCapsPercent = 70;

struct CasePiece {
  size_t start, length;
  bool reduced;  // lower-case letters, drawn as smaller capitals
};

// The text cut where it changes between lower-case letters and the rest.
std::vector<CasePiece> smallCapsPieces(std::u16string_view text);

}  // namespace Qorin
