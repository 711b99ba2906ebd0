// Text alignment applied at drawing time: lines are laid out left-aligned
// and shifted or justified when first drawn, so a forced alignment can
// change without a new layout.  Also the spreading of a box's justification
// extra over its characters, which drawing, highlights and word queries share.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Qorin {

class CAnonymousBox;
class CLineBox;
struct TextStyle;

// Justification of a last line too (text-align-last: justify); a plain
// justified block leaves its last line and lines before a break as they are.
constexpr int32_t kAlignJustifyAll = 9;

// The alignment a line of a block styled `text` gets (an EpubTextAlign code
// or kAlignJustifyAll): "start" and "end" after the direction, the last
// line (one ended by the block or a break) after text-align-last.
int32_t styledAlignment(const TextStyle& text, bool lastLine);

// Brings the line to `wanted` (from styledAlignment or a forced EpubTextAlign
// code), undoing what it had.
void alignLine(CLineBox& line, int32_t wanted);

// Adds `extra` pixels over the advances of the spaces of `text`, evenly;
// its letters keep their advances.
void spreadJustification(std::vector<int32_t>& advances, int32_t extra, const std::u16string_view text);

// Per-unit advances of a text box's visible text as drawn (justification
// included); empty for an image box or a box without a font.
std::vector<int32_t> drawnAdvances(const CAnonymousBox& box);

}  // namespace Qorin
