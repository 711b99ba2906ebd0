// Creating and freeing a reader, the callbacks it gives the engine in place
// of the host's, the exports that only pass a setting on to the engine, and
// the item look-ups shared by the other export files.
//
// The engine gets the reader itself as user data; each forwarding function
// swaps the host's user data back in, so the host never sees the reader as
// its own user data.
#include "reader.h"

#include <algorithm>

#include "platform/data_url.h"
#include "platform/export_boundary.h"

namespace ilvane {

bool overDocumentLimit(const EpubReader& reader, const char16_t* path) {
  uint32_t size = 0;
  return reader.fileSize && reader.fileSize(reader.userData, path, &size) && size > kDocumentLimit;
}

namespace {

// Fonts are handed to the glyph library as they are and may be larger than
// any document; everything else the engine reads is a document.  An
// obfuscated font reaches the engine readable.
bool forwardReadFile(void* userData, const char16_t* path, const uint8_t** data, uint32_t* size) {
  auto* reader = static_cast<EpubReader*>(userData);
  if (!reader || !reader->readFile || !path) return false;
  const bool document = !reader->fontFiles.contains(path);
  if (document && overDocumentLimit(*reader, path)) return false;
  if (!reader->readFile(reader->userData, path, data, size)) return false;
  if (document && size && *size > kDocumentLimit) return false;
  if (path && data && size) {
    if (const std::vector<uint8_t>* plain = readableFont(reader->fonts, path, *data, *size)) {
      *data = plain->data();
      *size = uint32_t(plain->size());
    }
  }
  return true;
}

// The picture drawn for a path the engine names: its manifest fallback, or
// null for a file the manifest does not list (a data: URL is the page's own).
const char16_t* shownPicture(const EpubReader& reader, const char16_t* path) {
  if (!path || lumeno::isDataUrl(path)) return path;
  if (!reader.listedFiles.contains(path)) return nullptr;
  auto found = reader.pictureFallbacks.find(path);
  return found == reader.pictureFallbacks.end() ? path : found->second.c_str();
}

bool forwardImageSize(void* userData, const char16_t* path, SIZE* size) {
  auto* reader = static_cast<EpubReader*>(userData);
  if (!reader || !reader->imageSize) return false;
  const char16_t* shown = shownPicture(*reader, path);
  return shown && reader->imageSize(reader->userData, shown, size);
}

bool forwardDrawImage(void* userData, const char16_t* path, HDC dc, const RECT* rect) {
  auto* reader = static_cast<EpubReader*>(userData);
  if (!reader || !reader->drawImage) return false;
  const char16_t* shown = shownPicture(*reader, path);
  return shown && reader->drawImage(reader->userData, shown, dc, rect);
}

void forwardReleaseFile(void* userData, const char16_t* path) {
  auto* reader = static_cast<EpubReader*>(userData);
  if (reader && reader->releaseFile) reader->releaseFile(reader->userData, path);
}

}  // namespace

bool readHostFile(const EpubReader& reader, const std::u16string& path, const uint8_t** data, uint32_t* size) {
  *data = nullptr;
  *size = 0;
  if (overDocumentLimit(reader, path.c_str())) return false;
  if (!reader.readFile || !reader.readFile(reader.userData, path.c_str(), data, size)) return false;
  if (!*data) *size = 0;
  if (*size <= kDocumentLimit) return true;
  *data = nullptr;
  *size = 0;
  return false;
}

bool hostFileSize(const EpubReader& reader, const std::u16string& path, uint32_t* size) {
  if (!reader.fileSize) {
    const uint8_t* data;
    return readHostFile(reader, path, &data, size);
  }
  *size = 0;
  return reader.fileSize(reader.userData, path.c_str(), size);
}

namespace {

EpubSpineItem* itemWithPath(EpubReader& reader, const std::u16string& path) {
  const std::vector<size_t>& same = itemsWithPath(reader, path);
  return same.empty() ? nullptr : &reader.items[same.front()];
}

}  // namespace

const std::vector<size_t>& itemsWithPath(const EpubReader& reader, const std::u16string& path) {
  static const std::vector<size_t> kNone;
  const auto found = reader.itemsByPath.find(path);
  return found == reader.itemsByPath.end() ? kNone : found->second;
}

EpubSpineItem* findItem(EpubReader& reader, const char16_t* href) {
  if (!href) return nullptr;
  if (EpubSpineItem* item = itemWithPath(reader, resolvePackagePath(reader.packageFolder, href))) return item;
  // The links the engine reports are package paths already; the host hands
  // them back here unchanged.
  return itemWithPath(reader, resolvePackagePath(u"", href));
}

EpubSpineItem* findCountedItem(EpubReader& reader, const char16_t* href) {
  EpubSpineItem* item = findItem(reader, href);
  if (item) loadPendingThroughItem(reader, size_t(item - reader.items.data()));
  return item;
}

EpubSpineItem* findCopy(EpubReader& reader, const char16_t* href, int32_t copy) {
  EpubSpineItem* first = findItem(reader, href);
  if (!first || copy < 0) return nullptr;
  const std::vector<size_t>& same = itemsWithPath(reader, first->path);
  return size_t(copy) < same.size() ? &reader.items[same[size_t(copy)]] : nullptr;
}

std::u16string itemPathOf(EpubReader& reader, const char16_t* href) {
  if (const EpubSpineItem* item = findCountedItem(reader, href)) return item->path;
  return resolvePackagePath(reader.packageFolder, href);
}

void recordObjectCount(const EpubReader& reader, EpubSpineItem& item) {
  item.objectCount = EpubRender_getObjectIndex(reader.engine, item.path.c_str(), item.pageCount);
}

void recordItem(EpubReader& reader, size_t index) {
  const EpubSpineItem& item = reader.items[index];
  reader.counts.record(index, ItemCounts{std::max(0, bookPagesOf(item)), std::max(0, objectCountOf(item)),
                                         item.blankBefore + item.blankAfter, item.stale, isPending(item)});
}

bool locatePage(const EpubReader& reader, int32_t page, PageLocation& location) {
  location = PageLocation{};
  // A negative page lies before the first item's pages.
  const size_t index = page < 0 ? 0 : reader.counts.itemOfPage(page);
  if (index >= reader.items.size()) return false;
  const EpubSpineItem& item = reader.items[index];
  const int32_t before = reader.counts.pagesBefore(index);
  location.item = index;
  location.pageInItem = page - before - item.blankBefore;
  location.pagesBefore = before + item.blankBefore;
  location.objectsBefore = int32_t(reader.counts.objectsBefore(index));
  return true;
}

}  // namespace ilvane

