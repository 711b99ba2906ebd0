// The four-number version of a program file ("1.2.3.4").  Manifests give
// versions as text; installed files carry them as a note stamped in at build
// time.  Both become this tuple so that versions compare as whole versions,
// most significant place first.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno::update {

struct VersionNumbers {
  std::array<uint32_t, 4> places{0, 0, 0, 0};
  auto operator<=>(const VersionNumbers&) const = default;
};

// Splits at "." (empty pieces skipped); each piece is read as a decimal
// integer the way atoi does (leading blanks, optional sign, digits up to the
// first other character, none gives 0).  At most four places are taken.
VersionNumbers parseVersionNumbers(std::u16string_view text);

// "%d.%d.%d.%d" of the places.
std::u16string formatVersion(const VersionNumbers& version);

// The version note stamped into a program file, or nothing when the file
// cannot be read, is not an ELF file or carries no version note.
std::optional<VersionNumbers> readStampedVersion(const std::filesystem::path& file);

}  // namespace lumeno::update
