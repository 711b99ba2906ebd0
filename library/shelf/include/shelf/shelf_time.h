// Time texts of the shelf services: how the shelf and the library module
// show a stored time (seconds since 1970-01-01 UTC) to the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shelf {

// "YYYY-MM-DD hh:mm:ss" in local time; empty for 0 or a negative time.
std::u16string formatLocalTime(int64_t seconds);

// A store date text as seconds since 1970, read by its length: empty 0;
// "YYYY-MM-DD" local midnight; "YYYY-MM-DD hh:mm:ss" (any separator at
// position 10) local time; 26 characters that time with an offset "±hh:mm"
// from position 20, giving the UTC instant.  -1 for any other length or a
// field that is not a number.
int64_t parseTime64(std::u16string_view text);

}  // namespace shelf
