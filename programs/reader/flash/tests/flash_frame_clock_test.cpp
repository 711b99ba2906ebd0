// Counting frames from playing time, for a player that tells none, and
// holding them where the movie stops itself.
#include <gtest/gtest.h>

#include "reader_flash/flash_frame_clock.h"

namespace Qorin {
namespace {

TEST(FlashFrameClock, CountsPlayedTimeAtTheMovieRateAndLoops) {
  FlashFrameClock clock;
  clock.Restart(1000, true);
  EXPECT_EQ(clock.Frame(5000), 1);  // the movie is not known yet
  clock.SetMovie({4, 2.0});
  struct Case {
    int64_t now;
    int32_t frame;
  };
  for (const Case& c : {Case{1000, 1}, Case{1499, 1}, Case{1500, 2}, Case{2600, 4}, Case{3000, 1}, Case{3600, 2}})
    EXPECT_EQ(clock.Frame(c.now), c.frame) << c.now;
}

TEST(FlashFrameClock, StoppedTimeDoesNotCountAndRestartGoesToFrameOne) {
  FlashFrameClock clock;
  clock.SetMovie({10, 4.0});
  clock.Restart(0, true);
  clock.Stop(600);  // two frames played, 100 ms into the third
  EXPECT_EQ(clock.Frame(10000), 3);
  EXPECT_FALSE(clock.Playing(10000));
  clock.Play(20000);
  EXPECT_EQ(clock.Frame(20150), 4);
  clock.Restart(30000, false);
  EXPECT_EQ(clock.Frame(40000), 1);
  EXPECT_EQ(clock.TimeToFrame(1), 0);
  EXPECT_EQ(clock.TimeToFrame(3), 500);
}

TEST(FlashFrameClock, BadRatesCountNoFrames) {
  FlashFrameClock clock;
  clock.SetMovie({10, 0.0, {2}});
  clock.Restart(0, true);
  EXPECT_EQ(clock.Frame(100000), 1);
  EXPECT_EQ(clock.TimeToFrame(5), 0);
  clock.SetMovie({-3, 1e308 * 10, {1}});
  EXPECT_EQ(clock.TotalFrames(), 0);
  EXPECT_EQ(clock.Frame(100000), 1);
  EXPECT_TRUE(clock.Playing(100000));
}

TEST(FlashFrameClock, AMovieThatStopsItselfHoldsItsFrameUntilRewound) {
  FlashFrameClock clock;
  clock.SetMovie({6, 2.0, {3, 9}});  // frame 9 is past the end
  clock.Restart(0, true);
  struct Case {
    int64_t now;
    int32_t frame;
    bool playing;
  };
  for (const Case& c : {Case{999, 2, true}, Case{1000, 3, false}, Case{60000, 3, false}}) {
    EXPECT_EQ(clock.Frame(c.now), c.frame) << c.now;
    EXPECT_EQ(clock.Playing(c.now), c.playing) << c.now;
  }
  // Neither play nor a stop and play moves it on.
  clock.Play(70000);
  clock.Stop(71000);
  clock.Play(72000);
  EXPECT_EQ(clock.Frame(90000), 3);
  EXPECT_FALSE(clock.Playing(90000));
  // A rewind plays from frame 1 again; stopped by the player before the
  // stopping frame, it goes on to it once played.
  clock.Restart(100000, true);
  EXPECT_EQ(clock.Frame(100500), 2);
  clock.Stop(100600);
  EXPECT_EQ(clock.Frame(200000), 2);
  clock.Play(200000);
  EXPECT_EQ(clock.Frame(200399), 2);
  EXPECT_EQ(clock.Frame(200400), 3);
  EXPECT_FALSE(clock.Playing(200400));
}

TEST(FlashFrameClock, AStopOnTheFirstFrameHoldsItAtOnce) {
  FlashFrameClock clock;
  clock.SetMovie({4, 10.0, {1}});
  clock.Restart(0, true);
  EXPECT_FALSE(clock.Playing(0));
  EXPECT_EQ(clock.Frame(5000), 1);
  clock.Restart(10000, false);  // loaded stopped: the first frame's actions run once it plays
  EXPECT_EQ(clock.Frame(20000), 1);
  clock.Play(20000);
  EXPECT_FALSE(clock.Playing(20000));
  EXPECT_EQ(clock.Frame(30000), 1);
}

}  // namespace
}  // namespace Qorin
