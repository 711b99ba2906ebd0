// Store date texts read as seconds since 1970: by length, local time unless
// an offset is given, and -1 for a text of any other shape.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "shelf/shelf_time.h"

namespace {

int64_t localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

TEST(ParseTime64, ReadsStoreDateTextsByTheirLength) {
  setenv("TZ", "Asia/Seoul", 1);
  tzset();
  const struct Case {
    const char16_t* text;
    int64_t expected;
  } cases[] = {
      {u"", 0},
      {u"2013-05-01", localTime(2013, 5, 1, 0, 0, 0)},
      {u"2013-05-01 12:34:56", localTime(2013, 5, 1, 12, 34, 56)},
      {u"2026-11-02T09:30:00", localTime(2026, 11, 2, 9, 30, 0)},  // as the notes service writes it
      {u"2013-05-01 12:00:00 +00:00", 1367409600},
      {u"2013-05-01 12:00:00 -05:00", 1367409600 + 5 * 3600},
      {u"2013-05-01 12:00", -1},
      {u"2013-05-0x", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
    EXPECT_EQ(shelf::parseTime64(c.text), c.expected);
  }
  EXPECT_EQ(shelf::formatLocalTime(shelf::parseTime64(u"2013-05-01 12:34:56")), u"2013-05-01 12:34:56");
  unsetenv("TZ");
  tzset();
}

}  // namespace
