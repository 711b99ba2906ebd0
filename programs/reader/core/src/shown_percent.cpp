// The reading figure of the footer and the shelf; see shown_percent.h.
#include "reader/shown_percent.h"

#include <algorithm>

#include "storebook/progress_text.h"

namespace Qorin {

double ShownPercent(PageIndex lastShown, int32_t pageCount, MarkablePosition afterShown, MarkablePosition total) {
  if (pageCount <= 0) return 0.0;
  // The end of the book is on screen: positions an estimate still has to
  // reach, or trailing positions no page holds, must not hold it below 100.
  if (lastShown.value >= pageCount - 1) return 100.0;
  const double share = total.value > 0 ? double(std::max(afterShown.value, 0)) / double(total.value)
                                       : double(std::max(lastShown.value + 1, 0)) / double(pageCount);
  return std::clamp(share * 100.0, 0.0, 100.0);
}

std::u16string FooterPercentText(double percent) { return u"(" + lumeno::progressText(percent, 2) + u"%)"; }

}  // namespace Qorin
