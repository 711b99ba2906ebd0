// Book packages: the files the store delivers, read by the reader's players,
// the shelf's import and migration, and the audio-book player.
//
// A package is a ZIP archive.  Its entries keep their archive order, and the
// first entry is the main document where a format has one (the PDF of a
// ".bpdf", the document of an own-format package).  The book's metadata is
// the section [metadata] of a UTF-8 entry "META-INF/package.ini", written
// last.  Any other ZIP archive (a plain EPUB) opens as a package without
// metadata.
//
// Metadata keys and who reads them:
//   "title", "author", "publisher", "split_name"  every player, the shelf's
//       import and migration, the audio-book player (from the ".hsc"/".hul"
//       companion of a PDF or audio book, the ".hsc" of a KPC book)
//   "adult"          "Y" marks an adult book: the players, the shelf's import
//   "Next_book_num"  the EPUB and own-format players (the next volume)
//   "isbn", "fixed_price"  the EPUB, own-format, PDF and KPC players
//   "user_id"        the owner member number: the players hand it to their
//       store and reading-note contexts, the shelf's import stores it as the
//       user number (BookPackage_getOwnerMemberNumber)
//   "order_num"      the KPC player (from the companion)
//   "lendinfo_path"  the audio-book player: the address of the series list
// Keys are matched without regard to ASCII case.
//
// Packages are untrusted.  A file that is not a readable ZIP archive, lists
// more entries than the unzip library's directory budget holds
// (unzip/directory_budget.h), or names an entry unsafely ("..", ".", an empty
// segment, a leading "/" or "\", a drive, a control character) or twice
// does not open.  Entries inflate within the unzip library's limits (256
// MiB each, 1 GiB per package) and are checked against their CRC and
// declared size; a damaged entry cannot be read but leaves the rest usable.
// Metadata that is over 1 MiB or not UTF-8 is left out: the package opens
// without metadata.
//
// Every function may be called from any thread; one package serialises its
// own calls.  A null package gives the failure value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct BookPackage;

// Opens the package at `path` (native form, taken whole where it names a
// file, or Windows form; lumeno::diskPath).  Null when the path
// is null, the file cannot be read, or it is not an acceptable package.
BookPackage* BookPackage_open(const char16_t* path);

// Closes the package and sets *package to null; every byte pointer and name
// it handed out becomes invalid.  A null address or package is ignored.
void BookPackage_close(BookPackage** package);

// Reads the entry `name` ("/" or "\" as separators; an exact name first,
// else the first name equal ignoring ASCII case).  On success *data points
// at its bytes, followed by one zero byte, borrowed from the package until
// it is closed, and *size holds the byte count; false when there is no such
// entry or it cannot be read.
bool BookPackage_readEntry(BookPackage* package, const char16_t* name, const uint8_t** data, uint32_t* size);

// Reads the first file entry of the archive, as BookPackage_readEntry.
bool BookPackage_readFirstEntry(BookPackage* package, const uint8_t** data, uint32_t* size);

// The metadata value of `key` as a new null-terminated text, freed with
// BookPackage_freeText; null when the package has no such key.
char16_t* BookPackage_getMeta(BookPackage* package, const char16_t* key);

// The owner member number the package records (the value of "user_id"), as
// BookPackage_getMeta.
char16_t* BookPackage_getOwnerMemberNumber(BookPackage* package);

// Frees a text from BookPackage_getMeta and sets *text to null.
void BookPackage_freeText(char16_t** text);

// The number of file entries, and the name of entry `index` in archive
// order ("/" as separator; borrowed until close; null out of range).
int32_t BookPackage_entryCount(BookPackage* package);
const char16_t* BookPackage_entryName(BookPackage* package, int32_t index);

namespace lumeno::bookpackage {

// The name of the metadata entry and its section.
inline constexpr char16_t kMetadataEntry[] = u"META-INF/package.ini";
inline constexpr char16_t kMetadataSection[] = u"metadata";
// The key that holds the owner member number.
inline constexpr char16_t kOwnerMemberNumberKey[] = u"user_id";

// C++ forms of BookPackage_readEntry and BookPackage_getMeta: the entry's
// bytes (borrowed until close), the metadata value; nothing on failure.
std::optional<std::string_view> readEntry(BookPackage* package, const std::u16string& name);
std::optional<std::u16string> readMeta(BookPackage* package, const std::u16string& key);

// The size the entry at `index` in archive order, or the entry `name` found
// as BookPackage_readEntry finds it, inflates to as the archive declares it
// (a read is held to it), without inflating it; nothing when there is no
// such entry.  A reader refuses an entry too large for it before reading.
std::optional<uint64_t> entrySize(BookPackage* package, int32_t index);
std::optional<uint64_t> entrySize(BookPackage* package, const std::u16string& name);
// Whether the entry `name` is there but declares more than one entry may
// inflate to: it cannot be read, for its size and not for damage.
bool entryTooLarge(BookPackage* package, const std::u16string& name);

// Every metadata key and value in the order written (empty without
// metadata or for a null package).
std::vector<std::pair<std::u16string, std::u16string>> metadataOf(BookPackage* package);

// Closes a package when the holder goes.
struct PackageCloser {
  void operator()(BookPackage* package) const { BookPackage_close(&package); }
};
using PackageHolder = std::unique_ptr<BookPackage, PackageCloser>;

}  // namespace lumeno::bookpackage
