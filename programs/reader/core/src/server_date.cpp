// Store date texts to seconds (server_date.h).
#include "reader/server_date.h"

#include <ctime>

namespace Qorin {
namespace {

// Turns fixed-position date texts into seconds since the epoch, reading each field by its offset.
// A field ends early at a non-digit or the text's end, and counts as 0 without digits.
int number(std::u16string_view text, size_t at, size_t width) {
  int value = 0;
  for (size_t i = at; i < at + width && i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

}  // namespace

int64_t ParseServerDateTime(std::u16string_view text) {
  if (text.empty()) return 0;
  size_t length = text.size();
  if (length != 10 && length != 19 && length != 26) return -1;
  std::tm record{};
  record.tm_isdst = 0;  // local standard time
  int64_t zone = 0;
  if (length == 26) {
    zone = int64_t(number(text, 21, 2)) * 3600 + int64_t(number(text, 24, 2)) * 60;
    if (text[20] == u'-') zone = -zone;
  }
  if (length >= 19) {
    record.tm_hour = number(text, 11, 2);
    record.tm_min = number(text, 14, 2);
    record.tm_sec = number(text, 17, 2);
  }
  record.tm_year = number(text, 0, 4) - 1900;
  record.tm_mon = number(text, 5, 2) - 1;
  record.tm_mday = number(text, 8, 2);
  tzset();
  // mktime takes the fields as local time. With "2024-01-01 00:00:00 +09:00" zone is 32400; on a
  // machine at UTC+9 timezone is -32400, so the correction is 0. Shorter texts stay local.
  int64_t result = int64_t(std::mktime(&record));
  // `timezone` is the standard offset west of UTC, in seconds.
  if (length == 26) result -= zone + int64_t(timezone);
  return result;
}

}  // namespace Qorin
