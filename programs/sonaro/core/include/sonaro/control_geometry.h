// The arithmetic of the player's owner-drawn controls, kept apart from the
// widgets so it is tested on its own: where a bar's played part ends and
// its knob sits, which position a press on the track means, the download
// percentage, and how the subtitle text breaks into lines.
//
// A maximum or total of 0 (a recording whose length is unknown, a reply
// without a length) never divides: the bar then shows nothing played and
// the percentage is unknown.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace lumeno::sonaro {

// Width of the played part of a track; position clamped to [0, maximum].
int PlayedWidth(int trackWidth, int position, int maximum);
// Left edge of the knob, from the track's left edge.
int KnobOffset(int trackWidth, int knobWidth, int position, int maximum);
// The position a press at `offset` pixels into the track means.
int PositionAtOffset(int offset, int trackWidth, int maximum);

// Whole percent of `written` out of `total`; nothing when total is unknown.
std::optional<int> DownloadPercent(int64_t written, int64_t total);

struct TextLine {
  size_t start = 0;
  size_t length = 0;
};
// How many characters of `text` fit one line (the renderer's measure).
using FitCount = std::function<size_t(std::u16string_view text)>;
// Lines of the text: each takes what fits (at least one character, so a
// width too narrow for any still ends), and white space after a line is not
// carried to the next one.  An empty text has no lines.
std::vector<TextLine> BreakTextLines(std::u16string_view text, const FitCount& fit);

}  // namespace lumeno::sonaro
