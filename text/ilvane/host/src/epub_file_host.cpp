// EPUB file host; see epub_file_host.h.
#include "ilvane_host/epub_file_host.h"

#include <fstream>
#include <sstream>

#include "nembo/nembo.h"
#include "platform/image_codec.h"
#include "platform/text.h"
#include "unzip/zip_utils.h"

namespace lumeno {
namespace {

std::span<const uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::unique_ptr<EpubFileHost> EpubFileHost::open(const std::filesystem::path& file, const Options& options,
                                                 std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return nullptr;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return openBytes(bytes.str(), options, error);
}

std::unique_ptr<EpubFileHost> EpubFileHost::openBytes(std::string bytes, const Options& options, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  std::unique_ptr<EpubFileHost> host(new EpubFileHost());
  host->options_ = options;

  NemboList* list = nemboList_new();
  if (!list) return fail("out of memory");
  bool unzipped =
      bytes.size() <= UINT32_MAX && ZUH_memory2UnzipMemory(bytes.data(), uint32_t(bytes.size()), list, 0) == 1;
  for (NemboListPosition p = nemboList_headPosition(list); p != nullptr;) {
    auto* item = static_cast<ZipEntry*>(nemboList_next(list, &p));
    host->entries_.emplace(item->name, std::string(reinterpret_cast<char*>(item->data), item->size));
  }
  nemboList_free(&list, ZUH_zipEntryFree);
  if (!unzipped) return fail("not a readable ZIP archive");

  const std::string* container = host->entry(u"META-INF/container.xml");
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
  if (!EpubReader_readContainer(host->reader_, reinterpret_cast<const uint8_t*>(container->data()),
                                uint32_t(container->size())))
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

const std::string* EpubFileHost::entry(const char16_t* path) const {
  if (!path) return nullptr;
  auto found = entries_.find(path);
  return found == entries_.end() ? nullptr : &found->second;
}

bool EpubFileHost::readFile(void* self, const char16_t* path, const uint8_t** data, uint32_t* size) {
  const std::string* bytes = static_cast<EpubFileHost*>(self)->entry(path);
  if (!bytes || !data || !size) return false;
  *data = reinterpret_cast<const uint8_t*>(bytes->data());
  *size = uint32_t(bytes->size());
  return true;
}

const Bitmap* EpubFileHost::image(const char16_t* path) {
  if (!path) return nullptr;
  auto [slot, added] = images_.try_emplace(path);
  if (added) {
    const std::string* bytes = entry(path);
    if (bytes) slot->second = decodeImage(bytesOf(*bytes));
  }
  return slot->second.get();
}

bool EpubFileHost::imageSize(void* self, const char16_t* path, SIZE* size) {
  const Bitmap* image = static_cast<EpubFileHost*>(self)->image(path);
  if (!image || !size) return false;
  *size = SIZE{image->width(), image->height()};
  return true;
}

bool EpubFileHost::drawImage(void* self, const char16_t* path, HDC dc, const RECT* rect) {
  const Bitmap* image = static_cast<EpubFileHost*>(self)->image(path);
  if (!image || !dc || !rect) return false;
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  return dc->alphaBlend(*rect, *image, RECT{0, 0, image->width(), image->height()}, blend);
}

}  // namespace lumeno
