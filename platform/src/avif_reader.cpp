// AVIF pictures (libLumenoAvif.so, over libavif) behind decodeImage: the
// first frame, as straight alpha BGRA.  The pictures are told by their file
// type box here, so reading other pictures never loads the AVIF library;
// without that library no AVIF picture is read.
#include <cstring>
#include <memory>

#include "avif_functions.h"
#include "image_readers.h"
#include "platform/loaded_library.h"

namespace lumeno {
namespace {

const AvifFunctions* avifFunctions() {
  static const AvifFunctions* const loaded = loadProgramLibraryTable<AvifFunctions>(kAvifLibrary, kAvifEntry);
  return loaded;
}

struct PictureCloser {
  void operator()(AvifPicture* picture) const { avifFunctions()->close(picture); }
};
using Picture = std::unique_ptr<AvifPicture, PictureCloser>;

// The picture with its headers read, or null; also when it is larger than
// any surface.
Picture openAvif(std::span<const uint8_t> bytes, SIZE& size) {
  if (!avifFunctions()) return nullptr;
  Picture picture(avifFunctions()->open(bytes.data(), bytes.size()));
  if (!picture) return nullptr;
  uint32_t width = 0, height = 0;
  avifFunctions()->size(picture.get(), &width, &height);
  if (!Bitmap::fits(int64_t(width), int64_t(height))) return nullptr;
  size = SIZE{int32_t(width), int32_t(height)};
  return picture;
}

}  // namespace

// An ISO file type box naming "avif" or "avis" as its major or one of its
// compatible brands, as libavif itself tells its files.
bool looksLikeAvif(std::span<const uint8_t> bytes) {
  if (bytes.size() < 16 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0) return false;
  size_t boxSize = (size_t(bytes[0]) << 24) | (size_t(bytes[1]) << 16) | (size_t(bytes[2]) << 8) | size_t(bytes[3]);
  const size_t brands = 8;
  if (boxSize == 1) return false;  // a 64-bit box size: no picture file starts so
  if (boxSize == 0 || boxSize > bytes.size()) boxSize = bytes.size();
  const auto isAvifBrand = [&](size_t at) {
    return std::memcmp(bytes.data() + at, "avif", 4) == 0 || std::memcmp(bytes.data() + at, "avis", 4) == 0;
  };
  if (isAvifBrand(brands)) return true;
  for (size_t at = brands + 8; at + 4 <= boxSize; at += 4)
    if (isAvifBrand(at)) return true;
  return false;
}

std::optional<SIZE> readAvifSize(std::span<const uint8_t> bytes) {
  SIZE size{};
  if (!openAvif(bytes, size)) return std::nullopt;
  return size;
}

std::unique_ptr<Bitmap> readAvif(std::span<const uint8_t> bytes) {
  SIZE size{};
  Picture picture = openAvif(bytes, size);
  if (!picture) return nullptr;
  auto bitmap = Bitmap::create(size.cx, size.cy);
  if (!bitmap || !avifFunctions()->decode(picture.get(), bitmap->bits(), bitmap->stride())) return nullptr;
  return bitmap;
}

}  // namespace lumeno
