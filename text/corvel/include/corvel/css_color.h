// Colour values of the layout engine: every colour read from CSS or from the
// built-in default style sheet goes through parseCssColor.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/types.h"

namespace Qorin {

// The value that stands for no colour.
constexpr COLORREF kNoColor = 0xFFFFFFFF;

// A keyword, "#rgb", "#rrggbb", six hexadecimal digits without "#", or an
// rgb(...) form; kNoColor for anything else.  Blanks around the text and the
// letter case do not matter.
COLORREF parseCssColor(std::u16string_view text);
size_t namedColorCount();

}  // namespace Qorin
