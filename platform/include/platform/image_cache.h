// Decoded images of one book, kept under a byte budget.
//
// A book may hold hundreds of full-page pictures, and a hostile one a few
// kilobytes that claim gigabytes of pixels, so decoded images cannot simply
// be kept for the book's life.  The cache keeps the most recently drawn ones
// while their pixels fit the budget and decodes an evicted one again when it
// is drawn again.  Sizes (what layout asks for) come from the image headers
// without decoding and are remembered per name.
//
// Names are the caller's (a package path, say); a name must stand for the
// same bytes for the cache's life.  The bytes stay the caller's and are read
// only during a call.  An image larger than the whole budget is decoded for
// its caller and not kept; one whose reading would take more than the
// budget (picture_budget.h) is neither measured nor decoded.  One cache may
// be used from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/bitmap.h"

namespace lumeno {

class ImageCache {
 public:
  // 128 MiB: about eight full-page pictures of a large screen.
  static constexpr size_t kDefaultBudget = size_t(128) << 20;

  explicit ImageCache(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The pixel size of the image `name` (file bytes `bytes`) from its headers;
  // nullopt when they are not those of a readable image (see readImageSize).
  std::optional<SIZE> size(std::u16string_view name, std::span<const uint8_t> bytes);

  // The decoded image `name`, from the cache or decoded from `bytes`; null
  // when it does not decode (remembered: it is not tried again).  The caller
  // may hold the image after the cache evicted it.  With a `box` the image
  // is decoded to fit it (decodeImageToFit) and kept for that box: a huge
  // picture drawn small costs its drawn size.
  std::shared_ptr<const Bitmap> image(std::u16string_view name, std::span<const uint8_t> bytes, SIZE box = {});

  // Forgets every image, size and failure: the names now stand for other
  // bytes (another book).
  void clear();

  size_t budget() const { return budget_; }
  // Pixel bytes of the images held now; never above the budget.
  size_t heldBytes() const;
  // How many times an image was decoded (first use or after eviction).
  uint64_t decodeCount() const;

 private:
  struct Held {
    std::u16string name;
    std::shared_ptr<const Bitmap> image;
    size_t bytes;
  };

  // Drops the least recently used images until `incoming` more bytes fit.
  void makeRoom(size_t incoming);

  const size_t budget_;
  mutable std::mutex mutex_;
  std::list<Held> recent_;  // most recently used first
  std::map<std::u16string, std::list<Held>::iterator, std::less<>> held_;
  std::map<std::u16string, std::optional<SIZE>, std::less<>> sizes_;
  std::set<std::u16string, std::less<>> undecodable_;
  size_t heldBytes_ = 0;
  uint64_t decodeCount_ = 0;
};

}  // namespace lumeno
