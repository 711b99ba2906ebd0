// Which store replies are asked again, after what pause, and how often.
#include <gtest/gtest.h>

#include "later_try.h"

namespace lumeno::drusk {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Runs a table of replies through pauseBeforeNextTry and compares the optional pause it returns.
// Statuses 408 and 429 can earn another try. With retryAfter at -1 the pause is one second after
// the first try and two after the second; a named pause of 30 is kept, while 31 ends the asking.
TEST(LaterTry, OnlyABusyStoreIsAskedAgainAfterAPauseAPersonWouldWaitFor) {
  const struct {
    const char* what;
    int tried;
    int32_t status;
    int32_t retryAfter;
    // No value means the reply is final, unlike seconds(0), which asks again at once.
    std::optional<milliseconds> pause;
  } cases[] = {
      {"crowded, no pause named", 1, 429, -1, seconds(1)},
      {"crowded again, no pause named", 2, 429, -1, seconds(2)},
      {"waited too long", 1, 408, -1, seconds(1)},
      {"the named pause", 1, 429, 7, seconds(7)},
      {"no pause at all", 2, 408, 0, seconds(0)},
      {"the longest named pause", 1, 429, 30, seconds(30)},
      {"a pause too long to wait for", 1, 429, 31, std::nullopt},
      {"tried as often as allowed", kMostTries, 429, 0, std::nullopt},
      {"answered", 1, 200, 5, std::nullopt},
      {"not found", 1, 404, -1, std::nullopt},
      {"the server failed", 1, 500, 1, std::nullopt},
      {"unavailable", 1, 503, 1, std::nullopt},
      {"no answer", 1, 0, -1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pauseBeforeNextTry(c.tried, c.status, c.retryAfter), c.pause);
  }
}

}  // namespace
}  // namespace lumeno::drusk
