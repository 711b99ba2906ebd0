// The entries of an EPUB archive held in memory and served to the package
// reader: the archive is unzipped once with the system's unzip library
// (within its limits on entry size, total size and entry count), each entry is
// held once, and the reader's read-file, image-size and draw-image callbacks
// are answered from it with the store as their user data, so every open book
// serves only its own entries.
//
// Entry names are matched exactly, letter case included, as the archive
// spells them.  Images are measured from their headers and decoded into an
// ImageCache under a byte budget.
//
// Shared by the EPUB file host (tools, tests, benchmarks) and the reader's
// EPUB and KPC engine wrappers.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "ilvane/epub_reader.h"
#include "platform/image_cache.h"

struct ZipEntry;

namespace lumeno {

class EpubEntryStore {
 public:
  // How pictures meet the page: blended over what is already drawn, or laid
  // on white first, so a transparent pixel (a palette's transparent colour
  // included) shows white whatever the page's background.
  enum class ImageBackdrop { Page, White };

  // The bytes of a book file to unzip; nothing when it cannot be read or is
  // larger than any archive the unzip library would inflate, so a huge file
  // is refused before it is read into memory.
  static std::optional<std::string> readArchive(const std::filesystem::path& file);
  // Unzips `bytes` (dropped once unzipped); null with `error` set when the
  // bytes are not a readable ZIP archive.
  static std::unique_ptr<EpubEntryStore> unzip(std::string bytes, ImageBackdrop backdrop, size_t imageCacheBytes,
                                               std::string* error);
  ~EpubEntryStore();
  EpubEntryStore(const EpubEntryStore&) = delete;
  EpubEntryStore& operator=(const EpubEntryStore&) = delete;

  // The bytes of the entry named exactly `path`; nullopt when there is none.
  std::optional<std::span<const uint8_t>> entry(const char16_t* path) const;
  // Puts the three callbacks and this store as their user data into `settings`.
  void serve(EpubReaderSettings& settings);
  const ImageCache& imageCache() const { return images_; }

  // The reader's callbacks; `self` is the store.
  static bool readFile(void* self, const char16_t* path, const uint8_t** data, uint32_t* size);
  static bool imageSize(void* self, const char16_t* path, SIZE* size);
  static bool drawImage(void* self, const char16_t* path, HDC dc, const RECT* rect);

 private:
  EpubEntryStore(ImageBackdrop backdrop, size_t imageCacheBytes) : backdrop_(backdrop), images_(imageCacheBytes) {}

  struct FreeZipEntry {
    void operator()(ZipEntry* entry) const;
  };
  // The bytes pictures are drawn from: the entry's own, or for an SVG
  // drawing the drawing with the pictures it links to written into it.
  std::optional<std::span<const uint8_t>> pictureBytes(const char16_t* path);

  std::map<std::u16string, std::unique_ptr<ZipEntry, FreeZipEntry>, std::less<>> entries_;
  std::mutex svgMutex_;
  std::map<std::u16string, std::string, std::less<>> svgs_;  // self-contained drawings by path
  ImageBackdrop backdrop_;
  ImageCache images_;
};

}  // namespace lumeno
