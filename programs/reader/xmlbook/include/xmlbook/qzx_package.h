// The book package as the own-format book model reads it: the document is
// the package's first entry, the style sheet the entry named
// kQzxStyleSheetEntry, pictures and clips entries named by their paths in the
// document, and the metadata ("adult", ...) values by key.  The reader opens
// packages through the shared BookPackage reader (OpenQzxBookPackage); tests
// may hand the model an opener of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Qorin {

inline constexpr char16_t kQzxStyleSheetEntry[] = u"style.qzs";

// The document holds a whole book and is parsed whole, at many times its
// size in memory; a long novel's is about ten megabytes, so a document or
// style sheet over this is damage (or a deflate bomb) and is not read.
inline constexpr uint64_t kQzxDocumentLimit = 32u << 20;
// The reader's message for a document over kQzxDocumentLimit: the book is
// too large to open, which downloading it again cannot change.
inline constexpr int32_t kQzxMessageTooLarge = 77;

class QzxPackage {
 public:
  virtual ~QzxPackage() = default;
  // The bytes of the first entry; none when the package has no entries or
  // the entry cannot be read or is over kQzxDocumentLimit.
  virtual std::optional<std::string> ReadFirstEntry() = 0;
  // Whether the first entry declares a size over kQzxDocumentLimit.
  virtual bool FirstEntryTooLarge() { return false; }
  // The bytes of the entry named `name`; none when missing or unreadable,
  // or for the style sheet over kQzxDocumentLimit.
  virtual std::optional<std::string> ReadEntry(std::u16string_view name) = 0;
  // A metadata value; none when the package holds no such key.
  virtual std::optional<std::u16string> ReadMetadata(std::u16string_view key) = 0;
};

// Opens a package by path; null when it cannot be opened.
using QzxPackageOpener = std::function<std::unique_ptr<QzxPackage>(const std::u16string& path)>;

// Opens a book package file with the shared package reader.
std::unique_ptr<QzxPackage> OpenQzxBookPackage(const std::u16string& path);

}  // namespace Qorin
