// Where a line may end inside a text: the renderer's line-break
// opportunities (blanks, after a hyphen or a slash, soft hyphens, between
// CJK letters), narrowed by word-break as the line breaker narrows them.
// The line breaker and the widths a table's columns ask for both read them
// here, so a column is never narrower than a piece a line cannot break.
// Only the layout files include this.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "corvel/style_record.h"

namespace Qorin {

// Whether a text under white-space `whiteSpaceCode` wraps at its break
// chances: `nowrap` and `pre` keep it on one line while a line can hold it.
bool wrapsLines(int32_t whiteSpaceCode);

// Where a line may end inside a text: word-break's narrowing of the
// chances, and whether the text wraps at them at all (wrapsLines).
struct BreakRule {
  int32_t wordBreak = kWordBreakNormal;
  bool wraps = true;
};

// Hangul, kana and the CJK ideographs: letters that keep-all holds
// together (elsewhere a line may break between any two of them).
bool isCjkLetter(char16_t c);

// Whether word-break `wordBreak` holds `before` and `after` together where
// the renderer would let a line end between them.
bool wordBreakHolds(int32_t wordBreak, char16_t before, char16_t after);

// Per unit of `text`, whether a line may end after it under `wordBreak`:
// anywhere but inside a surrogate pair (break-all), at the renderer's
// opportunities, or those but between two CJK letters (keep-all).  The
// last unit always may.
std::vector<uint8_t> breakChancesOf(std::u16string_view text, int32_t wordBreak);

}  // namespace Qorin
