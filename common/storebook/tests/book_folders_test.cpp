// The shared book folders.
#include "storebook/book_folders.h"

#include <gtest/gtest.h>

namespace lumeno {
namespace {

// Checks that bookFoldersUnder puts the root in "Book" below the given folder and the other three
// directly inside it, and that an empty documents folder gives an empty root, not "/Book".
TEST(BookFolders, AllLieInBookUnderTheDocumentsFolder) {
  const BookFolders folders = bookFoldersUnder(u"/home/u/Documents");
  EXPECT_EQ(folders.root, u"/home/u/Documents/Book");
  EXPECT_EQ(folders.defaultShelf, u"/home/u/Documents/Book/기본책꽂이");
  EXPECT_EQ(folders.audioBooks, u"/home/u/Documents/Book/오디오북");
  EXPECT_EQ(folders.library, u"/home/u/Documents/Book/Vantiro내서재");
  EXPECT_EQ(bookFoldersUnder(u"").root, u"");
}

}  // namespace
}  // namespace lumeno
