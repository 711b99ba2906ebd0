// A store the library view's tests fill their library from: the build's
// fixture library (every file type with its book file, a serial, series,
// an adult book, rentals) plus generated single books up to a given total,
// among them titles with an apostrophe, a percent sign and Hangul, adult
// books and one rental that expired long ago.
#pragma once

#include <filesystem>

namespace lumeno::shelfapp::testing {

struct GeneratedLibrary {
  int books = 0;            // library rows the store lists, the fixture's own included
  int adultBooks = 0;       // of them adult
  int apostropheTitles = 0; // titles holding "It's"
};

// Writes the fixture folder (the build's book files and covers are linked,
// not copied) with `total` library rows for member "reader".
GeneratedLibrary makeLibraryFixture(const std::filesystem::path& folder, int total);

// The title of the generated rental whose expiry has passed.
inline constexpr char16_t kExpiredRentalTitle[] = u"지난 대여";

}  // namespace lumeno::shelfapp::testing
