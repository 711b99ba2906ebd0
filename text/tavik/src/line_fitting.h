// The line-fitting algorithms shared by both renderers, as pure functions
// over a measurer, so they are tested with made-up widths.
//
// Break-anywhere fitting takes units while they fit, an exact fit included.
// Word fitting takes whole segments (a word with the blanks behind it) while
// each is strictly narrower than the room left, then breaks the rest at
// line-break opportunities.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace Qorin {

class RunMeasurer {
 public:
  // Width and height of units [start, end) of the text being fitted.  Widths
  // add up over adjacent runs.  Summing may stop once the width reaches
  // `limit`: any answer at or over the limit only means "too wide".
  virtual SIZE measure(int32_t start, int32_t end, int32_t limit) const = 0;
  // The width of the hyphen shown where a line ends at a soft hyphen.
  virtual int32_t hyphenWidth() const { return 0; }

 protected:
  ~RunMeasurer() = default;
};

// Units that fit breaking anywhere; `out` = (width used, tallest unit
// including the first one that did not fit).
int32_t fitByChar(int32_t length, int32_t maxWidth, const RunMeasurer& measurer, SIZE* out);

// Units that fit breaking after blanks (space, tab) where a line may end
// there (not before closing punctuation, not after opening punctuation),
// then at line-break opportunities; `out` = (width used, tallest segment measured).
int32_t fitByWord(const char16_t* text, int32_t length, int32_t maxWidth, const RunMeasurer& measurer, SIZE* out);

struct BreakFit {
  int32_t units;
  int32_t width;
};

// Units [start, start + count) cut after the last line-break opportunity
// whose run still fits (strictly narrower than `remaining`), ideographic
// spaces that end it hanging past the room; 0 units when not even the first
// one fits.
BreakFit fitAtBreaks(const char16_t* text, int32_t start, int32_t count, int32_t remaining,
                     const RunMeasurer& measurer);

}  // namespace Qorin
