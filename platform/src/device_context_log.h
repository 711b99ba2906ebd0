// Text forms of colours and rectangles in the recording DC's lines.
#pragma once

#include <string>

#include "platform/types.h"

namespace lumeno {

// "#RRGGBB".
std::string colorText(COLORREF color);
// "left,top,right,bottom".
std::string rectText(const RECT& rect);

}  // namespace lumeno
