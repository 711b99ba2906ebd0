// findLineBreak over libunibreak, with Korean as the language so the
// library's Korean tailoring applies.
#include "line_break.h"

#include <linebreak.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace Qorin {

namespace {

bool isAsciiLetterOrDigit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

int32_t findLineBreak(const char16_t* text, int32_t count, int32_t* breaks, int32_t capacity) {
  if (!text || !breaks || count <= 0 || capacity <= 0) return 0;
  const int32_t units = std::min(count, capacity);
  // Letters and digits never break between them (UAX #14 LB23, LB25, LB28):
  // a line-long stretch of one unbroken word is answered without the
  // library's lookups, which were most of the cost of laying it out.
  if (std::all_of(text, text + units, isAsciiLetterOrDigit)) {
    std::fill(breaks, breaks + units - 1, kNoBreak);
    breaks[units - 1] = kMustBreak;
    return units;
  }
  static std::once_flag initialised;
  std::call_once(initialised, init_linebreak);
  std::vector<char> marks(static_cast<size_t>(units));
  set_linebreaks_utf16(reinterpret_cast<const utf16_t*>(text), size_t(units), "ko", marks.data());
  for (int32_t i = 0; i < units; ++i) {
    switch (marks[size_t(i)]) {
      case LINEBREAK_MUSTBREAK:
        breaks[i] = kMustBreak;
        break;
      case LINEBREAK_ALLOWBREAK:
        breaks[i] = kAllowBreak;
        break;
      case LINEBREAK_INSIDEACHAR:
        breaks[i] = kInsidePair;
        break;
      default:
        breaks[i] = kNoBreak;
    }
  }
  return units;
}

}  // namespace Qorin
