// The image cache: least-recently-used eviction under a byte budget; see
// image_cache.h.
#include "platform/image_cache.h"

#include <string>

#include "platform/image_codec.h"
#include "platform/picture_budget.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// Keeps decoded images in memory within a byte budget, dropping the least recently used first. A
// map from held name leads into a list ordered by use, newest in front; a miss decodes the bytes,
// makes room, then enters the image in both. Sizes and names that failed are kept apart, so
// eviction does not forget them. The mutex guards all of this, and makeRoom takes no lock because
// image() already holds it.
size_t pixelBytes(const Bitmap& image) { return size_t(image.width()) * size_t(image.height()) * sizeof(uint32_t); }

// The name the decoded image is held under: the image's own name, and the
// box it was fitted to after a character no path holds.
std::u16string heldName(std::u16string_view name, SIZE box) {
  std::u16string held(name);
  // A name asked for with a 100x50 box is held as the name, a NUL and "100x50", so each box has
  // its own entry.
  if (box.cx > 0 && box.cy > 0) held += u'\0' + utf8ToUtf16(std::to_string(box.cx) + "x" + std::to_string(box.cy));
  return held;
}

}  // namespace

std::optional<SIZE> ImageCache::size(std::u16string_view name, std::span<const uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  if (auto known = sizes_.find(name); known != sizes_.end()) return known->second;
  const std::optional<SIZE> size =
      fitsPictureBudget(bytes, bytes.size(), budget_) ? readImageSize(bytes) : std::nullopt;
  // A failure is stored as nullopt too, so the same name is not read again before clear().
  sizes_.emplace(std::u16string(name), size);
  return size;
}

std::shared_ptr<const Bitmap> ImageCache::image(std::u16string_view name, std::span<const uint8_t> bytes, SIZE box) {
  std::lock_guard lock(mutex_);
  const std::u16string key = heldName(name, box);
  if (auto found = held_.find(key); found != held_.end()) {
    // Splicing relinks the node without moving it, so the iterators stored in held_ stay valid.
    recent_.splice(recent_.begin(), recent_, found->second);
    return found->second->image;
  }
  // Failures go by the bare name: one failed decode, or bytes over the budget, rules out every
  // box.
  if (undecodable_.contains(name)) return nullptr;
  const bool fitted = box.cx > 0 && box.cy > 0;
  std::shared_ptr<const Bitmap> image;
  if (fitsPictureBudget(bytes, bytes.size(), budget_)) {
    image = fitted ? decodeImageToFit(bytes, box) : decodeImage(bytes);
    ++decodeCount_;
  }
  if (!image) {
    undecodable_.emplace(name);
    return nullptr;
  }
  const size_t bytesOfImage = pixelBytes(*image);
  // Larger than the whole budget: handed out unheld, rather than emptying the cache for it.
  if (bytesOfImage > budget_) return image;
  makeRoom(bytesOfImage);
  recent_.push_front(Held{key, image, bytesOfImage});
  held_.emplace(key, recent_.begin());
  heldBytes_ += bytesOfImage;
  return image;
}

void ImageCache::makeRoom(size_t incoming) {
  while (!recent_.empty() && heldBytes_ + incoming > budget_) {
    const Held& oldest = recent_.back();
    heldBytes_ -= oldest.bytes;
    // The map entry goes first, since the name it is looked up by lives in the list node.
    held_.erase(oldest.name);
    recent_.pop_back();
  }
}

void ImageCache::clear() {
  std::lock_guard lock(mutex_);
  held_.clear();
  recent_.clear();
  sizes_.clear();
  undecodable_.clear();
  heldBytes_ = 0;
}

size_t ImageCache::heldBytes() const {
  std::lock_guard lock(mutex_);
  return heldBytes_;
}

uint64_t ImageCache::decodeCount() const {
  std::lock_guard lock(mutex_);
  return decodeCount_;
}

}  // namespace lumeno
