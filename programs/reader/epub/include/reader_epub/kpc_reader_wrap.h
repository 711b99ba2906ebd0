// The KPC player's engine wrapper: a ".kpub" book file is a ZIP archive of
// an EPUB publication.  Its directory is read first, each entry when the
// book first needs it; entry names match exactly, letter case included.
#pragma once

#include <filesystem>

#include "reader_epub/epub_engine_wrap.h"

namespace Qorin {

class CKpcReaderWrap : public CEpubEngineWrap {
 public:
  explicit CKpcReaderWrap(std::filesystem::path bookPath, const EpubReaderApi& api = ilvaneApi());

  // Opens the book file's archive; false when it is no readable archive.
  bool ReadContent();
  // Lays the book out; the page count, 0 when nothing was read or the
  // archive holds no readable publication.
  int32_t Open(const LayoutRequest& layout, const LoadProgressRelay& progress);
  // The engine's object kind, with kinds the player does not handle as 0.
  EpubObjectType GetObjectType(int32_t page, POINT point) override;

 protected:
  bool AsksSpineBeforeLoading() const override { return false; }

 private:
  std::filesystem::path bookPath_;
};

}  // namespace Qorin
