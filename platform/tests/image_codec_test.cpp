// Image decoding and PNG encoding: round trips, small hand-made files of
// each format, and damaged or oversized input.
#include "platform/image_codec.h"

#include <avif/avif.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <random>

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

// Opaque pixels are written as RGB without alpha, in the channel order of
// the words, from rows that may be wider than the picture (a window's
// backing store pads its rows).
TEST(ImageCodecTest, WritesOpaquePixelsAsAnRgbPngFromPaddedRows) {
  testing::ScratchFolder folder;
  const uint32_t rows[] = {0x00FF0000, 0xFF00FF00, 0x7F0000FF, 0xDEADBEEF,  // the last word is padding
                           0xFF123456, 0x00FEDCBA, 0xFFFFFFFF, 0xDEADBEEF};
  const auto path = folder.path() / "shown.png";
  ASSERT_TRUE(writeOpaquePng(rows, 4, 3, 2, path));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "shown.png.part"));
  const std::string png = testing::readFile(path);
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(int(png[24]), 8) << "bit depth";
  EXPECT_EQ(int(png[25]), 2) << "colour type RGB";
  const auto decoded = decodeImage(bytesOf(png));
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(decoded->width(), 3);
  ASSERT_EQ(decoded->height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(decoded->pixel(x, y), rows[y * 4 + x] | 0xFF000000u) << x << "," << y;
  EXPECT_FALSE(writeOpaquePng(rows, 2, 3, 2, path)) << "rows narrower than the picture";
  EXPECT_FALSE(writeOpaquePng(rows, 4, 3, 2, folder.path() / "missing-folder" / "shown.png"));
}

// The bytes go to the file as they are encoded: a picture of noise, whose
// PNG is several times the writer's buffer, arrives whole, and a write that
// fails keeps the file it was to replace.
TEST(ImageCodecTest, WritesLargePngsWholeAndKeepsTheEarlierFileWhenAWriteFails) {
  testing::ScratchFolder folder;
  constexpr int kSide = 256;
  auto noise = Bitmap::create(kSide, kSide);
  std::mt19937 random(7);
  for (int i = 0; i < kSide * kSide; ++i) noise->bits()[i] = random() | 0xFF000000u;
  const auto path = folder.path() / "noise.png";
  ASSERT_TRUE(writePng(*noise, path));
  EXPECT_EQ(testing::readFile(path), encodePng(*noise).value_or(""));

  ASSERT_TRUE(writeOpaquePng(noise->bits(), kSide, kSide, kSide, path));
  const std::string written = testing::readFile(path);
  EXPECT_GT(written.size(), size_t(kSide * kSide * 3));
  const auto decoded = decodeImage(bytesOf(written));
  ASSERT_NE(decoded, nullptr);
  EXPECT_TRUE(std::equal(noise->bits(), noise->bits() + kSide * kSide, decoded->bits()));

  EXPECT_FALSE(writeOpaquePng(noise->bits(), kSide - 1, kSide, kSide, path)) << "rows narrower than the picture";
  EXPECT_EQ(testing::readFile(path), written);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "noise.png.part"));
}

// A 1x1 GIF with a two-colour table (white, black) whose pixel is index 0;
// the graphic control extension's flags byte decides transparency.
std::string onePixelGif(bool transparent) {
  std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 19);
  gif += std::string("!\xf9\x04", 3) + char(transparent ? 1 : 0) + std::string("\x00\x00\x00\x00", 4);
  gif += std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 16);
  return gif;
}

int appendGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(length));
  return length;
}

