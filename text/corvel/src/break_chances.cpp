// Line-break opportunities of a text under word-break.
#include "break_chances.h"

#include "corvel/style_record.h"
#include "tavik/tavik.h"

namespace Qorin {

bool wrapsLines(int32_t whiteSpaceCode) {
  return whiteSpaceCode != kWhiteSpaceNowrap && whiteSpaceCode != kWhiteSpacePre;
}

bool isCjkLetter(char16_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF) || (c >= 0x3040 && c <= 0x30FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool wordBreakHolds(int32_t wordBreak, char16_t before, char16_t after) {
  return wordBreak == kWordBreakKeepAll && isCjkLetter(before) && isCjkLetter(after);
}

std::vector<uint8_t> breakChancesOf(std::u16string_view text, int32_t wordBreak) {
  std::vector<uint8_t> chances(text.size(), 0);
  // The early return also keeps chances.back() below from running on an empty vector.
  if (text.empty()) return chances;
  if (wordBreak == kWordBreakBreakAll) {
    // The mask singles out a high surrogate, so the units D83D DE00 get 0 and 1; one that ends the
    // text has nothing to be kept with and gets 1.
    for (size_t i = 0; i < text.size(); ++i)
      chances[i] = (text[i] & 0xFC00) == 0xD800 && i + 1 < text.size() ? 0 : 1;
    return chances;
  }
  Tavik_getBreakChances(text.data(), int32_t(text.size()), chances.data(), int32_t(chances.size()));
  // This pass only clears chances, never adds one, and stops a unit early because it reads text[i
  // + 1].
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (chances[i] && wordBreakHolds(wordBreak, text[i], text[i + 1])) chances[i] = 0;
  // Set last, so it holds whatever the renderer reported for the final unit.
  chances.back() = 1;
  return chances;
}

}  // namespace Qorin
