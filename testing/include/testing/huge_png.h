// A huge grey PNG of a few kilobytes, written row by row and never held
// whole: a picture that claims far more pixels than its file suggests.
// Header-only; whoever includes it links zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumeno::testing {

namespace pngdetail {

inline void putBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
}

inline void putChunk(std::string& png, const char* type, const std::string& data) {
  const std::string chunk = type + data;
  putBigEndian(png, uint32_t(data.size()));
  png += chunk;
  putBigEndian(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()))));
}

}  // namespace pngdetail

// A grey 8-bit PNG of side x side, without interlacing.
inline std::string hugeGreyPng(uint32_t side) {
  std::string header;
  pngdetail::putBigEndian(header, side);
  pngdetail::putBigEndian(header, side);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // depth 8, grey, no interlacing
  z_stream stream{};
  deflateInit(&stream, 9);
  std::string row(side + 1, '\x80');
  row[0] = 0;  // no filter
  std::string compressed;
  std::vector<Bytef> out(1 << 16);
  for (uint32_t y = 0; y <= side; ++y) {
    const bool last = y == side;
    stream.next_in = last ? nullptr : reinterpret_cast<Bytef*>(row.data());
    stream.avail_in = last ? 0 : uInt(row.size());
    do {
      stream.next_out = out.data();
      stream.avail_out = uInt(out.size());
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  std::string png = "\x89PNG\r\n\x1a\n";
  pngdetail::putChunk(png, "IHDR", header);
  pngdetail::putChunk(png, "IDAT", compressed);
  pngdetail::putChunk(png, "IEND", "");
  return png;
}

}  // namespace lumeno::testing
