// Break-anywhere fitting, word fitting and breaking at line-break
// opportunities.
#include "line_fitting.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "line_break.h"

namespace Qorin {

namespace {

// Line-break opportunities past this many units beyond the room can never
// be taken, so a long run is analysed only that far.
constexpr int32_t kBreakLookahead = 16;

bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

}  // namespace

int32_t fitByChar(int32_t length, int32_t maxWidth, const RunMeasurer& measurer, SIZE* out) {
  int32_t used = 0, tallest = 0, taken = 0;
  for (; taken < length; ++taken) {
    const SIZE unit = measurer.measure(taken, taken + 1, INT_MAX);
    tallest = std::max(tallest, unit.cy);
    if (int64_t(used) + unit.cx > maxWidth) break;
    used += unit.cx;
  }
  *out = SIZE{used, tallest};
  return taken;
}

BreakFit fitAtBreaks(const char16_t* text, int32_t start, int32_t count, int32_t remaining,
                     const RunMeasurer& measurer) {
  // Only units up to the first one that reaches the room can end a line.
  int32_t reach = 0;
  for (int64_t width = 0; reach < count && width < remaining; ++reach) {
    width += measurer.measure(start + reach, start + reach + 1, INT_MAX).cx;
  }
  const int32_t window = int32_t(std::min<int64_t>(count, int64_t(reach) + kBreakLookahead));
  std::vector<int32_t> breaks(size_t(std::max(window, 1)));
  findLineBreak(text + start, window, breaks.data(), window);
  // The window's last unit is the end of the text only when the window
  // reaches it; otherwise its mark says nothing.
  if (window < count && window > 0) breaks[size_t(window - 1)] = kNoBreak;

  int32_t taken = 0, used = 0;
  for (int32_t i = 0; i < window; ++i) {
    if (breaks[size_t(i)] != kAllowBreak && breaks[size_t(i)] != kMustBreak) continue;
    const int32_t width = measurer.measure(start + taken, start + i + 1, remaining).cx;
    if (width >= remaining) break;
    used += width;
    remaining -= width;
    taken = i + 1;
  }
  return BreakFit{taken, used};
}

int32_t fitByWord(const char16_t* text, int32_t length, int32_t maxWidth, const RunMeasurer& measurer, SIZE* out) {
  int32_t used = 0, tallest = 0, remaining = maxWidth, segmentStart = 0;
  bool afterBlank = false;
  for (int32_t i = 0; i < length; ++i) {
    if (isBlank(text[i])) {
      afterBlank = true;
      continue;
    }
    if (!afterBlank) continue;
    const SIZE segment = measurer.measure(segmentStart, i, remaining);
    tallest = std::max(tallest, segment.cy);
    if (segment.cx >= remaining) break;
    used += segment.cx;
    remaining -= segment.cx;
    segmentStart = i;
    afterBlank = false;
  }
  // A segment that did not fit still gets its line-break opportunities
  // below (a long word of Hangul syllables breaks between them).
  if (segmentStart == length) {
    *out = SIZE{used, tallest};
    return length;
  }
  const SIZE rest = measurer.measure(segmentStart, length, remaining);
  tallest = std::max(tallest, rest.cy);
  if (rest.cx < remaining) {
    *out = SIZE{used + rest.cx, tallest};
    return length;
  }
  const BreakFit fit = fitAtBreaks(text, segmentStart, length - segmentStart, remaining, measurer);
  *out = SIZE{used + fit.width, tallest};
  return segmentStart + fit.units;
}

}  // namespace Qorin
