// The entries of an EPUB archive served to the package reader: the archive's
// directory is read when the store opens, and each entry is inflated (within
// the unzip library's limits on entry size and total size) only
// when it is first asked for, then kept.  A book's first page therefore waits
// only for the entries it shows, not for the whole archive.  The reader's
// read-file, image-size and draw-image callbacks are answered from the store
// with the store as their user data, so every open book serves only its own
// entries.
//
// An archive may list as many entries as the memory its directory costs
// allows (unzip/directory_budget.h), a ZIP64 directory included.
//
// Entry names are matched exactly, letter case included, as the archive
// spells them; the first entry of a name wins.  An entry that cannot be read
// whole (damaged data, a CRC or size that does not match, over a limit)
// answers as missing.  Images are measured from their headers and decoded
// into an ImageCache under a byte budget.
//
// Shared by the EPUB file host (tools, tests, benchmarks), the shelf's EPUB
// import and the reader's EPUB and KPC engine wrappers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "ilvane/epub_reader.h"
#include "platform/image_cache.h"

struct zip;
struct zip_source;
struct zip_stat;

namespace lumeno {

class EpubEntryStore {
 public:
  // How pictures meet the page: blended over what is already drawn, or laid
  // on white first, so a transparent pixel (a palette's transparent colour
  // included) shows white whatever the page's background.
  enum class ImageBackdrop { Page, White };

  // Why a book file did not open: it cannot be read or is no readable ZIP
  // archive, or it is a sound archive that lists more members than the
  // memory a book's directory may cost holds (unzip/directory_budget.h),
  // which downloading it again cannot change.
  struct OpenError {
    std::string text;
    bool tooLarge = false;
  };
  // The words of a book over the directory budget.
  static constexpr char kTooManyMembers[] =
      "too large: the book lists more files than its archive's directory may hold in memory";

  // Opens the book file `file`, which stays open while the store lives (the
  // entries are read from it on demand).  Null with `error` set when it
  // does not open.
  static std::unique_ptr<EpubEntryStore> open(const std::filesystem::path& file, ImageBackdrop backdrop,
                                              size_t imageCacheBytes, OpenError* error);
  // The same for an archive held in memory (kept by the store).
  static std::unique_ptr<EpubEntryStore> openBytes(std::string bytes, ImageBackdrop backdrop, size_t imageCacheBytes,
                                                   OpenError* error);
  ~EpubEntryStore();
  EpubEntryStore(const EpubEntryStore&) = delete;
  EpubEntryStore& operator=(const EpubEntryStore&) = delete;

  // The bytes of the entry named exactly `path` (followed by one zero byte),
  // valid while the store lives; nullopt when there is none or it cannot be
  // read.  Safe to call from several threads.
  std::optional<std::span<const uint8_t>> entry(const char16_t* path) const;
  // The size entry(path) would have, from the archive's directory without
  // inflating anything; nullopt where entry(path) would answer nullopt
  // before reading (no such entry, one that failed, or one over the limits).
  std::optional<size_t> entrySize(const char16_t* path) const;
  // Whether an entry whose size was asked for (entrySize) is larger than
  // `bytes`, or an entry was refused for the unzip library's limits: what the
  // reader refused of this book was then too large for it, which downloading
  // the book again cannot change.
  bool askedForEntryOver(size_t bytes) const;
  // The bytes the picture `path` is drawn from: the entry's own, the data
  // of a data: URL (written into a page, or a drawing inside a page), or
  // for an SVG drawing the drawing with the pictures it links to written
  // into it; valid while the store lives.  An entry whose reading would
  // pass the image cache's budget (picture_budget.h) is weighed from its
  // first bytes and its size, and answers nothing without being inflated.
  std::optional<std::span<const uint8_t>> pictureBytes(const char16_t* path);
  // The largest picture a data: URL gives: it is held whole, beside the
  // page text that carries it.
  static constexpr size_t kMaxDataPictureBytes = size_t(64) << 20;
  // Puts the callbacks and this store as their user data into `settings`.
  void serve(EpubReaderSettings& settings);
  const ImageCache& imageCache() const { return images_; }

  // The reader's callbacks; `self` is the store.
  static bool readFile(void* self, const char16_t* path, const uint8_t** data, uint32_t* size);
  static bool fileSize(void* self, const char16_t* path, uint32_t* size);
  static bool imageSize(void* self, const char16_t* path, SIZE* size);
  static bool drawImage(void* self, const char16_t* path, HDC dc, const RECT* rect);

 private:
  EpubEntryStore(ImageBackdrop backdrop, size_t imageCacheBytes) : backdrop_(backdrop), images_(imageCacheBytes) {}
  // Opens the archive in `source` (taken over) and lists its entries.
  static std::unique_ptr<EpubEntryStore> openSource(std::unique_ptr<EpubEntryStore> store, struct zip_source* source,
                                                    OpenError* error);
  // The unzip library's limits, noting the size asked for; mutex_ held.
  bool fitsLimits(const struct zip_stat& stat) const;
  // Whether the picture entry `path`, read or not, stays within the image
  // cache's budget; true where entry(path) answers by itself.
  bool pictureEntryFits(const char16_t* path) const;

  struct CloseArchive {
    void operator()(zip* archive) const;
  };

  struct Entry {
    uint64_t index = 0;              // in the archive
    bool read = false;               // tried already (bytes stay null when it failed)
    bool overPictureBudget = false;  // weighed as a picture and refused, unread
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
  };
  std::string heldArchive_;  // an archive opened from memory
  std::unique_ptr<zip, CloseArchive> archive_;
  mutable std::mutex mutex_;  // the archive and the entries' first reads
  mutable std::map<std::u16string, Entry, std::less<>> entries_;
  mutable uint64_t inflated_ = 0;      // bytes inflated so far, against the total limit
  mutable uint64_t largestAsked_ = 0;  // the largest size entrySize was asked for
  mutable bool overLimits_ = false;    // an entry was refused for the unzip limits
  std::mutex madeMutex_;
  // Self-contained drawings by path and data: URL pictures by URL; empty
  // when a data: URL does not decode.
  std::map<std::u16string, std::string, std::less<>> madePictures_;
  ImageBackdrop backdrop_;
  ImageCache images_;
};

}  // namespace lumeno
