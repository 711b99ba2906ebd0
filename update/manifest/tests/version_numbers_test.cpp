// Version texts, their comparison as whole versions, and the version note
// read back from program files.
#include "update/version_numbers.h"

#include <gtest/gtest.h>

#include "testing/scratch.h"
#include "update/testing/stamped_file.h"

namespace lumeno::update {
namespace {

// A piece without digits still takes its place, unlike an empty one: " 7.x.3b" gives 7, 0, 3, 0
// while "1..2" gives 1, 2, 0, 0. "99999999999" exceeds 32 bits and is held at the largest value,
// and "-1" wraps to that same value.
TEST(VersionNumbers, ParsesTextsTheWayManifestsWriteThem) {
  struct Case {
    std::u16string_view text;
    VersionNumbers expected;
  };
  const Case cases[] = {
      {u"1.2.3.4", {{1, 2, 3, 4}}},       {u"1..2", {{1, 2, 0, 0}}},
      {u"1.2.3.4.5", {{1, 2, 3, 4}}},     {u"", {{0, 0, 0, 0}}},
      {u" 7.x.3b", {{7, 0, 3, 0}}},       {u"...", {{0, 0, 0, 0}}},
      {u"-1.0", {{0xFFFFFFFFu, 0, 0, 0}}}, {u"99999999999.1", {{0xFFFFFFFFu, 1, 0, 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseVersionNumbers(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(VersionNumbers, CompareMostSignificantPlaceFirst) {
  struct Case {
    std::u16string_view lower, higher;
  };
  const Case cases[] = {
      {u"1.5.0.0", u"2.0.0.0"}, {u"1.0.0.5", u"1.0.0.9"}, {u"0.9.9.9", u"1.0.0.0"}, {u"1.2", u"1.2.0.1"},
  };
  for (const auto& c : cases) {
    EXPECT_LT(parseVersionNumbers(c.lower), parseVersionNumbers(c.higher));
    EXPECT_GT(parseVersionNumbers(c.higher), parseVersionNumbers(c.lower));
  }
  EXPECT_EQ(parseVersionNumbers(u"1.2"), parseVersionNumbers(u"1.2.0.0"));
}

TEST(VersionNumbers, FormatsAsFourNumbers) { EXPECT_EQ(formatVersion({{10, 0, 2, 345}}), u"10.0.2.345"); }

TEST(StampedVersion, ReadsTheNoteAndRefusesEverythingElse) {
  lumeno::testing::ScratchFolder scratch;
  auto stamped = scratch.path() / "stamped";
  testing::writeStampedFile(stamped, VersionNumbers{{3, 1, 4, 1}}, "payload");
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(readStampedVersion(stamped), (VersionNumbers{{3, 1, 4, 1}}));

  auto unstamped = scratch.path() / "unstamped";
  testing::writeStampedFile(unstamped, std::nullopt, "payload");
  EXPECT_FALSE(readStampedVersion(unstamped));

  auto text = scratch.path() / "text";
  lumeno::testing::writeFile(text, "not a program");
  EXPECT_FALSE(readStampedVersion(text));
  EXPECT_FALSE(readStampedVersion(scratch.path() / "missing"));

  // Every shorter prefix of a stamped file is refused without reading past its end.
  std::string whole = lumeno::testing::readFile(stamped);
  auto cut = scratch.path() / "cut";
  // Cuts shorter than the 16 identification bytes fail at the first read; longer ones get as far
  // as the bounds checks in findNote. A step of 7 makes the cuts fall at each offset within a
  // 4-byte word in turn.
  for (size_t length = 0; length < whole.size(); length += 7) {
    lumeno::testing::writeFile(cut, whole.substr(0, length));
    EXPECT_FALSE(readStampedVersion(cut)) << length;
  }
}

}  // namespace
}  // namespace lumeno::update
