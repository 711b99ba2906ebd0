// GIF reading over giflib: records are walked one by one up to the first
// image, so a file with thousands of frames costs no more than its first.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "image_readers.h"
#include "shrunk_surface.h"

namespace lumeno {

namespace {

struct GifSource {
  std::span<const uint8_t> bytes;
  size_t offset = 0;
};

int readGifBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const size_t count = std::min(size_t(std::max(length, 0)), source->bytes.size() - source->offset);
  std::memcpy(out, source->bytes.data() + source->offset, count);
  source->offset += count;
  return int(count);
}

struct GifCloser {
  GifFileType* gif;
  ~GifCloser() { DGifCloseFile(gif, nullptr); }
};

// Row order of an interlaced image: four passes over the rows.
std::vector<int> rowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(size_t(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  }
  return order;
}

}  // namespace

std::optional<SIZE> readGifSize(std::span<const uint8_t> bytes) {
  GifSource source{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, readGifBytes, &error);
  if (!gif) return std::nullopt;
  GifCloser closer{gif};
  if (!Bitmap::fits(gif->SWidth, gif->SHeight)) return std::nullopt;
  return SIZE{gif->SWidth, gif->SHeight};
}

std::unique_ptr<Bitmap> readGif(std::span<const uint8_t> bytes, int shrink) {
  GifSource source{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, readGifBytes, &error);
  if (!gif) return nullptr;
  GifCloser closer{gif};
  const int canvasWidth = gif->SWidth, canvasHeight = gif->SHeight;
  if (!Bitmap::fits(canvasWidth, canvasHeight)) return nullptr;

  int transparent = -1;
  GifRecordType type;
  do {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return nullptr;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return nullptr;
      while (block) {
        if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return nullptr;
      }
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return nullptr;
      const GifImageDesc& frame = gif->Image;
      const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
      // The frame is held to the same limits as a surface, although only
      // its part on the canvas is kept: decoding it is work in its own size.
      if (!colors || frame.Width <= 0 || frame.Height <= 0 || frame.Width > Bitmap::kMaxSide ||
          frame.Height > Bitmap::kMaxSide || int64_t(frame.Width) * frame.Height > Bitmap::kMaxPixels) {
        return nullptr;
      }
      ShrunkSurface surface(canvasWidth, canvasHeight, shrink, frame.Interlace);
      if (!surface) return nullptr;
      // Canvas rows the frame does not cover stay transparent.
      const std::vector<uint32_t> clear(static_cast<size_t>(canvasWidth), 0u);
      const int frameTop = std::min(frame.Top, canvasHeight);
      const int frameBottom = std::min(frame.Top + frame.Height, canvasHeight);
      for (int y = 0; y < frameTop; ++y) surface.addRow(y, clear.data());
      const std::vector<int> order = rowOrder(frame.Height, frame.Interlace);
      // Rows below the canvas are never drawn, so the data is decoded only up
      // to the last row that lands on it, and whatever follows is not read.
      size_t rowsToDecode = 0;
      for (size_t i = 0; i < order.size(); ++i) {
        if (frame.Top + order[i] < canvasHeight) rowsToDecode = i + 1;
      }
      std::vector<GifPixelType> line(size_t(frame.Width));
      std::vector<uint32_t> canvasRow(static_cast<size_t>(canvasWidth));
      for (size_t i = 0; i < rowsToDecode; ++i) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return nullptr;
        const int row = frame.Top + order[i];
        if (row < 0 || row >= canvasHeight) continue;
        std::fill(canvasRow.begin(), canvasRow.end(), 0u);
        for (int x = 0; x < frame.Width; ++x) {
          const int column = frame.Left + x;
          const int index = line[size_t(x)];
          if (column < 0 || column >= canvasWidth || index == transparent || index >= colors->ColorCount) continue;
          const GifColorType& c = colors->Colors[index];
          canvasRow[size_t(column)] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
        }
        surface.addRow(row, canvasRow.data());
      }
      for (int y = std::max(frameBottom, frameTop); y < canvasHeight; ++y) surface.addRow(y, clear.data());
      return surface.take();
    }
  } while (type != TERMINATE_RECORD_TYPE);
  return nullptr;
}

}  // namespace lumeno
