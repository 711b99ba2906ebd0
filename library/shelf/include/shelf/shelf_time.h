// Time functions of the shelf services: stored times are seconds since
// 1970-01-01 UTC (64-bit).  The shelf and the library module read them from
// store replies and file times, and show them to the user in local time.
// Local time always follows the zone's daylight-saving rules of the instant
// concerned, so a text shown and a text parsed agree all year.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace shelf {

// "YYYY-MM-DD hh:mm:ss" in local time; empty for 0 or a negative time.
std::u16string formatLocalTime(int64_t seconds);

// The last-write time of an existing file; false when it cannot be read.
bool getFileTimes(std::u16string_view path, std::filesystem::file_time_type& time);
// A file time as seconds since 1970 UTC.
int64_t fileTimeToTime64(std::filesystem::file_time_type time);
// Now, as seconds since 1970 UTC.
int64_t currentTime64();

// A date text of a store reply: empty gives 0; "YYYY-MM-DD" local midnight;
// "YYYY-MM-DD hh:mm:ss" that local time; "YYYY-MM-DD hh:mm:ss ±hh:mm" the
// instant that offset names.  Any other length, or a field that is not
// digits, gives -1.
int64_t parseTime64(std::u16string_view text);

}  // namespace shelf
