// Fitting texts into boxes; see text_fitting.h.
#include "shelfapp/text_fitting.h"

#include <algorithm>

namespace lumeno::shelfapp {

std::u16string ellipsizeText(std::u16string_view text, int width, const MeasureText& measure) {
  constexpr std::u16string_view kEllipsis = u"...";
  // Measured in the caller's font each time: a width kept from the first
  // call would be wrong for every other font.
  const int ellipsisWidth = measure(kEllipsis);
  const int whole = measure(text);
  if (width >= whole) return std::u16string(text);
  const int room = width - ellipsisWidth;
  for (size_t cut = text.size(); cut-- > 0;) {
    // Never cut between the halves of a surrogate pair.
    if (cut > 0 && (text[cut] & 0xFC00) == 0xDC00) continue;
    const int tail = measure(text.substr(cut));
    if (whole - tail < room) return std::u16string(text.substr(0, cut)) + std::u16string(kEllipsis);
  }
  return std::u16string(text);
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
