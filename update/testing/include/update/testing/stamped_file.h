// Writes small ELF files that carry a version note, standing in for built
// program files in the update tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "update/version_numbers.h"

namespace lumeno::update::testing {

// A minimal 64-bit ELF file: a header, a note section holding `version`
// (none when empty) and `payload` bytes, and the section table.
void writeStampedFile(const std::filesystem::path& path, std::optional<VersionNumbers> version,
                      std::string_view payload);

}  // namespace lumeno::update::testing
