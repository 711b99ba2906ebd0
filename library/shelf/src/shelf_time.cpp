// Local-time texts of stored times.
#include "shelf/shelf_time.h"

#include <cstdio>
#include <ctime>

namespace shelf {

namespace {

// The decimal number of `count` digits at `position`, or -1.
int digitsAt(std::u16string_view text, size_t position, size_t count) {
  int value = 0;
  for (size_t i = position; i < position + count; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

}  // namespace

int64_t parseTime64(std::u16string_view text) {
  if (text.empty()) return 0;
  if (text.size() != 10 && text.size() != 19 && text.size() != 26) return -1;
  std::tm fields{};
  const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) return -1;
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  if (text.size() >= 19) {
    fields.tm_hour = digitsAt(text, 11, 2);
    fields.tm_min = digitsAt(text, 14, 2);
    fields.tm_sec = digitsAt(text, 17, 2);
    if (fields.tm_hour < 0 || fields.tm_min < 0 || fields.tm_sec < 0) return -1;
  }
  if (text.size() != 26) {
    fields.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&fields));
  }
  const int hours = digitsAt(text, 21, 2), minutes = digitsAt(text, 24, 2);
  if (hours < 0 || minutes < 0) return -1;
  const int64_t offset = (text[20] == u'-' ? -1 : 1) * (int64_t{hours} * 3600 + int64_t{minutes} * 60);
  return static_cast<int64_t>(timegm(&fields)) - offset;
}

std::u16string formatLocalTime(int64_t seconds) {
  if (seconds <= 0) return {};
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return {};
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (length <= 0 || length >= static_cast<int>(sizeof text)) return {};
  return std::u16string(text, text + length);
}

}  // namespace shelf
