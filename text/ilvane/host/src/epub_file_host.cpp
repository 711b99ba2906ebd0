// EPUB file host; see epub_file_host.h.
#include "ilvane_host/epub_file_host.h"

#include <fstream>

#include "nembo/nembo.h"
#include "unzip/zip_utils.h"

namespace lumeno {

void EpubFileHost::FreeZipEntry::operator()(ZipEntry* entry) const {
  void* slot = entry;
  ZUH_zipEntryFree(&slot);
}

std::unique_ptr<EpubFileHost> EpubFileHost::open(const std::filesystem::path& file, const Options& options,
                                                 std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return nullptr;
  }
  // Read straight into one string of the file's size: a book may be large.
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  in.seekg(0, std::ios::beg);
  std::string bytes(length > 0 ? size_t(length) : 0, '\0');
  if (!in.read(bytes.data(), std::streamsize(bytes.size()))) {
    if (error) *error = "cannot read " + file.string();
    return nullptr;
  }
  return openBytes(std::move(bytes), options, error);
}

std::unique_ptr<EpubFileHost> EpubFileHost::openBytes(std::string bytes, const Options& options, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  std::unique_ptr<EpubFileHost> host(new EpubFileHost(options));

  NemboList* list = nemboList_new();
  if (!list) return fail("out of memory");
  bool unzipped =
      bytes.size() <= UINT32_MAX && ZUH_memory2UnzipMemory(bytes.data(), uint32_t(bytes.size()), list, 0) == 1;
  // The archive's bytes are not needed once unzipped; dropping them before
  // anything else is built leaves each entry held once.
  bytes = std::string();
  // Each entry is kept as the unzip library made it; the first of a name
  // wins, a repeated one is freed.
  while (auto* item = static_cast<ZipEntry*>(nemboList_removeHead(list))) {
    std::unique_ptr<ZipEntry, FreeZipEntry> held(item);
    host->entries_.try_emplace(item->name, std::move(held));
  }
  nemboList_free(&list, nullptr);
  if (!unzipped) return fail("not a readable ZIP archive");

  const auto container = host->entry(u"META-INF/container.xml");
  if (!container) return fail("no META-INF/container.xml");

  EpubReaderSettings settings{};
  settings.readFile = &EpubFileHost::readFile;
  settings.imageSize = &EpubFileHost::imageSize;
  settings.drawImage = &EpubFileHost::drawImage;
  settings.userData = host.get();
  settings.deviceContext = &host->measuringContext_;
  settings.fontFamily = host->options_.fontFamily.c_str();
  settings.fontSize = host->options_.fontSize.c_str();
  settings.lineHeight = host->options_.lineHeight.c_str();
  settings.pageWidth = options.pageWidth;
  settings.pageHeight = options.pageHeight;
  settings.useEmbeddedFonts = 1;
  host->reader_ = EpubReader_new(&settings);
  if (!host->reader_) return fail("the reader could not be made");
  if (!EpubReader_readContainer(host->reader_, container->data(), uint32_t(container->size())))
    return fail("the container or package document cannot be read");
  return host;
}

EpubFileHost::~EpubFileHost() { EpubReader_free(&reader_); }

bool EpubFileHost::loadAll() { return EpubReader_loadAll(reader_, nullptr, nullptr); }

int32_t EpubFileHost::pageCount() const { return EpubReader_getPageCount(reader_); }

std::unique_ptr<Bitmap> EpubFileHost::drawPage(int32_t page) {
  auto surface = Bitmap::create(options_.pageWidth, options_.pageHeight);
  if (!surface) return nullptr;
  DeviceContext dc;
  dc.selectBitmap(surface.get());
  RECT area{0, 0, options_.pageWidth, options_.pageHeight};
  dc.fillRect(area, RGB(255, 255, 255));
  EpubReader_draw(reader_, page, &dc, &area, nullptr, nullptr);
  dc.selectBitmap(nullptr);
  return surface;
}

std::optional<std::span<const uint8_t>> EpubFileHost::entry(const char16_t* path) const {
  if (!path) return std::nullopt;
  auto found = entries_.find(path);
  if (found == entries_.end()) return std::nullopt;
  return std::span<const uint8_t>(found->second->data, found->second->size);
}

bool EpubFileHost::readFile(void* self, const char16_t* path, const uint8_t** data, uint32_t* size) {
  const auto bytes = static_cast<EpubFileHost*>(self)->entry(path);
  if (!bytes || !data || !size) return false;
  *data = bytes->data();
  *size = uint32_t(bytes->size());
  return true;
}

bool EpubFileHost::imageSize(void* self, const char16_t* path, SIZE* size) {
  auto& host = *static_cast<EpubFileHost*>(self);
  const auto bytes = host.entry(path);
  if (!bytes || !size) return false;
  const auto imageSize = host.images_.size(path, *bytes);
  if (!imageSize) return false;
  *size = *imageSize;
  return true;
}

bool EpubFileHost::drawImage(void* self, const char16_t* path, HDC dc, const RECT* rect) {
  auto& host = *static_cast<EpubFileHost*>(self);
  const auto bytes = host.entry(path);
  if (!bytes || !dc || !rect) return false;
  const auto image = host.images_.image(path, *bytes);
  if (!image) return false;
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  return dc->alphaBlend(*rect, *image, RECT{0, 0, image->width(), image->height()}, blend);
}

}  // namespace lumeno
