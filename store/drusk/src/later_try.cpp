// When the store asks to be asked again later (see later_try.h).
#include "later_try.h"

namespace lumeno::drusk {

std::optional<std::chrono::milliseconds> pauseBeforeNextTry(int tried, int32_t status, int32_t retryAfterSeconds) {
  if ((status != 408 && status != 429) || tried >= kMostTries) return std::nullopt;
  if (retryAfterSeconds > kLongestNamedPause.count()) return std::nullopt;
  if (retryAfterSeconds >= 0) return std::chrono::seconds(retryAfterSeconds);
  // No pause named: a second, then two.
  return std::chrono::seconds(tried);
}

}  // namespace lumeno::drusk
