// Adding an EPUB file of the user's own to the library ("파일 열어보기"):
// the file's package metadata gives the book's title, author and publisher;
// the file stays where it is and the library records its path.  A path the
// library holds already is not added again.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/shelvane.h"

namespace lumeno::shelfapp {

enum class EpubImport { Added, AlreadyInLibrary, NotAnEpub };

// `bookshelfId` is the shelf the book goes on (the default bookshelf).
EpubImport importEpubFile(Shelvane& library, std::u16string_view path, int32_t bookshelfId);

}  // namespace lumeno::shelfapp
