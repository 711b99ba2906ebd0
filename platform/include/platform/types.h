// The few Windows value types that the layout, glyph and drawing code
// computes with, with their Windows layout and meaning kept.
#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

// A colour as 0x00BBGGRR.
typedef uint32_t COLORREF;

typedef struct tagRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} RECT;

typedef struct tagPOINT {
  int32_t x;
  int32_t y;
} POINT;

typedef struct tagSIZE {
  int32_t cx;
  int32_t cy;
} SIZE;

#ifdef __cplusplus
}

namespace lumeno {
class DeviceContext;  // platform/device_context.h
}
// The drawing target every library and program passes around, as Windows' HDC was.
using HDC = lumeno::DeviceContext*;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t((c >> 16) & 0xFF); }
#endif
