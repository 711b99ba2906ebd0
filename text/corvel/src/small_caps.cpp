/*
 * Cuts a text into runs in a single pass: "Abc1" gives {0, 1, false}, {1, 2, true}, {3, 1, false},
 * and an empty text gives no pieces.
 */
#include "small_caps.h"

#include "text_case.h"

namespace Qorin {

namespace {

bool isLowerCase(char16_t c) { return upperUnit(c) != c; }

}  // namespace

std::vector<CasePiece> smallCapsPieces(std::u16string_view text) {
  std::vector<CasePiece> pieces;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool reduced = isLowerCase(text[i]);
    if (pieces.empty() || pieces.back().reduced != reduced)
      pieces.push_back({i, 1, reduced});
    else
      ++pieces.back().length;
  }
  return pieces;
}

}  // namespace Qorin
