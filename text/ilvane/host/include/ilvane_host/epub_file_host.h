// An EPUB file opened the way a host of the package reader opens it: the
// archive's entries are held in an EpubEntryStore that serves the reader's
// callbacks, and the container is handed to the reader.
//
// Used by the development tools, the integration tests and the benchmarks;
// the reader program's own EPUB player follows the same steps.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "ilvane/epub_reader.h"
#include "ilvane_host/epub_entry_store.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"

namespace lumeno {

class EpubFileHost {
 public:
  struct Options {
    int32_t pageWidth = 600;
    int32_t pageHeight = 800;
    std::u16string fontFamily = u"Nanum Myeongjo";
    std::u16string fontSize = u"17px";
    std::u16string lineHeight = u"1.6";
    // Bytes of decoded pixels kept for drawing.
    size_t imageCacheBytes = ImageCache::kDefaultBudget;
    // Content files that keep their nodes and boxes, as the reader's EPUB
    // player keeps them (0 keeps all): a whole book laid out otherwise
    // holds every chapter's boxes, several times the size of its text.
    int32_t keptLayouts = 4;
  };

  // Opens the book's archive and reads its container and package; null (with
  // `error` set) when the file is not a readable EPUB.
  static std::unique_ptr<EpubFileHost> open(const std::filesystem::path& file, const Options& options,
                                            std::string* error);
  static std::unique_ptr<EpubFileHost> openBytes(std::string bytes, const Options& options, std::string* error);
  ~EpubFileHost();
  EpubFileHost(const EpubFileHost&) = delete;
  EpubFileHost& operator=(const EpubFileHost&) = delete;

  // Lays every spine item out; false when a load failed or was cancelled.
  bool loadAll();
  EpubReader* reader() const { return reader_; }
  int32_t pageCount() const;
  // Draws one book page on a white surface of the page size, widened by
  // `margin` pixels on every side with the page in the middle (so what a
  // page draws outside its box shows there).
  std::unique_ptr<Bitmap> drawPage(int32_t page, int32_t margin = 0);
  const ImageCache& imageCache() const { return entries_->imageCache(); }

 private:
  explicit EpubFileHost(const Options& options) : options_(options) {}
  // Reads the container and package of the opened `entries`.
  static std::unique_ptr<EpubFileHost> serve(std::unique_ptr<EpubEntryStore> entries, const Options& options,
                                             std::string* error);

  std::unique_ptr<EpubEntryStore> entries_;
  Options options_;
  DeviceContext measuringContext_;
  EpubReader* reader_ = nullptr;
};

}  // namespace lumeno
