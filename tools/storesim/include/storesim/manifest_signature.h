// Ed25519 detached signatures of the update manifest, made with a PEM
// private key (the fixture's test-only key).  The fixture build signs the
// manifest it writes; the simulator signs again when it puts its own
// address into the manifest it serves.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno::storesim {

// The 64 signature bytes over `message`; nothing when the key cannot be read
// or is not an Ed25519 key.
std::optional<std::string> signEd25519(const std::filesystem::path& privateKeyPem, std::string_view message);

}  // namespace lumeno::storesim
