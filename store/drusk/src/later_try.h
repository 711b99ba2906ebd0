// When the store asks to be asked again later.  A store that is crowded
// (429 Too Many Requests) or that gave up waiting for the request (408)
// refused nothing: the same request may well pass a moment later.  Such a
// reply is asked again after a pause, a bounded number of times, so a
// moment's crowd at the store costs the person neither a list nor a book.
// The pause is the one the store names in Retry-After when it is one a
// person would wait for; a store that names a longer one is not waited
// for, and the request fails as busy at once, to be told.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace lumeno::drusk {

// Every request is sent at most this many times.
inline constexpr int kMostTries = 3;
// The longest pause the store may name and still be waited for.
inline constexpr std::chrono::seconds kLongestNamedPause{30};

// The pause before the request is sent again after its try `tried` (1 for
// the first) was answered with `status`, the store naming
// `retryAfterSeconds` (-1 when it named none); nothing when the request is
// not to be sent again.
std::optional<std::chrono::milliseconds> pauseBeforeNextTry(int tried, int32_t status, int32_t retryAfterSeconds);

}  // namespace lumeno::drusk
