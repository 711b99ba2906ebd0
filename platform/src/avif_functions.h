// The AVIF calls as a table.  libavif and the AV1 codecs it pulls in (two
// dozen libraries) live only in libLumenoAvif.so, loaded when an AVIF
// picture is first read (avif_reader.cpp), so a start loads none of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumeno {

struct AvifPicture;

struct AvifFunctions {
  // The picture's headers read from its bytes (which must outlive it), or
  // null; the decoder's own limits refuse a picture larger than any surface
  // before it allocates its planes.
  AvifPicture* (*open)(const uint8_t* bytes, size_t byteCount);
  void (*size)(AvifPicture* picture, uint32_t* width, uint32_t* height);
  // The first frame as straight-alpha BGRA into pixels of the picture's size.
  bool (*decode)(AvifPicture* picture, uint32_t* pixels, int stride);
  void (*close)(AvifPicture* picture);
};

inline constexpr char16_t kAvifLibrary[] = u"libLumenoAvif.so";
// The library's one entry point: `const AvifFunctions* (*)()`.
inline constexpr char kAvifEntry[] = "LumenoAvif_functions";

}  // namespace lumeno
