// Book packages that name the simulator's own addresses: a fixture package
// is made at build time, before any simulator knows its port, so its
// metadata may write "{server}" (an audio series volume's "lendinfo_path"),
// and the package is served with the client's view of the address in its
// place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno::storesim {

// The package at `file` again with every "{server}" of its metadata made
// `address`; nothing when its metadata names none or it is no package.
std::optional<std::string> packageWithServerAddress(const std::filesystem::path& file, std::string_view address);

}  // namespace lumeno::storesim
