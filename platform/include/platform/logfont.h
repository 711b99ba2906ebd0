// The font description the reader's players and book models pass around, as
// Windows' LOGFONTW was: the same fields, sizes and meanings (92 bytes), so a
// base font chosen in the settings travels unchanged to every player.
#pragma once

#include <cstdint>

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
  // Negative: the character (em) height in pixels; positive: the cell
  // height; 0: the platform's default height.
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = FW_NORMAL;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = DEFAULT_CHARSET;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char16_t lfFaceName[LF_FACESIZE] = {};  // null-terminated, at most 31 units
};
static_assert(sizeof(LOGFONTW) == 92);
