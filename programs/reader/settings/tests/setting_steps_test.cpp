// The text settings' ladders and steps, the font list's faces and choice,
// and the preview's colours.
#include "reader_settings/setting_steps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text.h"
#include "reader/costra.h"

namespace Qorin {
namespace {

// Runs the text settings' step functions, font list filter and preview colour choice against fixed
// tables and short press sequences. The stepping rows show that a value between two rungs moves to
// the next rung in the direction pressed, so size 19 goes up to 20 or down to 18. A line spacing
// already outside its ladder stays put when pressed further outward: 3 stays 3 and 60 stays 60.
// The tests share no state, and only the font test also depends on the faces installed on the
// machine.
TEST(SettingSteps, SizesAndSpacingsWalkTheirLadders) {
  struct Case {
    const char* name;
    int32_t (*step)(int32_t, bool);
    int32_t from;
    bool up;
    int32_t expected;
  } cases[] = {
      {"size down at 6", StepFontSize, 6, false, 6},     {"size up at 72", StepFontSize, 72, true, 72},
      {"size up from 18", StepFontSize, 18, true, 20},    {"size down from 18", StepFontSize, 18, false, 17},
      {"size up from 28", StepFontSize, 28, true, 36},    {"size down from 8", StepFontSize, 8, false, 6},
      {"spacing up from 16", StepLineSpace, 16, true, 20}, {"spacing down from 20", StepLineSpace, 20, false, 16},
      {"spacing down at 4", StepLineSpace, 4, false, 4}, {"spacing up at 55", StepLineSpace, 55, true, 55},
      // Values from an edited settings file step onto the ladder.
      {"size up from 19", StepFontSize, 19, true, 20},    {"size down from 19", StepFontSize, 19, false, 18},
      {"size down from 100", StepFontSize, 100, false, 72}, {"size up from 2", StepFontSize, 2, true, 6},
      {"spacing down from 3", StepLineSpace, 3, false, 3}, {"spacing up from 60", StepLineSpace, 60, true, 60},
  };
  for (const Case& c : cases) {
    // The rows share one expectation, so the trace names the row that failed; a failed EXPECT does
    // not stop the later rows.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.step(c.from, c.up), c.expected);
  }
}

TEST(SettingSteps, MarginsStopAtTwentyEitherWay) {
  int32_t margin = 0;
  std::vector<int32_t> down;
  for (int press = 0; press < 6; ++press) down.push_back(margin = StepMargin(margin, false));
  EXPECT_EQ(down, (std::vector<int32_t>{-5, -10, -15, -20, -20, -20}));
  margin = 0;
  std::vector<int32_t> up;
  for (int press = 0; press < 5; ++press) up.push_back(margin = StepMargin(margin, true));
  EXPECT_EQ(up, (std::vector<int32_t>{5, 10, 15, 20, 20}));
  // The limit is tested on the value before the step, not on the result, so a margin off the
  // multiples of five can end beyond 20.
  EXPECT_EQ(StepMargin(-19, false), -24);  // at least -19 still steps
  EXPECT_EQ(StepMargin(19, true), 24);     // below 20 still steps
}

TEST(SettingSteps, FontListLeavesOutVerticalAndMinistryFaces) {
  EXPECT_TRUE(FontListAccepts(u"나눔고딕"));
  // Windows marks the vertical variant of a face with a leading @.
  EXPECT_FALSE(FontListAccepts(u"@나눔고딕"));
  EXPECT_FALSE(FontListAccepts(u"문체부 바탕체"));
  EXPECT_FALSE(FontListAccepts(u""));
  // This needs a machine with the Nanum Myeongjo font installed, or the last expectation fails.
  const std::vector<std::u16string> faces = InstalledFontFaces();
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
  EXPECT_TRUE(std::none_of(faces.begin(), faces.end(), [](const auto& face) { return !FontListAccepts(face); }));
  // Faces with a Korean name are listed under it.
  EXPECT_NE(std::find(faces.begin(), faces.end(), u"나눔명조"), faces.end());
}

TEST(SettingSteps, AFaceSelectsTheEntryBeginningWithIt) {
  const std::vector<std::u16string> entries = {u"나눔고딕", u"나눔명조", u"나눔명조 ExtraBold"};
  // Entries 1 and 2 both begin with this face; the lower index wins.
  EXPECT_EQ(FontEntryFor(entries, u"나눔명조"), 1);
  EXPECT_EQ(FontEntryFor(entries, u"나눔"), 0);
  // Index 0 stands for no match as well as for a match on the first entry, and comes back even for
  // an empty list.
  EXPECT_EQ(FontEntryFor(entries, u"바탕"), 0);
  EXPECT_EQ(FontEntryFor({}, u"바탕"), 0);
}

TEST(SettingSteps, PreviewColoursFollowTheBookAndTheTheme) {
  // In each expected pair the first colour is the one the background name selects for an EPUB;
  // paper is the fallback for unrecognised names.
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), paper = RGB(252, 250, 242);
  struct Case {
    int32_t bookType, viewKind;
    std::u16string background;
    PreviewColours expected;
  } cases[] = {
      {kBookKpub, kViewEpub, u"black", {white, black}},   {kBookQzb, kViewQzxText, u"black", {white, black}},
      {kBookEpub, kViewEpub, u"white", {white, black}},   {kBookEpub, kViewEpub, u"dgray", {RGB(214, 210, 202), black}},
      {kBookEpub, kViewEpub, u"black", {black, white}},   {kBookEpub, kViewEpub, u"default", {paper, black}},
      {kBookEpub, kViewEpub, u"other", {paper, black}},   {kBookUnknown, kViewNone, u"black", {paper, black}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumeno::utf16ToUtf8(c.background) + " " + std::to_string(c.viewKind));
    EXPECT_EQ(PreviewColoursFor(c.bookType, c.viewKind, c.background), c.expected);
  }
}

}  // namespace
}  // namespace Qorin
