// Fitting texts into the shelf's boxes: the cut of a title or name that is
// too wide for its rectangle (shortened with "..."), the lines of a toast
// notice and the toast's height, and where the popup draws its message.
// The measuring is handed in, so the windows measure with their fonts and
// the tests with fixed widths.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::shelfapp {

// The width in pixels a text takes in the font being drawn with.
using MeasureText = std::function<int(std::u16string_view text)>;

// The text to draw into a rectangle `width` wide: the whole text when it
// fits, or when the rectangle is narrower than "..." itself; otherwise the
// longest prefix that leaves room for "..." followed by "...".  "..." is
// measured in the same font as the text.  Only the first
// kLongestFittedText units of a longer text are measured or returned (it
// is always cut), and a cut costs a few measures, not one per character.
inline constexpr size_t kLongestFittedText = 4096;
std::u16string ellipsizeText(std::u16string_view text, int width, const MeasureText& measure);

// A toast's lines: the text split at each line feed (a line keeps its line
// feed; what follows the last one is the last line, possibly empty).
std::vector<std::u16string> splitToastLines(std::u16string_view text);
// The toast's box: 342 x 41, and 19 pixels more per line after the first;
// wider for a line that needs it (the window measures its lines).  Over an
// owner narrower than that (the 320-pixel log-in window) the box keeps 10
// pixels inside the owner's edges instead of sticking out.
inline constexpr int kToastWidth = 342;
inline constexpr int kToastOwnerMargin = 10;
int toastWidth(int ownerWidth);
inline constexpr int kToastBaseHeight = 41;
inline constexpr int kToastLineHeight = 19;
inline int toastHeight(size_t lineCount) {
  return kToastBaseHeight + kToastLineHeight * static_cast<int>(lineCount > 1 ? lineCount - 1 : 0);
}

struct TextBox {
  int left, top, right, bottom;
  bool operator==(const TextBox&) const = default;
};
// The popup's message box for a message measured `width` x `height`: the
// box (3, 0, 300, 86) narrowed to the message and centred, and made as tall
// as the message or moved down to centre it.
TextBox popupMessageBox(int width, int height);

}  // namespace lumeno::shelfapp
