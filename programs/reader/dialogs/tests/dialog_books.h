// The books the dialog tests read: the project's sample EPUB opened by the
// real EPUB player, and a small own-format book with a table of contents
// opened by the own-format player (fixed metrics, so pages are exact).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_epub/epub_player.h"
#include "reader_xml/qzx_player.h"

namespace Qorin::testing {

class SampleBooks {
 public:
  explicit SampleBooks(const std::filesystem::path& folder);
  ~SampleBooks();

  // Null when the book could not be opened.
  std::unique_ptr<CEpubPlayer> OpenEpub();
  // An EPUB book of these archive bytes, written as `name`.
  std::unique_ptr<CEpubPlayer> OpenEpub(const std::string& archive, const std::string& name);
  std::unique_ptr<CQzxPlayer> OpenQzx();

 private:
  bool Prepare(COstra& player);

  std::filesystem::path folder_;
  std::unique_ptr<lumeno::Bitmap> surface_;
  lumeno::DeviceContext dc_;
};

// The own-format book's document: a title, a contents block of three
// entries (the first leads to the title), and chapters.
std::string QzxDocumentWithContents();

}  // namespace Qorin::testing
