// Image decoding and PNG encoding: round trips, small hand-made files of
// each format, and damaged or oversized input.
#include "platform/image_codec.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>

#include "testing/scratch.h"

namespace lumeno {
namespace {

std::span<const uint8_t> bytesOf(const std::string& text) {
  return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(ImageCodecTest, PngRoundTripKeepsPremultipliedPixels) {
  auto image = Bitmap::create(3, 2);
  const uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0x00000000, 0x80400000, 0xFF0000FF, 0xFFFFFFFF};
  std::copy(std::begin(pixels), std::end(pixels), image->bits());
  const auto png = encodePng(*image);
  ASSERT_TRUE(png);
  const auto decoded = decodeImage(bytesOf(*png));
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(decoded->width(), 3);
  ASSERT_EQ(decoded->height(), 2);
  for (int i = 0; i < 6; ++i) {
    const uint32_t got = decoded->bits()[i];
    EXPECT_EQ(got >> 24, pixels[i] >> 24) << i;
    EXPECT_NEAR(int((got >> 16) & 0xFF), int((pixels[i] >> 16) & 0xFF), 1) << i;
  }
}

TEST(ImageCodecTest, WritesPngFilesAtomically) {
  testing::ScratchFolder folder;
  auto image = Bitmap::create(2, 2);
  image->fill(0xFF123456);
  ASSERT_TRUE(writePng(*image, folder.path() / "out.png"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.png.part"));
  const auto decoded = decodeImageFile(folder.path() / "out.png");
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->pixel(1, 1), 0xFF123456u);
  EXPECT_FALSE(writePng(*image, folder.path() / "missing-folder" / "out.png"));
}

// A 1x1 GIF with a two-colour table (white, black) whose pixel is index 0;
// the graphic control extension's flags byte decides transparency.
std::string onePixelGif(bool transparent) {
  std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 19);
  gif += std::string("!\xf9\x04", 3) + char(transparent ? 1 : 0) + std::string("\x00\x00\x00\x00", 4);
  gif += std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 16);
  return gif;
}

void putLe(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += char((value >> (8 * i)) & 0xFF);
}

// A BMP with a 40-byte header; rows are given bottom row first (or top row
// first for a negative height), already padded.
std::string bmp(int width, int height, int bitsPerPixel, const std::string& palette, const std::string& rows) {
  std::string file = "BM";
  const uint32_t offset = 14 + 40 + uint32_t(palette.size());
  putLe(file, offset + uint32_t(rows.size()), 4);
  putLe(file, 0, 4);
  putLe(file, offset, 4);
  putLe(file, 40, 4);
  putLe(file, uint32_t(width), 4);
  putLe(file, uint32_t(height), 4);
  putLe(file, 1, 2);
  putLe(file, uint32_t(bitsPerPixel), 2);
  for (int i = 0; i < 4; ++i) putLe(file, 0, 4);  // compression, image size, resolution
  putLe(file, uint32_t(palette.size() / 4), 4);   // colours used
  putLe(file, 0, 4);
  return file + palette + rows;
}

std::string solidJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  for (int x = 0; x < width; ++x) row[size_t(x) * 3] = r, row[size_t(x) * 3 + 1] = g, row[size_t(x) * 3 + 2] = b;
  while (info.next_scanline < info.image_height) {
    JSAMPROW rowPointer = row.data();
    jpeg_write_scanlines(&info, &rowPointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return jpeg;
}

TEST(ImageCodecTest, DecodesEachFormat) {
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;
    std::vector<std::tuple<int, int, uint32_t>> pixels;
  };
  const std::string pad2("\0\0", 2);
  const Case cases[] = {
      {"gif, opaque", onePixelGif(false), 1, 1, {{0, 0, 0xFFFFFFFF}}},
      {"gif, transparent index", onePixelGif(true), 1, 1, {{0, 0, 0x00000000}}},
      {"bmp, 24 bits bottom-up",
       bmp(2, 2, 24, "",
           std::string("\x00\x00\xff\x00\xff\x00", 6) + pad2 + std::string("\xff\x00\x00\xff\xff\xff", 6) + pad2),
       2,
       2,
       {{0, 1, 0xFFFF0000}, {1, 1, 0xFF00FF00}, {0, 0, 0xFF0000FF}, {1, 0, 0xFFFFFFFF}}},
      {"bmp, 8-bit palette top-down",
       bmp(2, -1, 8, std::string("\x00\x00\xff\x00\x00\xff\x00\x00", 8), std::string("\x01\x00\x00\x00", 4)),
       2,
       1,
       {{0, 0, 0xFF00FF00}, {1, 0, 0xFFFF0000}}},
      {"bmp, 1 bit",
       bmp(3, 1, 1, std::string("\x00\x00\x00\x00\xff\xff\xff\x00", 8), std::string("\xa0\0\0\0", 4)),
       3,
       1,
       {{0, 0, 0xFFFFFFFF}, {1, 0, 0xFF000000}, {2, 0, 0xFFFFFFFF}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decodeImage(bytesOf(c.bytes));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
    for (const auto& [x, y, argb] : c.pixels) EXPECT_EQ(image->pixel(x, y), argb) << x << "," << y;
  }

  const auto jpeg = decodeImage(bytesOf(solidJpeg(16, 8, 200, 40, 90)));
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->width(), 16);
  EXPECT_EQ(jpeg->height(), 8);
  const uint32_t pixel = jpeg->pixel(5, 5);
  EXPECT_EQ(pixel >> 24, 0xFFu);
  EXPECT_NEAR(int((pixel >> 16) & 0xFF), 200, 4);
  EXPECT_NEAR(int((pixel >> 8) & 0xFF), 40, 4);
  EXPECT_NEAR(int(pixel & 0xFF), 90, 4);
}

// A PNG whose header claims a size and that holds no image data, with a
// correct header checksum so only the size can make it fail.
std::string pngClaiming(uint32_t width, uint32_t height) {
  std::string chunk = "IHDR";
  for (uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) chunk += char((v >> shift) & 0xFF);
  }
  chunk += std::string("\x08\x06\x00\x00\x00", 5);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()));
  std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12);
  png += chunk;
  for (int shift = 24; shift >= 0; shift -= 8) png += char((crc >> shift) & 0xFF);
  return png;
}

TEST(ImageCodecTest, RefusesDamagedAndOversizedInput) {
  auto image = Bitmap::create(40, 40);
  image->fill(0xFF336699);
  const std::string png = *encodePng(*image);
  const std::string jpeg = solidJpeg(64, 64, 1, 2, 3);
  const std::string cases[] = {
      "",
      "not an image",
      png.substr(0, png.size() / 2),
      jpeg.substr(0, 200),
      pngClaiming(100000, 100000),
      pngClaiming(30000, 30000),
      onePixelGif(false).substr(0, 20),
      bmp(30000, 30000, 24, "", "\0\0\0\0"),
      bmp(2, 2, 24, "", "\0"),
      bmp(2, 2, 7, "", std::string(16, '\0')),
  };
  for (const auto& bytes : cases) EXPECT_EQ(decodeImage(bytesOf(bytes)), nullptr) << bytes.size();
}

}  // namespace
}  // namespace lumeno
