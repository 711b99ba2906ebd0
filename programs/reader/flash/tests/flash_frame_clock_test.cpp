// Counting frames from playing time, for a player that tells none.
#include <gtest/gtest.h>

#include "reader_flash/flash_frame_clock.h"

namespace Qorin {
namespace {

TEST(FlashFrameClock, CountsPlayedTimeAtTheMovieRateAndLoops) {
  FlashFrameClock clock;
  clock.Restart(1000, true);
  EXPECT_EQ(clock.Frame(5000), 1);  // the movie is not known yet
  clock.SetMovie(4, 2.0);
  struct Case {
    int64_t now;
    int32_t frame;
  };
  for (const Case& c : {Case{1000, 1}, Case{1499, 1}, Case{1500, 2}, Case{2600, 4}, Case{3000, 1}, Case{3600, 2}})
    EXPECT_EQ(clock.Frame(c.now), c.frame) << c.now;
}

TEST(FlashFrameClock, StoppedTimeDoesNotCountAndRestartGoesToFrameOne) {
  FlashFrameClock clock;
  clock.SetMovie(10, 4.0);
  clock.Restart(0, true);
  clock.Stop(600);  // two frames played, 100 ms into the third
  EXPECT_EQ(clock.Frame(10000), 3);
  EXPECT_FALSE(clock.Playing());
  clock.Play(20000);
  EXPECT_EQ(clock.Frame(20150), 4);
  clock.Restart(30000, false);
  EXPECT_EQ(clock.Frame(40000), 1);
  EXPECT_EQ(clock.TimeToFrame(1), 0);
  EXPECT_EQ(clock.TimeToFrame(3), 500);
}

TEST(FlashFrameClock, BadRatesCountNoFrames) {
  FlashFrameClock clock;
  clock.SetMovie(10, 0.0);
  clock.Restart(0, true);
  EXPECT_EQ(clock.Frame(100000), 1);
  EXPECT_EQ(clock.TimeToFrame(5), 0);
  clock.SetMovie(-3, 1e308 * 10);
  EXPECT_EQ(clock.TotalFrames(), 0);
  EXPECT_EQ(clock.Frame(100000), 1);
}

}  // namespace
}  // namespace Qorin
