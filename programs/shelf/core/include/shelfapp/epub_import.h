// Adding an EPUB file of the user's own to the library ("파일 열어보기"):
// the file's package metadata gives the book's title, author and publisher;
// the file stays where it is and the library records its path.  A path the
// library holds already is not added again.  The file is read once and
// its rows written apart, so a write that waits out another program's hold
// tries again without reading the book again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/shelvane.h"

namespace lumeno::shelfapp {

// NotWritten: the library could not be read or written (lastSQLiteFailure
// tells why); nothing of the book was kept.
enum class EpubImport { Added, AlreadyInLibrary, NotWritten };

// What the library keeps of an EPUB file of the user's.
struct LocalEpub {
  std::u16string path;
  std::u16string title;
  std::u16string author;
  std::u16string publisher;
  int64_t modified = 0;
};

// The file's package metadata; nothing when it is no EPUB.
std::optional<LocalEpub> readLocalEpub(std::u16string_view path);
// Adds the book on the shelf `bookshelfId` (the default bookshelf): its
// file row and its entry in one transaction.
EpubImport addLocalEpub(Shelvane& library, const LocalEpub& book, int32_t bookshelfId);

}  // namespace lumeno::shelfapp
