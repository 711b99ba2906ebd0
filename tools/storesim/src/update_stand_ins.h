// The update server's guard against stand-ins: the fixture library's update
// files are small stand-ins (an ELF header with a version note and nothing
// to run), and a launcher that took one under a program's or a library's
// name would put it over the working program, after which nothing of the
// system starts.  A manifest that would do so is not served, unless the
// fixture says its clients' program folders hold stand-ins themselves (the
// update tests' fixtures, with the file update/stand-in-programs).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumeno::storesim {

// The fixture file that lets a fixture's stand-ins go under program names.
inline constexpr char kStandInProgramsMarker[] = "stand-in-programs";

// The first destination of the fixture's manifest (`updateFolder`/update.xml)
// that names a program or a library (a file name without an extension, or a
// shared library's) while the file served for it (under
// `updateFolder`/files/GROUP/URI) is not a program that can run (an ELF
// file with a segment to load); nothing when there is none, when there is
// no manifest, or when the fixture holds the marker.
std::optional<std::string> standInOverProgram(const std::filesystem::path& updateFolder);

}  // namespace lumeno::storesim
