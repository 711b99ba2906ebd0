// EPUB entry store; see epub_entry_store.h.
#include "ilvane_host/epub_entry_store.h"

#include <zip.h>

#include <algorithm>
#include <vector>

#include "platform/data_url.h"
#include "platform/device_context.h"
#include "platform/image_codec.h"
#include "platform/picture_budget.h"
#include "svg_pictures.h"
#include "unzip/checked_reading.h"
#include "unzip/directory_budget.h"

namespace lumeno {

// Serves the entries of a ZIP book by name. Both ways of opening make a libzip source and hand it
// to openSource, which lists the names without inflating anything; entry later inflates one entry
// into a buffer the store keeps. Pictures take a longer path through pictureBytes, which weighs an
// entry, reads it and, for an SVG drawing, keeps a self-contained copy. mutex_ guards the archive,
// the entry table and the limit counters, and madeMutex_ the made pictures. madeMutex_ may be held
// while mutex_ is taken, so the two must not be taken in the opposite order.
void EpubEntryStore::CloseArchive::operator()(zip* archive) const { zip_discard(archive); }

EpubEntryStore::~EpubEntryStore() = default;

std::unique_ptr<EpubEntryStore> EpubEntryStore::open(const std::filesystem::path& file, ImageBackdrop backdrop,
                                                     size_t imageCacheBytes, OpenError* error) {
  std::unique_ptr<EpubEntryStore> store(new EpubEntryStore(backdrop, imageCacheBytes));
  // Given an error code, is_regular_file answers false for a missing path instead of throwing, so
  // that case ends in the error below too.
  std::error_code status;
  // Only a regular file: opening a pipe or a device could block for ever.
  if (!std::filesystem::is_regular_file(file, status)) {
    if (error) *error = {"cannot read " + file.string()};
    return nullptr;
  }
  zip_error_t failure;
  zip_error_init(&failure);
  zip_source_t* source = zip_source_file_create(file.c_str(), 0, -1, &failure);  // -1: to the end
  zip_error_fini(&failure);
  // A null source is passed on as it is: openSource turns it into the same error as a damaged
  // archive.
  return openSource(std::move(store), source, error);
}

std::unique_ptr<EpubEntryStore> EpubEntryStore::openBytes(std::string bytes, ImageBackdrop backdrop,
                                                          size_t imageCacheBytes, OpenError* error) {
  std::unique_ptr<EpubEntryStore> store(new EpubEntryStore(backdrop, imageCacheBytes));
  store->heldArchive_ = std::move(bytes);
  zip_error_t failure;
  zip_error_init(&failure);
  // The 0 leaves the buffer's ownership with heldArchive_. That member is declared before archive_
  // and so destroyed after it, which keeps the bytes alive until the archive is discarded.
  zip_source_t* source = zip_source_buffer_create(store->heldArchive_.data(), store->heldArchive_.size(), 0, &failure);
  zip_error_fini(&failure);
  return openSource(std::move(store), source, error);
}

std::unique_ptr<EpubEntryStore> EpubEntryStore::openSource(std::unique_ptr<EpubEntryStore> store, zip_source_t* source,
                                                           OpenError* error) {
  auto fail = [error](OpenError why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  const OpenError unreadable{"not a readable ZIP archive"};
  if (!source) return fail(unreadable);
  // The directory is weighed before libzip reads it: a ZIP64 archive may
  // declare members enough to exhaust memory.
  const unzip::DirectoryVerdict verdict = unzip::weighDirectory(source);
  if (verdict != unzip::DirectoryVerdict::Fits) {
    // No archive has taken the source over yet, so it is freed here by hand. Once the open below
    // succeeds, the archive owns it, and later failures release both by dropping the store.
    zip_source_free(source);
    return fail(verdict == unzip::DirectoryVerdict::TooLarge ? OpenError{kTooManyMembers, true} : unreadable);
  }
  zip_error_t failure;
  zip_error_init(&failure);
  // ZIP_CHECKCONS makes libzip compare the directory with the entries' own headers and refuse an
  // archive where they disagree.
  store->archive_.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &failure));
  zip_error_fini(&failure);
  if (!store->archive_) {
    zip_source_free(source);  // not taken over by a failed open
    return fail(unreadable);
  }
  const zip_int64_t count = zip_get_num_entries(store->archive_.get(), 0);
  if (count < 0) return fail(unreadable);
  for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
    zip_stat_t stat;
    // The raw flag returns the name's bytes unconverted, leaving their decoding to
    // unzip::entryName. One member without a readable name refuses the whole book.
    if (zip_stat_index(store->archive_.get(), index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
      return fail(unreadable);
    // Folders and encrypted members are never listed, so asking for one answers as a missing entry
    // does.
    if (unzip::isFolderEntry(stat) || unzip::isEncryptedEntry(stat)) continue;
    // The first entry of a name wins.
    auto [entry, added] = store->entries_.try_emplace(unzip::entryName(stat.name));
    if (added) entry->second.index = index;
  }
  return store;
}

std::optional<std::span<const uint8_t>> EpubEntryStore::entry(const char16_t* path) const {
  if (!path) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto found = entries_.find(std::u16string_view(path));
  if (found == entries_.end()) return std::nullopt;
  Entry& held = found->second;
  if (!held.read) {
    // Set before the attempt, so a failed read leaves read true and bytes null, and later calls
    // answer nullopt without inflating again.
    held.read = true;
    zip_stat_t stat;
    if (zip_stat_index(archive_.get(), held.index, 0, &stat) == 0 && fitsLimits(stat)) {
      // Straight into the entry's own buffer, not zero-filled first.
      auto bytes = std::make_unique_for_overwrite<uint8_t[]>(stat.size + 1);
      // The data goes into a local buffer that the entry takes over only after the checked read
      // succeeds, so a half-read entry is never visible.
      if (unzip::readCheckedEntryInto(archive_.get(), held.index, stat, inflated_, bytes.get())) {
        bytes[stat.size] = 0;
        held.bytes = std::move(bytes);
        held.size = stat.size;
      }
    }
  }
  if (!held.bytes) return std::nullopt;
  return std::span<const uint8_t>(held.bytes.get(), held.size);
}

std::optional<size_t> EpubEntryStore::entrySize(const char16_t* path) const {
  if (!path) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto found = entries_.find(std::u16string_view(path));
  if (found == entries_.end()) return std::nullopt;
  const Entry& held = found->second;
  std::optional<size_t> size;
  // After a read, the outcome decides: a damaged entry that had a size from the directory has none
  // from then on.
  if (held.read) {
    if (held.bytes) size = held.size;
  } else {
    zip_stat_t stat;
    if (zip_stat_index(archive_.get(), held.index, 0, &stat) != 0) return std::nullopt;
    if (fitsLimits(stat)) size = size_t(stat.size);
  }
  // The reader asks sizes of the documents it lays out, not of pictures or
  // fonts: only theirs count as too large for it.
  if (size) largestAsked_ = std::max<uint64_t>(largestAsked_, *size);
  return size;
}

bool EpubEntryStore::fitsLimits(const struct zip_stat& stat) const {
  const bool fits = unzip::fitsLimits(stat, inflated_);
  // The flag only ever goes from false to true, so a refusal is remembered even when later entries
  // fit. Being mutable, it can be set from the const lookups.
  overLimits_ = overLimits_ || !fits;
  return fits;
}

bool EpubEntryStore::askedForEntryOver(size_t bytes) const {
  std::lock_guard lock(mutex_);
  // With sizes 12 and 50 asked for, a limit of 49 gives true and a limit of 50 gives false, unless
  // an entry was refused, which gives true for whatever limit.
  return overLimits_ || largestAsked_ > bytes;
}

void EpubEntryStore::serve(EpubReaderSettings& settings) {
  settings.readFile = &EpubEntryStore::readFile;
  settings.fileSize = &EpubEntryStore::fileSize;
  settings.imageSize = &EpubEntryStore::imageSize;
  settings.drawImage = &EpubEntryStore::drawImage;
  // A plain pointer to this store: it must outlive whatever calls back through these settings.
  settings.userData = this;
}

bool EpubEntryStore::readFile(void* self, const char16_t* path, const uint8_t** data, uint32_t* size) {
  const auto bytes = static_cast<EpubEntryStore*>(self)->entry(path);
  if (!bytes || !data || !size) return false;
  *data = bytes->data();
  *size = uint32_t(bytes->size());
  return true;
}

bool EpubEntryStore::fileSize(void* self, const char16_t* path, uint32_t* size) {
  const auto bytes = static_cast<EpubEntryStore*>(self)->entrySize(path);
  if (!bytes || !size) return false;
  *size = uint32_t(*bytes);
  return true;
}

bool EpubEntryStore::pictureEntryFits(const char16_t* path) const {
  // The lock ends with this method, before pictureBytes calls entry, which locks the same
  // non-recursive mutex.
  std::lock_guard lock(mutex_);
  auto found = entries_.find(std::u16string_view(path));
  // The budget is weighed only to avoid inflating; an entry already tried costs nothing more, and
  // a missing one is left for entry to refuse.
  if (found == entries_.end() || found->second.read) return true;
  Entry& held = found->second;
  if (held.overPictureBudget) return false;
  zip_stat_t stat;
  if (zip_stat_index(archive_.get(), held.index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return true;
  // The format shows in the first bytes: only they are inflated.
  std::vector<uint8_t> head(size_t(std::min<zip_uint64_t>(stat.size, kPictureHeadBytes)));
  zip_file_t* file = zip_fopen_index(archive_.get(), held.index, 0);
  if (!file) return true;
  const zip_int64_t got = zip_fread(file, head.data(), head.size());
  zip_fclose(file);
  if (got < 0) return true;
  // A short read is allowed: only the bytes that arrived are judged, together with the full size
  // from the directory.
  head.resize(size_t(got));
  // A refusal is kept and answered at once next time. Entries that fit are not marked, since the
  // read that normally follows sets read and skips the weighing.
  held.overPictureBudget = !fitsPictureBudget(head, size_t(stat.size), images_.budget());
  return !held.overPictureBudget;
}

std::optional<std::span<const uint8_t>> EpubEntryStore::pictureBytes(const char16_t* path) {
  if (!path) return std::nullopt;
  const bool data = isDataUrl(path);
  if (!data && !pictureEntryFits(path)) return std::nullopt;
  const auto bytes = data ? std::nullopt : entry(path);
  // Ordinary pictures return here, straight from the entry's buffer; only SVG drawings and data:
  // URLs need bytes made for them and reach the map.
  if (!data && (!bytes || !isSvgImage(*bytes))) return bytes;
  // Held while the picture is made, so two threads asking for the same one cannot both build it.
  // Linked pictures are fetched through entry, which takes mutex_ inside this lock.
  std::lock_guard guard(madeMutex_);
  auto found = madePictures_.find(std::u16string_view(path));
  if (found == madePictures_.end()) {
    auto inlined = [this](std::string_view svg, std::u16string_view svgPath) {
      auto made = withPicturesInlined(
          svg, svgPath, [this](const std::u16string& linked) { return entry(linked.c_str()); },
          longestDrawingWithin(images_.budget()));
      // A drawing that would grow past the limit becomes an empty string, the same mark as a data:
      // URL that does not decode.
      return made ? std::move(*made) : std::string();
    };
    std::string made;
    if (!data) {
      made = inlined(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path);
    } else if (auto url = decodeDataUrl(path, kMaxDataPictureBytes)) {
      const auto* urlBytes = reinterpret_cast<const uint8_t*>(url->bytes.data());
      // A drawing inside a data: URL has no folder of its own, so the empty path makes its links
      // count from the package root.
      made = isSvgImage(std::span(urlBytes, url->bytes.size())) ? inlined(url->bytes, u"") : std::move(url->bytes);
    }
    // Failures are stored as well, so a picture that cannot be made is tried once and not at each
    // drawing.
    found = madePictures_.emplace(path, std::move(made)).first;
  }
  // The map's nodes never move, and a picture is never replaced.
  if (found->second.empty()) return std::nullopt;
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(found->second.data()), found->second.size());
}

bool EpubEntryStore::imageSize(void* self, const char16_t* path, SIZE* size) {
  auto& store = *static_cast<EpubEntryStore*>(self);
  const auto bytes = store.pictureBytes(path);
  if (!bytes || !size) return false;
  const auto imageSize = store.images_.size(path, *bytes);
  if (!imageSize) return false;
  *size = *imageSize;
  return true;
}

bool EpubEntryStore::drawImage(void* self, const char16_t* path, HDC dc, const RECT* rect) {
  auto& store = *static_cast<EpubEntryStore*>(self);
  const auto bytes = store.pictureBytes(path);
  if (!bytes || !dc || !rect) return false;
  // Decoded at the size it is drawn: a huge picture costs its place on the page.
  const auto image = store.images_.image(path, *bytes, SIZE{rect->right - rect->left, rect->bottom - rect->top});
  if (!image) return false;
  // Filled only once the picture is decoded, so a picture that fails leaves the page beneath it
  // untouched.
  if (store.backdrop_ == ImageBackdrop::White) dc->fillRect(*rect, RGB(255, 255, 255));
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  // The whole decoded image is the source, whatever size the cache returned, and it is fitted to
  // the rectangle on the page.
  return dc->alphaBlend(*rect, *image, RECT{0, 0, image->width(), image->height()}, blend);
}

}  // namespace lumeno
