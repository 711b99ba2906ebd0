// Book metadata and companion packages; see book_metadata.h.
#include "reader/book_metadata.h"

#include <filesystem>

#include "bookpackage/book_package.h"
#include "storebook/book_kinds.h"

namespace Qorin {

// Reads the descriptive texts of a book package and finds the files that accompany a book on disk.
// ReadBookMetadata gathers its fields through PackageMetaText, where a missing value becomes an
// empty text. FindStoreCompanion tries the companion extensions one after another through
// FindCompanionFile.
std::u16string PackageMetaText(BookPackage* package, const char16_t* key) {
  char16_t* value = BookPackage_getMeta(package, key);
  // Copied before the release below, since `value` must not be read after it.
  std::u16string text = value ? value : u"";
  BookPackage_freeText(&value);
  return text;
}

BookMetadata ReadBookMetadata(BookPackage* package) {
  BookMetadata metadata;
  metadata.title = PackageMetaText(package, u"title");
  metadata.author = PackageMetaText(package, u"author");
  metadata.publisher = PackageMetaText(package, u"publisher");
  metadata.adult = PackageMetaText(package, u"adult") == u"Y";
  metadata.splitName = PackageMetaText(package, u"split_name");
  metadata.isbn = PackageMetaText(package, u"isbn");
  metadata.fixedPrice = PackageMetaText(package, u"fixed_price");
  return metadata;
}

std::u16string FindCompanionFile(const std::u16string& folder, const std::u16string& name,
                                 std::u16string_view extension) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path exact = fs::path(folder + name + std::u16string(extension));
  if (fs::is_regular_file(exact, error)) return exact.u16string();
  // An empty folder means the current directory, which needs a name before it can be iterated.
  const fs::path directory = folder.empty() ? fs::path(u".") : fs::path(folder);
  // The exact name failed, so the folder is walked for an extension in other letter case. An error
  // opening or advancing the listing ends the loop, and the result is empty.
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    const std::u16string candidate = entry->path().filename().u16string();
    // The name must match in exact case; only the extension is folded. With name "b1" and
    // extension ".abc", "b1.ABC" is found but "B1.abc" is not, and `extension` must be passed in
    // lower case.
    if (candidate.size() != name.size() + extension.size() || candidate.compare(0, name.size(), name) != 0) continue;
    std::u16string candidateExtension = candidate.substr(name.size());
    for (char16_t& c : candidateExtension)
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (candidateExtension == extension && entry->is_regular_file(error)) return entry->path().u16string();
  }
  return {};
}

std::u16string FindStoreCompanion(const std::u16string& folder, const std::u16string& name) {
  // The order is the priority: a rental companion is returned only when no purchase companion
  // exists.
  for (const lumeno::Companion companion : {lumeno::Companion::Purchase, lumeno::Companion::Rental}) {
    std::u16string found = FindCompanionFile(folder, name, lumeno::CompanionExtension(companion));
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace Qorin
