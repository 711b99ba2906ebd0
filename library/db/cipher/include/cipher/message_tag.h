// Message tags (HMAC-SHA-256) for values the library stores enciphered.
//
// CBC deciphering alone cannot tell a damaged value, or one sealed under
// another user's key, from a genuine one: about one such value in 256 ends
// in padding that looks valid and comes back as garbage.  A tag over the
// stored bytes lets the reader refuse those values outright.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/user_keys.h"

namespace Crypt {

using MessageTag = std::array<uint8_t, 32>;

// The tag of `data` under a key derived from `key` for `purpose`, so the
// tag key never equals the cipher key it travels with.
MessageTag messageTag(const KeyBytes& key, std::string_view purpose, const uint8_t* data, size_t size);

// Whether `tag` (32 bytes) is the tag of `data`, compared in constant time.
bool tagMatches(const KeyBytes& key, std::string_view purpose, const uint8_t* data, size_t size, const uint8_t* tag);

}  // namespace Crypt
