// The book model's view of a book package over the shared package reader.
#include "bookpackage/book_package.h"
#include "xmlbook/qzx_package.h"

namespace Qorin {

namespace {

// An unknown size fails the test just as one over the limit does, while a size of exactly
// kQzxDocumentLimit passes.
bool withinLimit(std::optional<uint64_t> size) { return size && *size <= kQzxDocumentLimit; }

class BookPackageFile final : public QzxPackage {
 public:
  explicit BookPackageFile(BookPackage* package) : package_(package) {}

  std::optional<std::string> ReadFirstEntry() override {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // The size is checked before the read, so an entry over the limit is refused without
    // BookPackage_readFirstEntry being called for it.
    if (!withinLimit(lumeno::bookpackage::entrySize(package_.get(), 0)) ||
        !BookPackage_readFirstEntry(package_.get(), &data, &size))
      return std::nullopt;
    // The bytes are copied into a string of their own, so the caller's result does not hang on the
    // package's buffer.
    return std::string(reinterpret_cast<const char*>(data), size);
  }

  bool FirstEntryTooLarge() override {
    const std::optional<uint64_t> size = lumeno::bookpackage::entrySize(package_.get(), 0);
    // An unknown size gives false here although ReadFirstEntry also refuses it, so
    // QzxBook::ReadPackage then relays 12 and not kQzxMessageTooLarge.
    return size && *size > kQzxDocumentLimit;
  }

  std::optional<std::string> ReadEntry(std::u16string_view name) override {
    const std::u16string entry(name);
    // The limit applies to the style sheet entry alone; any other name goes straight to the read.
    if (name == kQzxStyleSheetEntry && !withinLimit(lumeno::bookpackage::entrySize(package_.get(), entry)))
      return std::nullopt;
    const std::optional<std::string_view> bytes = lumeno::bookpackage::readEntry(package_.get(), entry);
    if (!bytes) return std::nullopt;
    return std::string(*bytes);
  }

  std::optional<std::u16string> ReadMetadata(std::u16string_view key) override {
    return lumeno::bookpackage::readMeta(package_.get(), std::u16string(key));
  }

 private:
  lumeno::bookpackage::PackageHolder package_;
};

}  // namespace

std::unique_ptr<QzxPackage> OpenQzxBookPackage(const std::u16string& path) {
  BookPackage* package = BookPackage_open(path.c_str());
  if (!package) return nullptr;
  return std::make_unique<BookPackageFile>(package);
}

}  // namespace Qorin
