// Local-time texts of stored times, file times and the store's date texts.
#include "shelf/shelf_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>

#include "platform/paths.h"

namespace shelf {
namespace {

// The decimal value of text[start, start + length), or nothing when a
// character there is not a digit.
std::optional<int> digitsAt(std::u16string_view text, size_t start, size_t length) {
  // The range is not checked against the text, so callers have to keep it inside; parseTime64 does
  // so by choosing its case from the length.
  int value = 0;
  for (size_t i = start; i < start + length; ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// The positions have to lie within the text, as for digitsAt.
bool separatorsAre(std::u16string_view text, std::initializer_list<std::pair<size_t, char16_t>> expected) {
  for (const auto& [position, separator] : expected) {
    if (text[position] != separator) return false;
  }
  return true;
}

// Calendar fields of "YYYY-MM-DD[ hh:mm:ss]"; nothing when they are not digits.
std::optional<std::tm> calendarFields(std::u16string_view text, bool withTime) {
  // Needs at least 10 characters, or 19 with the time. Digits are tested but not their ranges:
  // mktime later carries "2024-04-31" over to the first of May.
  if (!separatorsAre(text, {{4, u'-'}, {7, u'-'}})) return std::nullopt;
  const auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
  if (!year || !month || !day) return std::nullopt;
  std::tm fields{};
  // std::tm counts years from 1900 and months from zero, so "2024-03-05" becomes 124, 2 and 5.
  fields.tm_year = *year - 1900;
  fields.tm_mon = *month - 1;
  fields.tm_mday = *day;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  fields.tm_isdst = -1;
  if (withTime) {
    // The character between date and time, at position 10, is not tested, so a blank and a "T"
    // both pass.
    if (!separatorsAre(text, {{13, u':'}, {16, u':'}})) return std::nullopt;
    const auto hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (!hour || !minute || !second) return std::nullopt;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
  }
  return fields;
}

// Takes a copy because mktime rewrites the fields it is given.
int64_t localInstant(std::tm fields) {
  const std::time_t time = std::mktime(&fields);
  return time == static_cast<std::time_t>(-1) ? -1 : static_cast<int64_t>(time);
}

}  // namespace

// Zero and negative times give an empty text, which covers both the "no time" and the "unreadable"
// result of parseTime64.
std::u16string formatLocalTime(int64_t seconds) {
  if (seconds <= 0) return {};
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return {};
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // snprintf returns the length the whole text would need, so a value of 64 or more means it was
  // cut.
  if (length <= 0 || length >= static_cast<int>(sizeof text)) return {};
  return std::u16string(text, text + length);
}

// `time` is written only on success; after false it still holds the caller's value.
bool getFileTimes(std::u16string_view path, std::filesystem::file_time_type& time) {
  std::error_code error;
  const auto native = lumeno::toNativePath(path);
  if (!std::filesystem::is_regular_file(native, error)) return false;
  const auto written = std::filesystem::last_write_time(native, error);
  if (error) return false;
  time = written;
  return true;
}

// The epoch of the file clock is left to the implementation, so the time is converted to the
// system clock before its seconds are counted.
int64_t fileTimeToTime64(std::filesystem::file_time_type time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

int64_t currentTime64() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The length alone chooses the format: 10 is a date, read as local midnight, 19 a local date and
// time, and 26 the same with an offset, as in "2024-03-05 12:00:00 +09:00".
int64_t parseTime64(std::u16string_view text) {
  switch (text.size()) {
    case 0:
      return 0;
    case 10: {
      const auto fields = calendarFields(text, false);
      return fields ? localInstant(*fields) : -1;
    }
    case 19: {
      const auto fields = calendarFields(text, true);
      return fields ? localInstant(*fields) : -1;
    }
    case 26: {
      auto fields = calendarFields(text, true);
      const auto offsetHours = digitsAt(text, 21, 2), offsetMinutes = digitsAt(text, 24, 2);
      if (!fields || !offsetHours || !offsetMinutes) return -1;
      // The fields are the clock time at the given offset: read them as UTC,
      // then take the offset away.
      fields->tm_isdst = 0;
      // mktime would apply the local zone on top of the offset in the text; timegm applies none.
      const std::time_t asUtc = timegm(&*fields);
      if (asUtc == static_cast<std::time_t>(-1)) return -1;
      // "+09:00" gives 32400 seconds, which turns 12:00 into 03:00 UTC. Any sign character other
      // than a minus counts as plus.
      const int64_t offset = (*offsetHours * 3600 + *offsetMinutes * 60) * (text[20] == u'-' ? -1 : 1);
      return static_cast<int64_t>(asUtc) - offset;
    }
    default:
      return -1;
  }
}

}  // namespace shelf
