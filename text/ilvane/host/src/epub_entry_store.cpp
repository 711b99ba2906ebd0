// EPUB entry store; see epub_entry_store.h.
#include "ilvane_host/epub_entry_store.h"

#include "nembo/nembo.h"
#include "platform/device_context.h"
#include "platform/file_bytes.h"
#include "platform/image_codec.h"
#include "svg_pictures.h"
#include "unzip/checked_reading.h"
#include "unzip/zip_utils.h"

namespace lumeno {

void EpubEntryStore::FreeZipEntry::operator()(ZipEntry* entry) const {
  void* slot = entry;
  ZUH_zipEntryFree(&slot);
}

EpubEntryStore::~EpubEntryStore() = default;

std::optional<std::string> EpubEntryStore::readArchive(const std::filesystem::path& file) {
  // The archive's own headers may add to what its entries inflate to.
  constexpr uintmax_t kLargestArchive = unzip::kTotalLimit + unzip::kTotalLimit / 8;
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > kLargestArchive) return std::nullopt;
  return readFileBytes(file);
}

std::unique_ptr<EpubEntryStore> EpubEntryStore::unzip(std::string bytes, ImageBackdrop backdrop, size_t imageCacheBytes,
                                                      std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  std::unique_ptr<EpubEntryStore> store(new EpubEntryStore(backdrop, imageCacheBytes));
  NemboList* list = nemboList_new();
  if (!list) return fail("out of memory");
  const bool unzipped =
      bytes.size() <= UINT32_MAX && ZUH_memory2UnzipMemory(bytes.data(), uint32_t(bytes.size()), list, 0) == 1;
  // The archive's bytes are not needed once unzipped; dropping them before
  // anything else is built leaves each entry held once.
  bytes = std::string();
  // Each entry is kept as the unzip library made it; the first of a name
  // wins, a repeated one is freed.
  while (auto* item = static_cast<ZipEntry*>(nemboList_removeHead(list))) {
    std::unique_ptr<ZipEntry, FreeZipEntry> held(item);
    store->entries_.try_emplace(item->name, std::move(held));
  }
  nemboList_free(&list, nullptr);
  if (!unzipped) return fail("not a readable ZIP archive");
  return store;
}

std::optional<std::span<const uint8_t>> EpubEntryStore::entry(const char16_t* path) const {
  if (!path) return std::nullopt;
  auto found = entries_.find(std::u16string_view(path));
  if (found == entries_.end()) return std::nullopt;
  return std::span<const uint8_t>(found->second->data, found->second->size);
}

void EpubEntryStore::serve(EpubReaderSettings& settings) {
  settings.readFile = &EpubEntryStore::readFile;
  settings.imageSize = &EpubEntryStore::imageSize;
  settings.drawImage = &EpubEntryStore::drawImage;
  settings.userData = this;
}

bool EpubEntryStore::readFile(void* self, const char16_t* path, const uint8_t** data, uint32_t* size) {
  const auto bytes = static_cast<EpubEntryStore*>(self)->entry(path);
  if (!bytes || !data || !size) return false;
  *data = bytes->data();
  *size = uint32_t(bytes->size());
  return true;
}

std::optional<std::span<const uint8_t>> EpubEntryStore::pictureBytes(const char16_t* path) {
  const auto bytes = entry(path);
  if (!bytes || !isSvgImage(*bytes)) return bytes;
  std::lock_guard guard(svgMutex_);
  auto found = svgs_.find(std::u16string_view(path));
  if (found == svgs_.end()) {
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    found = svgs_.emplace(path, withPicturesInlined(text, path, [this](const std::u16string& linked) {
                                  return entry(linked.c_str());
                                })).first;
  }
  // The map's nodes never move, and a drawing is never replaced.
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
  const auto image = store.images_.image(path, *bytes);
  if (!image) return false;
  if (store.backdrop_ == ImageBackdrop::White) dc->fillRect(*rect, RGB(255, 255, 255));
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  return dc->alphaBlend(*rect, *image, RECT{0, 0, image->width(), image->height()}, blend);
}

}  // namespace lumeno
