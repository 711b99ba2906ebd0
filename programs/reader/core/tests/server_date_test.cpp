// Store date texts read in Seoul and in a zone with daylight saving time.
#include "reader/server_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace Qorin {
namespace {

// Sets TZ for the test's lifetime.
class ZoneTest : public ::testing::Test {
 protected:
  void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) saved_ = std::string(zone);
  }
  std::optional<std::string> saved_;
};

TEST_F(ZoneTest, SeoulTable) {
  UseZone("Asia/Seoul");
  const int64_t midnight = 1367852400;  // 2013-05-07 00:00 +09:00
  struct Case {
    std::u16string_view text;
    int64_t seconds;
  } cases[] = {
      {u"2013-05-07", midnight},
      {u"2013-05-07 13:45:10", midnight + 13 * 3600 + 45 * 60 + 10},
      {u"2013-05-07 13:45:10 +09:00", midnight + 13 * 3600 + 45 * 60 + 10},
      {u"2013-05-07 13:45:10 -05:00", midnight + 13 * 3600 + 45 * 60 + 10 + 14 * 3600},
      {u"2013-05-07 13:45:10Z+00:00", midnight + 13 * 3600 + 45 * 60 + 10 + 9 * 3600},
      {u"", 0},
      {u"2013-05-07 13:45:10.", -1},
      {u"2013-5-7", -1},
      {u"2013-05-xx", midnight - 7 * 86400},  // day 0: the last day of April
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseServerDateTime(c.text), c.seconds) << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(ZoneTest, DaylightZoneReadsStandardTimeAndHonoursGivenZones) {
  UseZone("America/New_York");
  // Winter: local standard time is wall time.
  EXPECT_EQ(ParseServerDateTime(u"2013-01-07 12:00:00"), 1357578000);  // 17:00 UTC
  // Summer: the text is read as standard time (UTC-5), not daylight time.
  EXPECT_EQ(ParseServerDateTime(u"2013-07-07 12:00:00"), 1373216400);  // 17:00 UTC
  // A given zone decides alone.
  EXPECT_EQ(ParseServerDateTime(u"2013-07-07 12:00:00 +09:00"), 1373166000);  // 03:00 UTC
  EXPECT_EQ(ParseServerDateTime(u"2013-07-07 12:00:00 -04:00"), 1373212800);  // 16:00 UTC
}

}  // namespace
}  // namespace Qorin
