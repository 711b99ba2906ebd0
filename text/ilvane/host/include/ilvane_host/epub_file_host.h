// An EPUB file opened the way a host of the package reader opens it: the
// archive is unzipped into memory with the system's unzip library, every
// entry is served through the read-file callback, images are measured and
// drawn by decoding them, and the container is handed to the reader.
//
// Used by the development tools, the integration tests and the benchmarks;
// the reader program's own EPUB player follows the same steps.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ilvane/epub_reader.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"

namespace lumeno {

class EpubFileHost {
 public:
  struct Options {
    int32_t pageWidth = 600;
    int32_t pageHeight = 800;
    std::u16string fontFamily = u"Nanum Myeongjo";
    std::u16string fontSize = u"17px";
    std::u16string lineHeight = u"1.6";
  };

  // Unzips the book and reads its container and package; null (with
  // `error` set) when the file is not a readable EPUB.
  static std::unique_ptr<EpubFileHost> open(const std::filesystem::path& file, const Options& options,
                                            std::string* error);
  static std::unique_ptr<EpubFileHost> openBytes(std::string bytes, const Options& options, std::string* error);
  ~EpubFileHost();
  EpubFileHost(const EpubFileHost&) = delete;
  EpubFileHost& operator=(const EpubFileHost&) = delete;

  // Lays every spine item out; false when a load failed or was cancelled.
  bool loadAll();
  EpubReader* reader() const { return reader_; }
  int32_t pageCount() const;
  // Draws one book page on a white surface of the page size.
  std::unique_ptr<Bitmap> drawPage(int32_t page);

 private:
  EpubFileHost() = default;
  static bool readFile(void* self, const char16_t* path, const uint8_t** data, uint32_t* size);
  static bool imageSize(void* self, const char16_t* path, SIZE* size);
  static bool drawImage(void* self, const char16_t* path, HDC dc, const RECT* rect);
  const std::string* entry(const char16_t* path) const;
  // The decoded image of a package entry, decoded once and kept; null when
  // the entry is missing or not an image.
  const Bitmap* image(const char16_t* path);

  std::map<std::u16string, std::string> entries_;
  std::map<std::u16string, std::unique_ptr<Bitmap>> images_;
  Options options_;
  DeviceContext measuringContext_;
  EpubReader* reader_ = nullptr;
};

}  // namespace lumeno