// A GIF of one frame at (0, 0) on a canvas, with a 256-grey palette (index i
// is grey i) and the frame's pixels given by `index`.
std::string gifWithFrame(int canvasWidth, int canvasHeight, int frameWidth, int frameHeight, bool interlaced,
                         const std::function<int(int x, int y)>& index) {
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, appendGifBytes, &error);
  GifColorType greys[256];
  for (int i = 0; i < 256; ++i) greys[i] = GifColorType{GifByteType(i), GifByteType(i), GifByteType(i)};
  ColorMapObject* palette = GifMakeMapObject(256, greys);
  EGifPutScreenDesc(gif, canvasWidth, canvasHeight, 8, 0, palette);
  EGifPutImageDesc(gif, 0, 0, frameWidth, frameHeight, interlaced, nullptr);
  std::vector<int> rows;
  const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
    for (int y = interlaced ? start[pass] : 0; y < frameHeight; y += interlaced ? step[pass] : 1) rows.push_back(y);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(frameWidth));
  for (int y : rows) {
    for (int x = 0; x < frameWidth; ++x) line[size_t(x)] = GifPixelType(index(x, y));
    EGifPutLine(gif, line.data(), frameWidth);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(palette);
  return bytes;
}

// Grey levels that LZW cannot shrink, so a frame's rows are spread over its
// data and cutting the data cuts rows.
int noisyIndex(int x, int y) { return int((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 7) & 0xFF; }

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

// The BMP with its header's "colours used" field replaced.
std::string withColourCount(std::string file, uint32_t count) {
  std::string field;
  putLe(field, count, 4);
  return file.replace(46, 4, field);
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
      // A colour count in the header of a file without a palette is ignored.
      {"bmp, 24 bits naming 200 colours",
       withColourCount(bmp(1, -1, 24, "", std::string("\x00\x00\xff\x00", 4)), 200),
       1,
       1,
       {{0, 0, 0xFFFF0000}}},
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

// SVG drawings take their size from width and height or else the viewBox
// and are rasterised larger (premultiplied already); a lossless WebP keeps
// its pixels.  An SVG linking a file loads nothing: it has no base to load from.
TEST(ImageCodecTest, DecodesSvgAndWebp) {
  const std::string svg =
      "<?xml version=\"1.0\"?>\n<!-- a drawing -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 30 40\">"
      "<rect width=\"15\" height=\"40\" fill=\"#FF0000\"/><rect x=\"15\" width=\"15\" height=\"40\" "
      "fill=\"#0000FF\" fill-opacity=\"0.5\"/><image href=\"/etc/passwd\" width=\"30\" height=\"40\"/></svg>";
  EXPECT_TRUE(isSvgImage(bytesOf(svg)));
  const auto size = readImageSize(bytesOf(svg));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->cx, 30);
  EXPECT_EQ(size->cy, 40);
  const auto drawing = decodeImage(bytesOf(svg));
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->width() * 40, drawing->height() * 30);
  EXPECT_GT(drawing->width(), 30) << "rasterised larger than its nominal size";
  EXPECT_EQ(drawing->pixel(drawing->width() / 4, drawing->height() / 2), 0xFFFF0000u);
  const uint32_t half = drawing->pixel(drawing->width() * 3 / 4, drawing->height() / 2);
  EXPECT_NEAR(int(half >> 24), 128, 2);
  EXPECT_NEAR(int(half & 0xFF), 128, 2) << "premultiplied";

  // A viewBox far beyond any surface is drawn at the raster size, in proportion.
  const std::string vast =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 46296 40689\">"
      "<rect width=\"46296\" height=\"40689\" fill=\"#00FF00\"/></svg>";
  const auto vastSize = readImageSize(bytesOf(vast));
  ASSERT_TRUE(vastSize);
  EXPECT_EQ(vastSize->cx, 1600);
  EXPECT_NEAR(vastSize->cy, 1406, 1);
  const auto vastDrawing = decodeImage(bytesOf(vast));
  ASSERT_NE(vastDrawing, nullptr);
  EXPECT_EQ(vastDrawing->width(), 1600);
  EXPECT_EQ(vastDrawing->pixel(800, 700), 0xFF00FF00u);

  const std::string unsized = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>";
  EXPECT_EQ(readImageSize(bytesOf(unsized)), std::nullopt);
  EXPECT_EQ(decodeImage(bytesOf(unsized)), nullptr);

  uint8_t bgra[2 * 4] = {0, 0, 255, 255, 255, 0, 0, 255};  // red, blue
  uint8_t* encoded = nullptr;
  const size_t length = WebPEncodeLosslessBGRA(bgra, 2, 1, 8, &encoded);
  ASSERT_GT(length, 0u);
  const std::string webp(reinterpret_cast<const char*>(encoded), length);
  WebPFree(encoded);
  const auto picture = decodeImage(bytesOf(webp));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(picture->pixel(1, 0), 0xFF0000FFu);
  EXPECT_EQ(decodeImage(bytesOf(webp.substr(0, webp.size() / 2))), nullptr);
}

