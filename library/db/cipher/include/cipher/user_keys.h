// Per-user secret keys and random bytes for the library's ciphers.
//
// Each key is 16 random bytes made on first use and kept in a file of mode
// 0600 under the user's configuration folder (Lumeno/keys/, mode 0700), so
// the shelf and the library module the reader loads share it while no key
// is built into the programs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Crypt {

using KeyBytes = std::array<uint8_t, 16>;

// The key named `purpose` ("settings" or "columns"), created when missing.
// Nothing when the key file can neither be read nor created.
std::optional<KeyBytes> loadUserKey(std::string_view purpose);

// Fills `count` bytes from the system's random source.
void fillRandom(uint8_t* buffer, size_t count);

}  // namespace Crypt
