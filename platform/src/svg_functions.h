// The SVG calls as a table.  librsvg and the cairo, GIO and XML libraries it
// pulls in live only in libLumenoSvg.so: loading them cost every program's
// start a fifth of its dynamic linking, so the programs load the library
// when a drawing is first read (svg_webp_readers.cpp) and a book without
// drawings never loads librsvg.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumeno {

struct SvgDrawing;

struct SvgFunctions {
  // The drawing parsed from its bytes alone (no base file: it loads no
  // other file), or null.
  SvgDrawing* (*open)(const uint8_t* bytes, size_t byteCount);
  // Its absolute size in pixels, else its viewBox's; false when it has neither.
  bool (*size)(SvgDrawing* drawing, double* width, double* height);
  // Draws it over the whole of premultiplied native-endian ARGB pixels.
  bool (*render)(SvgDrawing* drawing, uint32_t* pixels, int width, int height, int stride);
  void (*close)(SvgDrawing* drawing);
};

inline constexpr char16_t kSvgLibrary[] = u"libLumenoSvg.so";
// The library's one entry point: `const SvgFunctions* (*)()`.
inline constexpr char kSvgEntry[] = "LumenoSvg_functions";

}  // namespace lumeno
