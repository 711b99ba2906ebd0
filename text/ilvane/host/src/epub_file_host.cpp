// EPUB file host; see epub_file_host.h.
#include "ilvane_host/epub_file_host.h"

#include <algorithm>

namespace lumeno {

// Opens a book, lays it out and draws its pages through the C-style package reader. Both ways of
// opening build an entry store and pass it to serve, which wires the store's callbacks into the
// settings, makes the reader and feeds it the container. After that the reader pulls files and
// pictures from the store by itself. The host owns the store, the option strings and the measuring
// context that the reader is given, so they last as long as it does.
std::unique_ptr<EpubFileHost> EpubFileHost::open(const std::filesystem::path& file, const Options& options,
                                                 std::string* error) {
  EpubEntryStore::OpenError failure;
  auto entries = EpubEntryStore::open(file, EpubEntryStore::ImageBackdrop::Page, options.imageCacheBytes, &failure);
  if (!entries && error) *error = failure.text;
  return serve(std::move(entries), options, error);
}

std::unique_ptr<EpubFileHost> EpubFileHost::openBytes(std::string bytes, const Options& options, std::string* error) {
  EpubEntryStore::OpenError failure;
  auto entries = EpubEntryStore::openBytes(std::move(bytes), EpubEntryStore::ImageBackdrop::Page,
                                           options.imageCacheBytes, &failure);
  if (!entries && error) *error = failure.text;
  return serve(std::move(entries), options, error);
}

std::unique_ptr<EpubFileHost> EpubFileHost::serve(std::unique_ptr<EpubEntryStore> entries, const Options& options,
                                                  std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return nullptr;
  };
  // The callers have already put the store's reason into error, so this path must not overwrite
  // it.
  if (!entries) return nullptr;
  std::unique_ptr<EpubFileHost> host(new EpubFileHost(options));
  host->entries_ = std::move(entries);

  // The span points into the store's own buffer, so it is still valid when the reader is given the
  // container below.
  const auto container = host->entries_->entry(u"META-INF/container.xml");
  if (!container) return fail("no META-INF/container.xml");

  EpubReaderSettings settings{};
  host->entries_->serve(settings);
  settings.deviceContext = &host->measuringContext_;
  // The strings are taken from the host's copy of the options, not from the parameter, which may
  // be gone once this call returns.
  settings.fontFamily = host->options_.fontFamily.c_str();
  settings.fontSize = host->options_.fontSize.c_str();
  settings.lineHeight = host->options_.lineHeight.c_str();
  settings.pageWidth = options.pageWidth;
  settings.pageHeight = options.pageHeight;
  settings.useEmbeddedFonts = 1;
  // The entry store serves every content file as long as the host lives.
  settings.keptLayouts = options.keptLayouts;
  host->reader_ = EpubReader_new(&settings);
  if (!host->reader_) return fail("the reader could not be made");
  // On failure the host goes out of scope, and its destructor frees the reader made above.
  if (!EpubReader_readContainer(host->reader_, container->data(), uint32_t(container->size())))
    return fail("the container or package document cannot be read");
  return host;
}

// The destructor body runs before the members are destroyed, so the reader is freed while its
// store, fonts' names and measuring context still exist.
EpubFileHost::~EpubFileHost() { EpubReader_free(&reader_); }

bool EpubFileHost::loadAll() { return EpubReader_loadAll(reader_, nullptr, nullptr); }

int32_t EpubFileHost::pageCount() const { return EpubReader_getPageCount(reader_); }

std::unique_ptr<Bitmap> EpubFileHost::drawPage(int32_t page, int32_t margin) {
  // A negative margin counts as none. With a 600x800 page and a margin of 20, the surface is
  // 640x840 and the page area runs from (20, 20) to (620, 820).
  margin = std::max(margin, 0);
  auto surface = Bitmap::create(options_.pageWidth + 2 * margin, options_.pageHeight + 2 * margin);
  if (!surface) return nullptr;
  DeviceContext dc;
  dc.selectBitmap(surface.get());
  dc.fillRect(RECT{0, 0, surface->width(), surface->height()}, RGB(255, 255, 255));
  RECT area{margin, margin, margin + options_.pageWidth, margin + options_.pageHeight};
  EpubReader_draw(reader_, page, &dc, &area, nullptr, nullptr);
  // The context lets go of the bitmap before it passes to the caller, who owns it from then on.
  dc.selectBitmap(nullptr);
  return surface;
}

}  // namespace lumeno
