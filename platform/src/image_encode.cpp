// PNG encoding of a surface: un-premultiplies into RGBA rows and hands them
// to the C encoder (opaque pixels go as they are); files are written through
// a temporary name.
#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "image_codecs_c.h"
#include "platform/image_codec.h"

namespace lumeno {

namespace {

int appendBytes(void* context, const uint8_t* bytes, size_t size) noexcept {
  try {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), size);
    return 1;
  } catch (...) {
    return 0;
  }
}

bool writeThroughTemporary(const std::string& bytes, const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file.write(bytes.data(), std::streamsize(bytes.size())) || !file.flush()) {
      file.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}

}  // namespace

std::optional<std::string> encodePng(const Bitmap& bitmap) {
  std::vector<uint8_t> rgba(size_t(bitmap.width()) * size_t(bitmap.height()) * 4);
  const uint32_t* pixel = bitmap.bits();
  for (size_t i = 0; i < rgba.size() / 4; ++i) {
    const uint32_t a = pixel[i] >> 24;
    const auto straight = [a](uint32_t channel) {
      return uint8_t(a == 0 ? 0 : std::min(255u, (channel * 255 + a / 2) / a));
    };
    rgba[i * 4] = straight((pixel[i] >> 16) & 0xFF);
    rgba[i * 4 + 1] = straight((pixel[i] >> 8) & 0xFF);
    rgba[i * 4 + 2] = straight(pixel[i] & 0xFF);
    rgba[i * 4 + 3] = uint8_t(a);
  }
  std::string png;
  if (!lumeno_png_encode(rgba.data(), bitmap.width(), bitmap.height(), appendBytes, &png)) return std::nullopt;
  return png;
}

bool writePng(const Bitmap& bitmap, const std::filesystem::path& path) {
  const auto png = encodePng(bitmap);
  return png && writeThroughTemporary(*png, path);
}

bool writeOpaquePng(const uint32_t* pixels, size_t stride, int width, int height, const std::filesystem::path& path) {
  std::string png;
  return lumeno_png_encode_opaque(pixels, stride, width, height, appendBytes, &png) && writeThroughTemporary(png, path);
}

}  // namespace lumeno
