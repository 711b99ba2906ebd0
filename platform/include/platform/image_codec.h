// Image files to surfaces and back: PNG, JPEG, GIF (first frame), BMP, WebP, AVIF
// and SVG decoding into premultiplied surfaces, PNG encoding for tests and
// tools.
//
// Image bytes come from books and store replies, so decoding treats them as
// hostile: damaged data, unknown formats and images over Bitmap's size
// limits give null, never a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/bitmap.h"

namespace lumeno {

// The format is taken from the bytes, not from a file name.
// Whether the bytes are an SVG drawing (decodeImage draws it).
bool isSvgImage(std::span<const uint8_t> bytes);
std::unique_ptr<Bitmap> decodeImage(std::span<const uint8_t> bytes);
std::unique_ptr<Bitmap> decodeImageFile(const std::filesystem::path& path);

// The image decoded for drawing into `box` (pixels): smaller than the file
// by the largest whole factor that keeps it at least the box's size, without
// ever holding the full-size pixels: PNG (an interlaced one from the passes
// that suffice), JPEG, GIF and BMP; the others are decoded whole.  A huge
// picture in a book then costs the memory and time of its drawn size.  An
// empty box decodes the full size.
std::unique_ptr<Bitmap> decodeImageToFit(std::span<const uint8_t> bytes, SIZE box);

// The size decodeImage would give, read from the headers without decoding
// the pixels; nullopt for an unknown format, an unreadable header or a size
// over Bitmap's limits.  Damage after the headers shows only when decoding.
std::optional<SIZE> readImageSize(std::span<const uint8_t> bytes);

// An 8-bit RGBA PNG of the surface (alpha un-premultiplied); nullopt on
// failure.
std::optional<std::string> encodePng(const Bitmap& bitmap);
// Writes encodePng's bytes to a file through a temporary file and a rename.
bool writePng(const Bitmap& bitmap, const std::filesystem::path& path);
// Writes opaque pixels -- 32-bit words 0xAARRGGBB, alpha ignored, rows
// `stride` words apart (a Bitmap's or a QImage RGB32's layout) -- as an
// 8-bit RGB PNG, the same way: the rows unfiltered at zlib's fastest
// level, without libpng's trial of every filter on every row.
bool writeOpaquePng(const uint32_t* pixels, size_t stride, int width, int height, const std::filesystem::path& path);

}  // namespace lumeno
