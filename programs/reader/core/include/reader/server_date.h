// ParseServerDateTime: the date texts of the store's web services as
// seconds since 1970-01-01 00:00 UTC.  The store context uses it when it
// registers a purchased book.  Accepted forms: "YYYY-MM-DD",
// "YYYY-MM-DD HH:MM:SS" (both read as the computer's local standard time)
// and that form with a zone, one character after it then "+HH:MM" or
// "-HH:MM".
#pragma once

#include <cstdint>
#include <string_view>

namespace Qorin {

// 0 for an empty text, -1 for a text of any other length.  A number field
// converts as far as its leading digits go.
int64_t ParseServerDateTime(std::u16string_view text);

}  // namespace Qorin
