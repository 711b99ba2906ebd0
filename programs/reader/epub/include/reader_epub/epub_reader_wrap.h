// The EPUB player's engine wrapper: an EPUB file (".epub", or a store book
// package holding one) unzipped into memory and laid out by the package
// reader.  The book package's metadata "adult" marks a book for adults.
#pragma once

#include <filesystem>

#include "reader_epub/epub_engine_wrap.h"

namespace Qorin {

class CEpubReaderWrap : public CEpubEngineWrap {
 public:
  // Reads the book file; a file that is missing or not a ZIP archive leaves
  // the wrapper without entries, so OpenEngine answers 0.
  explicit CEpubReaderWrap(const std::filesystem::path& bookFile, const EpubReaderApi& api = ilvaneApi());
  bool IsAdult() const { return adult_; }

 protected:
  bool AsksSpineBeforeLoading() const override { return true; }

 private:
  bool adult_ = false;
};

}  // namespace Qorin
