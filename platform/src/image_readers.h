// The GIF, BMP, WebP, AVIF and SVG readers behind decodeImage.  All but SVG give
// straight-alpha BGRA surfaces (decodeImage premultiplies) or null.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/bitmap.h"

namespace lumeno {

// The first frame of a GIF on its logical screen, transparent where the
// frame does not cover it or names its transparent index.  With `shrink`
// above 1, at 1/shrink of its size, its rows averaged as they are decoded.
std::unique_ptr<Bitmap> readGif(std::span<const uint8_t> bytes, int shrink = 1);
// Uncompressed BMPs of 1, 4, 8, 24 and 32 bits per pixel (32-bit ones as
// opaque), top-down or bottom-up; compressed ones give null.  `shrink` as
// for readGif.
std::unique_ptr<Bitmap> readBmp(std::span<const uint8_t> bytes, int shrink = 1);

// The sizes those readers would give, from the headers alone (a GIF's
// logical screen); nullopt when the headers are unreadable or too large.
std::optional<SIZE> readGifSize(std::span<const uint8_t> bytes);
std::optional<SIZE> readBmpSize(std::span<const uint8_t> bytes);

// SVG drawings, rasterised already premultiplied (see svg_webp_readers.cpp)
// with their longer side at most kSvgRasterLongSide pixels, and WebP
// pictures with straight alpha; their sizes from the bytes.
inline constexpr double kSvgRasterLongSide = 1600.0;
bool looksLikeSvg(std::span<const uint8_t> bytes);
std::unique_ptr<Bitmap> readSvg(std::span<const uint8_t> bytes);
std::optional<SIZE> readSvgSize(std::span<const uint8_t> bytes);
std::unique_ptr<Bitmap> readWebp(std::span<const uint8_t> bytes);
std::optional<SIZE> readWebpSize(std::span<const uint8_t> bytes);
// AVIF pictures (straight alpha), recognised by their file-type box.
bool looksLikeAvif(std::span<const uint8_t> bytes);
std::unique_ptr<Bitmap> readAvif(std::span<const uint8_t> bytes);
std::optional<SIZE> readAvifSize(std::span<const uint8_t> bytes);

// Turns straight alpha into premultiplied alpha in place.
void premultiply(Bitmap& bitmap);

}  // namespace lumeno
