// How far into a book a person read, as a percent figure in text: the form
// the library stores (`read_progress`, `mark_progress`: one decimal, such as
// "37.5" or "100.0"), which the shelf and the note lists show as it is, and
// the reader's footer with two decimals.  Written and read with "." whatever
// the program's locale, so every program and the store read the same figure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeno {

inline constexpr int kStoredProgressDecimals = 1;

// `percent` with `decimals` digits after the point and no blanks: "%.*f".
std::u16string progressText(double percent, int decimals = kStoredProgressDecimals);

// The figure a progress text holds (blanks around it allowed); none for an
// empty text or anything but a finite decimal number.
std::optional<double> parseProgressText(std::u16string_view text);

}  // namespace lumeno
