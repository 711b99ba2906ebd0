// The percent text of the reading notes (see percent_text.h).
#include "reader_notes/percent_text.h"

#include "storebook/progress_text.h"

namespace Qorin {

std::u16string PercentText(PageIndex page, int32_t pageCount) {
  return lumeno::progressText(pageCount > 0 ? double(page.value) / double(pageCount) * 100.0 : 0.0);
}

}  // namespace Qorin
