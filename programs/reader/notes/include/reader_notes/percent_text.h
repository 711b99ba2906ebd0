// The percent text stored with every note: how far into the book it is.
#pragma once

#include <cstdint>
#include <string>

#include "reader/reading_units.h"

namespace Qorin {

// page / pageCount * 100 in the stored form of the figure
// (storebook/progress_text.h); "0.0" for a book without pages.
std::u16string PercentText(PageIndex page, int32_t pageCount);

}  // namespace Qorin
