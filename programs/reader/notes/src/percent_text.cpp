// The percent text of the reading notes (see percent_text.h).
#include "reader_notes/percent_text.h"

#include <cstdio>
#include <string_view>

namespace Qorin {

std::u16string PercentText(PageIndex page, int32_t pageCount) {
  return PercentText(pageCount > 0 ? double(page.value) / double(pageCount) * 100.0 : 0.0);
}

std::u16string PercentText(double percent) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%4.1f", percent);
  std::string_view text(buffer);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::u16string(text.begin(), text.end());
}

}  // namespace Qorin