// An AVIF picture (lossy: its colours within a few steps) decodes to its
// size and colours; a cut one gives null.
TEST(ImageCodecTest, DecodesAvif) {
  avifImage* image = avifImageCreate(16, 8, 8, AVIF_PIXEL_FORMAT_YUV444);
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.format = AVIF_RGB_FORMAT_BGRA;
  std::vector<uint8_t> pixels(16 * 8 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const bool left = (i / 4) % 16 < 8;
    pixels[i] = left ? 0 : 255;      // blue
    pixels[i + 1] = 0;               // green
    pixels[i + 2] = left ? 255 : 0;  // red
    pixels[i + 3] = 255;
  }
  rgb.pixels = pixels.data();
  rgb.rowBytes = 16 * 4;
  ASSERT_EQ(avifImageRGBToYUV(image, &rgb), AVIF_RESULT_OK);
  avifEncoder* encoder = avifEncoderCreate();
  encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_BEST_QUALITY;
  avifRWData output = AVIF_DATA_EMPTY;
  ASSERT_EQ(avifEncoderWrite(encoder, image, &output), AVIF_RESULT_OK);
  const std::string avif(reinterpret_cast<const char*>(output.data), output.size);
  avifRWDataFree(&output);
  avifEncoderDestroy(encoder);
  avifImageDestroy(image);

  const auto size = readImageSize(bytesOf(avif));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->cx, 16);
  EXPECT_EQ(size->cy, 8);
  const auto picture = decodeImage(bytesOf(avif));
  ASSERT_NE(picture, nullptr);
  auto near = [](uint32_t pixel, uint32_t want) {
    for (int shift : {0, 8, 16, 24})
      if (std::abs(int((pixel >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 8) return false;
    return true;
  };
  EXPECT_TRUE(near(picture->pixel(2, 4), 0xFFFF0000u)) << std::hex << picture->pixel(2, 4);
  EXPECT_TRUE(near(picture->pixel(13, 4), 0xFF0000FFu)) << std::hex << picture->pixel(13, 4);
  EXPECT_EQ(decodeImage(bytesOf(avif.substr(0, avif.size() / 2))), nullptr);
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

TEST(ImageCodecTest, GifFrameRowsBelowTheCanvasAreNeverDecoded) {
  // The frame is ten times taller than the canvas and its data is cut short
  // after the rows that land on the canvas: any read past them would fail.
  struct Case {
    const char* name;
    bool interlaced;
    double keptShare;  // interlaced rows for the canvas end in the last pass
  } cases[] = {{"sequential rows", false, 0.3}, {"interlaced rows", true, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = gifWithFrame(100, 10, 100, 1000, c.interlaced, noisyIndex);
    ASSERT_NE(decodeImage(bytesOf(whole)), nullptr);
    const std::string cut = whole.substr(0, size_t(double(whole.size()) * c.keptShare));
    const auto image = decodeImage(bytesOf(cut));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width(), 100);
    ASSERT_EQ(image->height(), 10);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 100; ++x) {
        const uint32_t grey = uint32_t(noisyIndex(x, y));
        ASSERT_EQ(image->pixel(x, y), 0xFF000000u | grey << 16 | grey << 8 | grey) << x << "," << y;
      }
    }
  }
}

TEST(ImageCodecTest, GifFrameOverThePixelLimitIsRefused) {
  // A 100x100 canvas with a 32768x32768 frame: a few bytes that would cost
  // a billion pixels of decoding.
  std::string gif("GIF89a\x64\x00\x64\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 19);
  gif += std::string(",\x00\x00\x00\x00\x00\x80\x00\x80\x00\x02", 11);
  for (int i = 0; i < 40; ++i) gif += std::string("\xff", 1) + std::string(255, '\0');
  gif += std::string("\x00;", 2);
  EXPECT_EQ(decodeImage(bytesOf(gif)), nullptr);
  // A frame as wide, and within the limit, decodes onto the canvas.
  const auto wide = gifWithFrame(100, 100, 32768, 200, false, [](int, int) { return 7; });
  const auto image = decodeImage(bytesOf(wide));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixel(99, 99), 0xFF070707u);
}

TEST(ImageCodecTest, SizeComesFromTheHeadersAlone) {
  auto picture = Bitmap::create(40, 30);
  picture->fill(0xFF336699);
  const std::string png = *encodePng(*picture);
  const std::string jpeg = solidJpeg(16, 8, 1, 2, 3);
  const std::string gif = gifWithFrame(12, 7, 3, 3, false, noisyIndex);
  const std::string bitmap = bmp(2, -1, 24, "", std::string(8, '\0'));
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<SIZE> size;
    bool decodes;
  } cases[] = {
      {"png", png, SIZE{40, 30}, true},
      {"jpeg", jpeg, SIZE{16, 8}, true},
      {"gif", gif, SIZE{12, 7}, true},
      {"bmp", bitmap, SIZE{2, 1}, true},
      {"png cut after its header", png.substr(0, 60), SIZE{40, 30}, false},
      {"png over the pixel limit", pngClaiming(30000, 30000), std::nullopt, false},
      {"png over the side limit", pngClaiming(100000, 1), std::nullopt, false},
      {"bmp over the limits", bmp(30000, 30000, 24, "", "\0\0\0\0"), std::nullopt, false},
      {"gif cut in its header", gif.substr(0, 8), std::nullopt, false},
      {"unknown", "not an image", std::nullopt, false},
      {"empty", "", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto size = readImageSize(bytesOf(c.bytes));
    ASSERT_EQ(size.has_value(), c.size.has_value());
    const auto image = decodeImage(bytesOf(c.bytes));
    EXPECT_EQ(image != nullptr, c.decodes);
    if (!size) continue;
    EXPECT_EQ(size->cx, c.size->cx);
    EXPECT_EQ(size->cy, c.size->cy);
    if (!image) continue;
    EXPECT_EQ(image->width(), size->cx);
    EXPECT_EQ(image->height(), size->cy);
  }
}

// A grey picture of one shade, interlaced (Adam7): each of the seven
// passes holds its own rows, each row a filter byte and its pixels.
std::string interlacedGreyPng(uint32_t width, uint32_t height, uint8_t shade) {
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  const Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::string raw;
  for (const Pass& pass : passes) {
    const uint32_t columns = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
    const uint32_t rows = height > pass.y ? (height - pass.y + pass.dy - 1) / pass.dy : 0;
    if (columns == 0) continue;
    for (uint32_t r = 0; r < rows; ++r) raw += '\0' + std::string(columns, char(shade));
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(packedSize);
  auto bigEndian = [](uint32_t v) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
    return out;
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return bigEndian(uint32_t(data.size())) + body +
           bigEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  const std::string header = bigEndian(width) + bigEndian(height) + std::string("\x08\x00\x00\x00\x01", 5);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// A picture far larger than its place is decoded at about the place's size,
// never below it, with each pixel the average of the block it stands for.
TEST(ImageCodecTest, DecodesAtTheSizeOfItsPlace) {
  // Two-pixel stripes of black and white: every 2x2 block averages to grey.
  auto stripes = Bitmap::create(4000, 3000);
  for (int y = 0; y < 3000; ++y)
    for (int x = 0; x < 4000; ++x) stripes->row(y)[x] = (x / 2) % 2 ? 0xFFFFFFFF : 0xFF000000;
  const std::string png = *encodePng(*stripes);
  const std::string jpeg = solidJpeg(4000, 3000, 200, 40, 90);
  const std::string interlaced = interlacedGreyPng(4000, 3000, 0x60);
  // The same stripes on the left half of a GIF's canvas (the right half
  // transparent); an interlaced GIF white above its middle, black below.
  const std::string gif =
      gifWithFrame(2000, 1500, 1000, 1500, false, [](int x, int) { return (x / 2) % 2 ? 255 : 0; });
  const std::string interlacedGif =
      gifWithFrame(2000, 1500, 2000, 1500, true, [](int, int y) { return y < 750 ? 255 : 0; });
  std::string rows;
  for (int y = 0; y < 1500; ++y)
    for (int x = 0; x < 2000; ++x) rows += std::string(3, (x / 2) % 2 ? '\xFF' : '\0');
  const std::string bitmap = bmp(2000, 1500, 24, "", rows);
  struct Case {
    const char* name;
    const std::string& bytes;
    SIZE box;
    SIZE decoded;
  } cases[] = {
      {"png to a tenth", png, SIZE{400, 300}, SIZE{400, 300}},
      {"png, box of another shape", png, SIZE{390, 100}, SIZE{400, 300}},
      {"png, box larger than the picture", png, SIZE{8000, 8000}, SIZE{4000, 3000}},
      {"jpeg by its own scaling, at most an eighth", jpeg, SIZE{400, 300}, SIZE{500, 375}},
      {"jpeg to a half", jpeg, SIZE{1800, 1400}, SIZE{2000, 1500}},
      {"interlaced png by its first pass", interlaced, SIZE{400, 300}, SIZE{500, 375}},
      {"interlaced png, its first pass averaged", interlaced, SIZE{120, 90}, SIZE{125, 94}},
      {"interlaced png at a third, by its first five passes", interlaced, SIZE{1333, 1000}, SIZE{2000, 1500}},
      {"interlaced png at a fifth, by its first three passes", interlaced, SIZE{800, 600}, SIZE{1000, 750}},
      {"gif", gif, SIZE{500, 375}, SIZE{500, 375}},
      {"interlaced gif", interlacedGif, SIZE{500, 375}, SIZE{500, 375}},
      {"bmp", bitmap, SIZE{500, 375}, SIZE{500, 375}},
  };
  for (const Case& c : cases) {
    const auto decoded = decodeImageToFit(bytesOf(c.bytes), c.box);
    ASSERT_NE(decoded, nullptr) << c.name;
    EXPECT_EQ(decoded->width(), c.decoded.cx) << c.name;
    EXPECT_EQ(decoded->height(), c.decoded.cy) << c.name;
  }
  const auto small = decodeImageToFit(bytesOf(interlaced), SIZE{400, 300});
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->pixel(250, 200), 0xFF606060u);
  for (const SIZE box : {SIZE{1333, 1000}, SIZE{800, 600}}) {
    const auto fromPasses = decodeImageToFit(bytesOf(interlaced), box);
    ASSERT_NE(fromPasses, nullptr);
    EXPECT_EQ(fromPasses->pixel(fromPasses->width() - 1, fromPasses->height() - 1), 0xFF606060u) << box.cx;
  }
  const auto halfGif = decodeImageToFit(bytesOf(gif), SIZE{500, 375});
  ASSERT_NE(halfGif, nullptr);
  EXPECT_EQ(halfGif->pixel(100, 200), 0xFF7F7F7Fu);
  EXPECT_EQ(halfGif->pixel(400, 200), 0u);
  const auto passesGif = decodeImageToFit(bytesOf(interlacedGif), SIZE{500, 375});
  ASSERT_NE(passesGif, nullptr);
  EXPECT_EQ(passesGif->pixel(10, 186), 0xFFFFFFFFu);
  EXPECT_EQ(passesGif->pixel(10, 187), 0xFF7F7F7Fu);
  EXPECT_EQ(passesGif->pixel(10, 188), 0xFF000000u);
  const auto stripesBmp = decodeImageToFit(bytesOf(bitmap), SIZE{500, 375});
  ASSERT_NE(stripesBmp, nullptr);
  EXPECT_EQ(stripesBmp->pixel(250, 370), 0xFF7F7F7Fu);
  const auto grey = decodeImageToFit(bytesOf(png), SIZE{1000, 750});
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->width(), 1000);
  EXPECT_EQ(grey->pixel(10, 10) & 0xFF, 0x7Fu);
}

}  // namespace
}  // namespace lumeno
