// Time texts of the shelf services: how the shelf and the library module
// show a stored time (seconds since 1970-01-01 UTC) to the user.
#pragma once

#include <cstdint>
#include <string>

namespace shelf {

// "YYYY-MM-DD hh:mm:ss" in local time; empty for 0 or a negative time.
std::u16string formatLocalTime(int64_t seconds);

}  // namespace shelf
