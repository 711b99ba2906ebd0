// The book folders every program shares: the book root "Book" in the user's
// documents folder with the default shelf folder "기본책꽂이" (where books
// are downloaded), the audio-book folder "오디오북" and the shelf's library
// folder "Vantiro내서재".
#pragma once

#include <string>
#include <string_view>

namespace lumeno {

struct BookFolders {
  std::u16string root;
  std::u16string defaultShelf;
  std::u16string audioBooks;
  std::u16string library;
};

// The folders under `documents`; all empty when it is empty.  Nothing is
// created.
BookFolders bookFoldersUnder(std::u16string_view documents);
// Under the user's documents folder.
BookFolders bookFolders();

}  // namespace lumeno
