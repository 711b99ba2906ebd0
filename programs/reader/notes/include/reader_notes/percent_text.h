// The percent text stored with every note: how far into the book it is.
#pragma once

#include <cstdint>
#include <string>

#include "reader/reading_units.h"

namespace Qorin {

// page / pageCount * 100 as "%4.1f" without surrounding blanks; "0.0"
// for a book without pages.
std::u16string PercentText(PageIndex page, int32_t pageCount);
// A percent figure in the same form: the footer's figure, one decimal.
std::u16string PercentText(double percent);

}  // namespace Qorin
