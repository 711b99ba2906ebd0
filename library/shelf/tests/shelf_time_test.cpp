// Time texts, store dates, file times and the merge's small value rules.
#include "shelf/shelf_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "platform/paths.h"
#include "shelf/book_shelf.h"
#include "testing/scratch.h"

namespace shelf {
namespace {

// Runs the test body in a named zone and puts the old zone back after it.
class ZoneScope {
 public:
  // The old value is copied into a string before setenv, which may invalidate the pointer getenv
  // returned. tzset then makes the C library take up the new zone.
  explicit ZoneScope(const char* zone) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    // An empty old_ stands for a TZ that was not set, so the variable is removed instead of being
    // set to an empty text.
    if (old_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", old_.c_str(), 1);
    tzset();
  }

 private:
  std::string old_;
};

TEST(ShelfTime, FormatsLocalTimeWithTheDaylightSavingOfTheInstant) {
  ZoneScope zone("Europe/Berlin");
  // Zero and negative times count as "no time" and give an empty text, not a date around 1970.
  EXPECT_EQ(formatLocalTime(0), u"");
  EXPECT_EQ(formatLocalTime(-5), u"");
  // 2013-01-15 12:00:00 UTC is winter time (+1), 2013-07-15 12:00:00 UTC summer time (+2).
  EXPECT_EQ(formatLocalTime(1358251200), u"2013-01-15 13:00:00");
  // Noon UTC shows as 13:00 in January and 14:00 in July, so the offset must come from the instant
  // shown, not from the day the test runs.
  EXPECT_EQ(formatLocalTime(1373889600), u"2013-07-15 14:00:00");
}

TEST(ShelfTime, ParsesStoreDatesByLength) {
  ZoneScope zone("Europe/Berlin");
  struct Case {
    const char16_t* text;
    int64_t expected;
  };
  // The accepted lengths are 0, 10, 19 and 26 characters; the 16-character text gives -1, as do
  // texts of a fitting length with a wrong character. An offset is subtracted from the written
  // time: 12:00 at +00:00 is 1367409600, -05:00 adds 18000 seconds and +09:00 takes away 32400.
  const Case cases[] = {
      {u"", 0},
      {u"2013-05-01", 1367359200},                  // local midnight, summer time
      {u"2013-01-15 13:00:00", 1358251200},         // local winter time
      {u"2013-07-15 14:00:00", 1373889600},         // local summer time
      {u"2013-05-01 12:00:00 +00:00", 1367409600},  // the instant the offset names
      {u"2013-05-01 12:00:00 -05:00", 1367427600},  // five hours later
      {u"2013-05-01 12:00:00 +09:00", 1367377200},
      {u"2013-05-01 12:00", -1},
      {u"2013-05-0x", -1},
      {u"2013/05/01 12:00:00", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseTime64(c.text), c.expected)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  // What is shown is what was read.
  EXPECT_EQ(formatLocalTime(parseTime64(u"2026-12-31 23:59:59")), u"2026-12-31 23:59:59");
}

TEST(ShelfTime, ReadsFileTimes) {
  lumeno::testing::ScratchFolder scratch;
  const auto file = scratch.path() / "book.qzb";
  lumeno::testing::writeFile(file, "x");
  // Setting the file back 48 hours keeps its time clearly apart from the current time, so a
  // function that returned "now" would fail.
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  std::filesystem::file_time_type time;
  ASSERT_TRUE(getFileTimes(lumeno::fromNativePath(file), time));
  // The five seconds allow for the time that passes between setting the file time and reading the
  // clock again, and for rounding to whole seconds.
  EXPECT_NEAR(static_cast<double>(fileTimeToTime64(time)), static_cast<double>(currentTime64() - 48 * 3600), 5.0);
  EXPECT_FALSE(getFileTimes(lumeno::fromNativePath(scratch.path() / "missing.qzb"), time));
  // A folder is refused like a missing file, although it exists and has times of its own.
  EXPECT_FALSE(getFileTimes(lumeno::fromNativePath(scratch.path()), time));
}

TEST(MergeValues, VolumeValuesFileKindsAndServiceKinds) {
  EXPECT_EQ(splitNumValue(u""), 0);
  EXPECT_EQ(splitNumValue(u"007"), 7);
  EXPECT_EQ(splitNumValue(u"A00"), 100);
  // A capital letter counts in tens from 100 and the digits are added: A05 is 100 + 5, B00 is 110,
  // and Z9 is 100 + 25 * 10 + 9 = 359. A small letter gives 0.
  EXPECT_EQ(splitNumValue(u"A05"), 105);
  EXPECT_EQ(splitNumValue(u"B00"), 110);
  EXPECT_EQ(splitNumValue(u"Z9"), 359);
  EXPECT_EQ(splitNumValue(u"a05"), 0);
  EXPECT_EQ(fileKindBits(u"A"), 0x2000000);
  EXPECT_EQ(fileKindBits(u"9"), 0x2000000);
  EXPECT_EQ(fileKindBits(u"B"), 0x2000000);
  EXPECT_EQ(fileKindBits(u"0"), 0x1000000);
  EXPECT_EQ(fileKindBits(u"D"), 0x1000000);
  EXPECT_EQ(serviceKindOf(u"rental_10"), 4);
  EXPECT_EQ(serviceKindOf(u"gift"), 0);
  EXPECT_TRUE(isUnlistedFileType(u"C"));
  EXPECT_FALSE(isUnlistedFileType(u"a"));
  EXPECT_FALSE(isUnlistedFileType(u""));
}

}  // namespace
}  // namespace shelf
