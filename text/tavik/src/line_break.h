// Line-break opportunities (Unicode line breaking, UAX #14) of a UTF-16 run,
// through libunibreak.
#pragma once

#include <cstdint>

namespace Qorin {

// Marks of findLineBreak, one per unit: whether a line may end after it.
constexpr int32_t kNoBreak = 0;
constexpr int32_t kAllowBreak = 1;
constexpr int32_t kMustBreak = 2;   // also after the last unit
constexpr int32_t kInsidePair = 3;  // first unit of a surrogate pair

// Fills one mark per unit for min(count, capacity) units and answers that
// number (0 for a null text or buffer).
int32_t findLineBreak(const char16_t* text, int32_t count, int32_t* breaks, int32_t capacity);

}  // namespace Qorin
