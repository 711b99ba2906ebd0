// A book's descriptive texts as the players read them from a book package
// (the book file itself, or the ".hsc"/".hul" companion package the store
// delivers beside a PDF, KPC or audio book), and the look-up of such a
// companion beside the book file.
#pragma once

#include <string>
#include <string_view>

typedef struct BookPackage BookPackage;

namespace Qorin {

// The texts every player shows or hands to the reading notes.
struct BookMetadata {
  std::u16string title, author, publisher, splitName, isbn, fixedPrice;
  bool adult = false;  // the value "adult" is exactly "Y"
};

// A metadata text of a package; empty when it has none or the package is
// null.
std::u16string PackageMetaText(BookPackage* package, const char16_t* key);

// The texts of a package ("title", "author", "publisher", "split_name",
// "isbn", "fixed_price", "adult"); all empty for a null package.
BookMetadata ReadBookMetadata(BookPackage* package);

// The companion `folder` + `name` + `extension` (a lower-case extension
// with its dot): the exact name first, then one whose extension differs
// only in letter case, as books copied from elsewhere may carry; empty
// when there is none.
std::u16string FindCompanionFile(const std::u16string& folder, const std::u16string& name,
                                 std::u16string_view extension);

// The store's companion of a PDF or audio book `folder` + `name`, looked up
// as FindCompanionFile does: the bought one first, then the rented one.
std::u16string FindStoreCompanion(const std::u16string& folder, const std::u16string& name);

}  // namespace Qorin
