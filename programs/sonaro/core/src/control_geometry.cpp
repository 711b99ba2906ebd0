// The controls' arithmetic; see control_geometry.h.
#include "sonaro/control_geometry.h"

#include <algorithm>

namespace lumeno::sonaro {
namespace {

double fraction(int position, int maximum) {
  // A maximum of 0 or less is answered before the division; otherwise the clamp keeps the result
  // between 0 and 1, so no caller can draw past its track.
  if (maximum <= 0) return 0;
  return double(std::clamp(position, 0, maximum)) / maximum;
}

bool isLineSpace(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' '; }

}  // namespace

int PlayedWidth(int trackWidth, int position, int maximum) {
  return int(std::max(trackWidth, 0) * fraction(position, maximum));
}

int KnobOffset(int trackWidth, int knobWidth, int position, int maximum) {
  // The knob travels only the track less its own width, so at the maximum its right edge meets the
  // track's end: track 200, knob 20, position 50 of 100 gives 90.
  return int(std::max(trackWidth - knobWidth, 0) * fraction(position, maximum));
}

int PositionAtOffset(int offset, int trackWidth, int maximum) {
  if (trackWidth <= 0 || maximum <= 0) return 0;
  // Multiplying in double keeps a long recording's maximum times the offset from overflowing int.
  return int(double(maximum) * std::clamp(offset, 0, trackWidth) / trackWidth);
}

std::optional<int> DownloadPercent(int64_t written, int64_t total) {
  if (total <= 0) return std::nullopt;
  return int(double(std::clamp<int64_t>(written, 0, total)) / double(total) * 100);
}

std::vector<TextLine> BreakTextLines(std::u16string_view text, const FitCount& fit) {
  std::vector<TextLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    // The lower bound of 1 moves the loop on even when the measure answers 0.
    const size_t length = std::clamp<size_t>(fit(text.substr(start)), 1, text.size() - start);
    lines.push_back({start, length});
    start += length;
    while (start < text.size() && isLineSpace(text[start])) ++start;
  }
  return lines;
}

}  // namespace lumeno::sonaro
