// Fitting texts into boxes; see text_fitting.h.
#include "shelfapp/text_fitting.h"

#include <algorithm>

#include "platform/text_cut.h"

namespace lumeno::shelfapp {

std::u16string ellipsizeText(std::u16string_view text, int width, const MeasureText& measure) {
  constexpr std::u16string_view kEllipsis = u"...";
  // A text longer than any box shows is cut before it is measured: a store
  // reply may carry a title of a megabyte, which no box can show whole.
  const std::u16string_view shown = leadingUnits(text, kLongestFittedText);
  // Measured in the caller's font each time: a width kept from the first
  // call would be wrong for every other font.
  const int ellipsisWidth = measure(kEllipsis);
  if (shown.size() == text.size() && width >= measure(text)) return std::u16string(text);
  const int room = width - ellipsisWidth;
  if (room <= 0) return std::u16string(shown);
  // The longest prefix narrower than the room, found by halving (a prefix is
  // never narrower than a shorter one), so a long text costs a few measures
  // rather than one per character.
  size_t fits = 0, tooWide = shown.size() + 1;
  while (tooWide - fits > 1) {
    const size_t middle = fits + (tooWide - fits) / 2;
    if (measure(shown.substr(0, middle)) < room)
      fits = middle;
    else
      tooWide = middle;
  }
  return std::u16string(leadingUnits(shown, fits)) + std::u16string(kEllipsis);
}

std::vector<std::u16string> splitToastLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t feed = text.find(u'\n'); feed != std::u16string_view::npos; feed = text.find(u'\n', start)) {
    lines.emplace_back(text.substr(start, feed + 1 - start));
    start = feed + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

TextBox popupMessageBox(int width, int height) {
  TextBox box{3, 0, 300, 86};
  const int boxWidth = box.right - box.left;
  if (width < boxWidth) {
    box.left += (boxWidth - width) / 2;
    box.right = box.left + width;
  }
  const int boxHeight = box.bottom - box.top;
  if (boxHeight < height) {
    box.bottom = box.top + height;
  } else if (boxHeight > height) {
    box.top += (boxHeight - height) / 2;
    box.bottom = box.top + boxHeight;
  }
  return box;
}

int toastWidth(int ownerWidth) {
  // An owner not laid out yet has no width to keep inside.
  const int inside = ownerWidth - 2 * kToastOwnerMargin;
  return inside > 0 ? std::min(kToastWidth, inside) : kToastWidth;
}

}  // namespace lumeno::shelfapp
