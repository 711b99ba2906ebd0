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

// Brings the line to `wanted` (an EpubTextAlign code), undoing what it had.
void alignLine(CLineBox& line, int32_t wanted);

// Adds `extra` pixels over the advances, first evenly per character, then
// per space (`spaceCount` spaces).
void spreadJustification(std::vector<int32_t>& advances, int32_t extra, int32_t spaceCount,
                         const std::u16string_view text);

// Per-unit advances of a text box's visible text as drawn (justification
// included); empty for an image box or a box without a font.
std::vector<int32_t> drawnAdvances(const CAnonymousBox& box);

}  // namespace Qorin
