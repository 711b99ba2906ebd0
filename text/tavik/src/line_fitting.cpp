// Break-anywhere fitting, word fitting and breaking at line-break
// opportunities.
#include "line_fitting.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "line_break.h"
#include "tavik/tavik.h"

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

namespace {

// fitAtBreaks once `reach` is known: the units up to and with the first one
// that reaches the room, which alone can end a line.
BreakFit fitAtBreaksWithin(const char16_t* text, int32_t start, int32_t count, int32_t remaining, int32_t reach,
                           const RunMeasurer& measurer) {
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
    if (text[start + i] == kSoftHyphen && width + measurer.hyphenWidth() >= remaining) break;
    used += width;
    remaining -= width;
    taken = i + 1;
  }
  return BreakFit{taken, used};
}

}  // namespace

BreakFit fitAtBreaks(const char16_t* text, int32_t start, int32_t count, int32_t remaining,
                     const RunMeasurer& measurer) {
  int32_t reach = 0;
  for (int64_t width = 0; reach < count && width < remaining; ++reach) {
    width += measurer.measure(start + reach, start + reach + 1, INT_MAX).cx;
  }
  return fitAtBreaksWithin(text, start, count, remaining, reach, measurer);
}

int32_t fitByWord(const char16_t* text, int32_t length, int32_t maxWidth, const RunMeasurer& measurer, SIZE* out) {
  // The walk sums the units of the open segment as it passes them (widths
  // add up over adjacent runs), so it stops as soon as that segment has
  // filled the room: scanning on to the segment's end would make fitting a
  // long run with no blank cost its whole length on every line.
  int32_t used = 0, tallest = 0, remaining = maxWidth, segmentStart = 0, overflowAt = 0;
  int64_t pending = 0;  // width of [segmentStart, i)
  bool afterBlank = false, overflowed = false;
  for (int32_t i = 0; i < length; ++i) {
    if (isBlank(text[i]) || !afterBlank) {
      afterBlank = afterBlank || isBlank(text[i]);
      const SIZE unit = measurer.measure(i, i + 1, INT_MAX);
      tallest = std::max(tallest, unit.cy);
      pending += unit.cx;
      if (pending >= remaining) {
        overflowed = true;
        overflowAt = i;
        break;
      }
      continue;
    }
    // A non-blank after blanks closes the segment, which fits: it is
    // narrower than the room, or the walk would have stopped.
    used += int32_t(pending);
    remaining -= int32_t(pending);
    segmentStart = i;
    afterBlank = false;
    const SIZE unit = measurer.measure(i, i + 1, INT_MAX);
    tallest = std::max(tallest, unit.cy);
    pending = unit.cx;
    if (pending >= remaining) {
      overflowed = true;
      overflowAt = i;
      break;
    }
  }
  if (!overflowed) {
    *out = SIZE{used + int32_t(pending), tallest};
    return length;
  }
  // The segment that did not fit still gets its line-break opportunities
  // (a long word of Hangul syllables breaks between them).
  // The walk measured the segment up to the unit that reached the room.
  const BreakFit fit =
      fitAtBreaksWithin(text, segmentStart, length - segmentStart, remaining, overflowAt - segmentStart + 1, measurer);
  *out = SIZE{used + fit.width, tallest};
  return segmentStart + fit.units;
}

}  // namespace Qorin
