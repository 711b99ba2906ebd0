// The Flash window's rules over a recording window: when a movie changes,
// where the window and the control go, and what the player's movie
// operations and the space key ask of the control.
#include <gtest/gtest.h>

#include <algorithm>

#include "reader_flash_testing/fake_flash_view.h"
#include "reader_flash/flash_window.h"

namespace Qorin {
namespace {

using testing::FakeFlashState;
using testing::FakeFlashViewMaker;

// Counts whole entries, so "show" does not also count "show control".
int countOf(const std::vector<std::string>& calls, const std::string& call) {
  return int(std::count(calls.begin(), calls.end(), call));
}

// The recording window never reads the bytes, so a few letters do for a movie here.
FlashMovie movie(const char16_t* file) { return FlashMovie{file, "bytes"}; }

TEST(FlashWindow, WithoutAWindowNothingLoads) {
  CFlashDlg flash;
  EXPECT_FALSE(flash.ShowMovie(u"a.swf", movie(u"a.swf"), RECT{0, 0, 10, 10}));
  EXPECT_FALSE(flash.Exists());
  EXPECT_FALSE(flash.Control().Created());
}

TEST(FlashWindow, FirstMovieMakesTheWindowAndControlOverThePlace) {
  // Declared before the dialog so that it is destroyed after it: the views the dialog holds write
  // into this state by reference.
  FakeFlashState state;
  CFlashDlg flash(FakeFlashViewMaker(state));
  EXPECT_TRUE(flash.ShowMovie(u"a.swf", movie(u"a.swf"), RECT{10, 100, 310, 400}));
  EXPECT_EQ(state.viewsMade, 1);
  // The window takes the place as given, while the control is placed inside the window and so
  // starts at 0,0 with the same size: 310 - 10 = 300 wide, 400 - 100 = 300 high. The control is
  // created before it gets a movie, and playing comes last.
  EXPECT_EQ(state.calls, (std::vector<std::string>{"place 10,100,310,400", "create 0,0,300,300", "movie",
                                                     "hide control", "show control", "play"}));
  ASSERT_EQ(state.movies.size(), 1u);
  EXPECT_EQ(state.movies[0].file, u"a.swf");
  EXPECT_TRUE(flash.Control().Created());
  EXPECT_EQ(flash.CurrentPath(), u"a.swf");
}

TEST(FlashWindow, SamePathWithANewPlaceMovesWithoutReloading) {
  FakeFlashState state;
  CFlashDlg flash(FakeFlashViewMaker(state));
  flash.ShowMovie(u"a.swf", movie(u"a.swf"), RECT{10, 100, 310, 400});
  state.calls.clear();
  // False means that the movie was not started again. The control needs only its new size, 220 -
  // 20 = 200 by 300 - 100 = 200.
  EXPECT_FALSE(flash.ShowMovie(u"a.swf", movie(u"a.swf"), RECT{20, 100, 220, 300}));
  EXPECT_EQ(state.calls, (std::vector<std::string>{"place 20,100,220,300", "move 0,0,200,200"}));
  state.calls.clear();
  EXPECT_FALSE(flash.ShowMovie(u"a.swf", movie(u"a.swf"), RECT{20, 100, 220, 300}));
  // With path and place both unchanged, nothing is asked of the window at all.
  EXPECT_TRUE(state.calls.empty());
  EXPECT_EQ(state.viewsMade, 1);
}

TEST(FlashWindow, PathCaseCountsForTheWindowButNotForTheControl) {
  FakeFlashState state;
  CFlashDlg flash(FakeFlashViewMaker(state));
  flash.ShowMovie(u"dir/A.swf", movie(u"dir/A.swf"), RECT{0, 0, 100, 100});
  state.calls.clear();
  // The window restarts the movie, but the control already holds it.
  EXPECT_TRUE(flash.ShowMovie(u"DIR/a.SWF", movie(u"DIR/a.SWF"), RECT{0, 0, 100, 100}));
  // Still one movie: the control compares paths without regard to case, so it keeps the one it has
  // and is only played again, while the window takes over the new spelling.
  EXPECT_EQ(state.movies.size(), 1u);
  EXPECT_EQ(countOf(state.calls, "play"), 1);
  EXPECT_EQ(flash.CurrentPath(), u"DIR/a.SWF");
  // Another movie is handed over.
  EXPECT_TRUE(flash.ShowMovie(u"b.swf", movie(u"b.swf"), RECT{0, 0, 100, 100}));
  ASSERT_EQ(state.movies.size(), 2u);
  EXPECT_EQ(state.movies[1].file, u"b.swf");
}

TEST(FlashWindow, StepsMoveATenthOfTheMovieAndPlay) {
  struct Case {
    int32_t total, frame;
    void (CShockwaveflash::*step)();
    int32_t expected;
    bool playsAfter;
  };
  // A step is a tenth of the total. Forward from 98 of 100 would be 108 and is held at 100 - 5 =
  // 95; back from 5 would be -5 and becomes 1. With four frames the upper limit is 4 - 5 = -1, so
  // the lower limit of 1 must be applied after it.
  const Case cases[] = {
      {100, 98, &CShockwaveflash::StepForward, 95, true},  // never past five frames before the end
      {100, 50, &CShockwaveflash::StepForward, 60, true},
      {100, 5, &CShockwaveflash::StepBack, 1, true},  // never before frame 1
      {100, 50, &CShockwaveflash::StepBack, 40, true},
      {100, 50, &CShockwaveflash::GoToEnd, 100, false},  // the end keeps the playing state
      {4, 2, &CShockwaveflash::StepForward, 1, true},   // short movies: t - 5 is before frame 1
  };
  for (const Case& c : cases) {
    FakeFlashState state;
    CFlashDlg flash(FakeFlashViewMaker(state));
    flash.ShowMovie(u"a.swf", movie(u"a.swf"), RECT{0, 0, 100, 100});
    // Set only after `ShowMovie`, which starts the movie playing. With `playing` cleared here, a
    // true value afterwards can come only from the step.
    state.totalFrames = c.total;
    state.frame = c.frame;
    state.playing = false;
    (flash.Control().*c.step)();
    EXPECT_EQ(state.frame, c.expected) << c.total << " " << c.frame;
    EXPECT_EQ(state.playing, c.playsAfter) << c.total << " " << c.frame;
  }
}

// A control that was never created must bear every operation. The space key still returns true, so
// its result does not show that anything was toggled.
TEST(FlashWindow, OperationsWithoutAControlDoNothing) {
  CShockwaveflash control;
  control.StepForward();
  control.StepBack();
  control.GoToEnd();
  control.Play();
  EXPECT_TRUE(control.SpaceKey());
  EXPECT_FALSE(control.Created());
}

TEST(FlashWindow, SpaceKeyTogglesPlayingAndHideShowStopAndRestart) {
  FakeFlashState state;
  CFlashDlg flash(FakeFlashViewMaker(state));
  flash.ShowMovie(u"a.swf", movie(u"a.swf"), RECT{0, 0, 100, 100});
  flash.Reshow();
  ASSERT_TRUE(state.spaceKey);
  EXPECT_TRUE(state.playing);
  // Calling the recorded handler stands for pressing the key: the first press stops the movie, the
  // second plays it again.
  state.spaceKey();
  EXPECT_FALSE(state.playing);
  state.spaceKey();
  EXPECT_TRUE(state.playing);

  // Hiding also stops the movie, and showing it again sets it playing, with no call to play from
  // the test.
  flash.HideFlash();
  EXPECT_FALSE(state.playing);
  EXPECT_FALSE(flash.Visible());
  flash.ShowFlash();
  EXPECT_TRUE(state.playing);
  EXPECT_TRUE(flash.Visible());

  // Closing forgets the path as well. Otherwise showing "a.swf" again would count as the same
  // movie and nothing would load.
  flash.Destroy();
  EXPECT_FALSE(flash.Exists());
  EXPECT_FALSE(flash.Control().Created());
  EXPECT_TRUE(flash.CurrentPath().empty());
  // A new movie after closing makes a new window and loads again.
  EXPECT_TRUE(flash.ShowMovie(u"a.swf", movie(u"a.swf"), RECT{0, 0, 100, 100}));
  EXPECT_EQ(state.viewsMade, 2);
  EXPECT_EQ(state.movies.size(), 2u);
}

}  // namespace
}  // namespace Qorin
