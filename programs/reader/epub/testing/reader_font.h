// The reading font the reader's settings give a player, for the players'
// tests and tools.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/logfont.h"

namespace Qorin::fakes {

inline LOGFONTW ReaderFont(std::u16string_view face, int32_t pixels) {
  LOGFONTW font;
  std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), font.lfFaceName);
  font.lfHeight = pixels;
  return font;
}

}  // namespace Qorin::fakes
