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

constexpr char16_t kIdeographicSpace = u'\u3000';

// Letters and digits of the common scripts: no line-break rule that reaches
// across blanks concerns a pair of them, so the library is not asked.
bool isPlainLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x4E00 && c <= 0x9FFF);
}

// Whether a line may end at the blanks between units `before` (the last
// unit ahead of them, -1 for none) and `next`: closing punctuation, full
// stops, commas, colons and semicolons never begin a line even after a space,
// and opening punctuation never ends one even before it (UAX #14 LB13, LB14).
bool breaksAtBlanks(const char16_t* text, int32_t length, int32_t before, int32_t next) {
  if (before < 0 || (isPlainLetter(text[before]) && isPlainLetter(text[next]))) return true;
  // A surrogate pair on either side is passed whole.
  const int32_t first = before > 0 && (text[before] & 0xFC00) == 0xDC00 ? before - 1 : before;
  const int32_t last = next + 1 < length && (text[next] & 0xFC00) == 0xD800 ? next + 1 : next;
  const int32_t count = last - first + 1;
  std::vector<int32_t> marks(static_cast<size_t>(count));
  findLineBreak(text + first, count, marks.data(), count);
  const int32_t lastBlank = marks[size_t(next - 1 - first)];
  return lastBlank == kAllowBreak || lastBlank == kMustBreak;
}

// Ideographic spaces that end units [start, end) hang past the line's end
// (CSS Text): they need no room there.
int32_t endOfVisibleUnits(const char16_t* text, int32_t start, int32_t end) {
  while (end > start && text[end - 1] == kIdeographicSpace) --end;
  return end;
}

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
    if (width >= remaining) {
      // A piece that fits but for its ending ideographic spaces still ends
      // the line: they hang, with any right after them, rather than begin
      // the next line.
      const int32_t visibleEnd = endOfVisibleUnits(text, start + taken, start + i + 1);
      if (visibleEnd < start + i + 1) {
        const int32_t visible = measurer.measure(start + taken, visibleEnd, remaining).cx;
        if (visible < remaining) {
          used += visible;
          taken = i + 1;
          while (taken < count && text[start + taken] == kIdeographicSpace) ++taken;
        }
      }
      break;
    }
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
  int32_t lastNonBlank = -1;
  int64_t pending = 0;  // width of [segmentStart, i)
  bool afterBlank = false, overflowed = false;
  for (int32_t i = 0; i < length; ++i) {
    // A non-blank after blanks closes the segment where a line may end at
    // the blanks (else the segment goes on over them); a closed segment
    // fits: it is narrower than the room, or the walk would have stopped.
    const bool blank = isBlank(text[i]);
    if (!blank && afterBlank && breaksAtBlanks(text, length, lastNonBlank, i)) {
      used += int32_t(pending);
      remaining -= int32_t(pending);
      segmentStart = i;
      pending = 0;
    }
    if (!blank) lastNonBlank = i;
    afterBlank = blank;
    const SIZE unit = measurer.measure(i, i + 1, INT_MAX);
    tallest = std::max(tallest, unit.cy);
    pending += unit.cx;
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