using namespace ilvane;

LUMENO_API EpubReader* EpubReader_new(const EpubReaderSettings* settings) {
  if (!settings) return nullptr;
  return lumeno::guarded<EpubReader*>(nullptr, [&] {
    auto reader = std::make_unique<EpubReader>();
    reader->readFile = settings->readFile;
    reader->imageSize = settings->imageSize;
    reader->drawImage = settings->drawImage;
    reader->releaseFile = settings->releaseFile;
    reader->fileSize = settings->fileSize;
    reader->userData = settings->userData;

    EpubRenderSettings engineSettings = *settings;
    engineSettings.readFile = forwardReadFile;
    engineSettings.imageSize = forwardImageSize;
    engineSettings.drawImage = forwardDrawImage;
    engineSettings.releaseFile = forwardReleaseFile;
    engineSettings.userData = reader.get();
    reader->engine = EpubRender_new(&engineSettings);
    return reader.release();
  });
}

LUMENO_API void EpubReader_free(EpubReader** handle) {
  if (!handle || !*handle) return;
  EpubReader* reader = *handle;
  lumeno::guarded([&] {
    {
      std::lock_guard guard(reader->lock);
      reader->metadata.reset();
      reader->spineList.reset();
      reader->navMap.reset();
    }
    EpubRender_free(&reader->engine);
    delete reader;
  });
  *handle = nullptr;
}

LUMENO_API void EpubReader_loadFont(EpubReader* reader, const char16_t* family, const uint8_t* data, uint32_t size) {
  if (!reader) return;
  lumeno::guarded([&] {
    std::lock_guard guard(reader->lock);
    EpubRender_loadFont(reader->engine, family, data, size);
  });
}

LUMENO_API void EpubReader_setDrawOnlyThisColor(EpubReader* reader, COLORREF color, uint8_t enable) {
  if (reader) EpubRender_setDrawOnlyThisColor(reader->engine, color, enable);
}

LUMENO_API void EpubReader_setUseOnlyThisTextAlign(EpubReader* reader, EpubTextAlign alignment, uint8_t enable) {
  if (reader) EpubRender_setUseOnlyThisTextAlign(reader->engine, alignment, enable);
}

LUMENO_API void EpubReader_setUseEpubEmbeddedFont(EpubReader* reader, uint8_t use) {
  if (reader) EpubRender_setUseEpubEmbeddedFont(reader->engine, use);
}

LUMENO_API void EpubReader_setSearchContext(EpubReader* reader, const EpubSearchContext* context) {
  if (reader) EpubRender_setSearchContext(reader->engine, context);
}

LUMENO_API void EpubReader_clearSearchDatas(EpubReader* reader) {
  if (reader) EpubRender_clearSearchDatas(reader->engine);
}
