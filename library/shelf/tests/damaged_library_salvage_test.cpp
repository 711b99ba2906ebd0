// A damaged shelves' file or reading-notes file keeps what still reads: for
// every form of damage, the rows a plain read of the damaged file returns
// come back in the new file under their own ids, the damaged file is kept
// aside as it was, no book is left on a shelf that is gone, and the notice
// says what was damaged, how many rows came back, how many books moved to
// the default shelf and where the file went.
#include <gtest/gtest.h>

#include <set>

#include "db/damaged_file_notice.h"
#include "db/library_files.h"
#include "db_testing/damaged_database.h"
#include "db_testing/memo_rows.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/vantiro_shelf.h"
#include "testing/scratch.h"

namespace shelf {
namespace {

namespace fs = std::filesystem;

constexpr int kMemos = 60;
constexpr int kShelves = 100;

std::u16string shelfNameOf(int32_t index) {
  return lumeno::u16format(
      u"책꽂이 %03d — 오래 모아 온 소설과 시집, 다시 읽고 싶은 산문과 여행기, 아이와 함께 읽을 그림책", index);
}

// A library with 60 memos of one book and 100 shelves, one book on each.
void makeLibrary() {
  fs::remove_all(library_files::libraryFolder());
  VantiroShelf::defaultBookshelfId = 0;  // made again in the new library, as id 1
  auto shelf = VantiroShelf::create(false);
  Shelvane& library = *shelf->getLibrary();
  ASSERT_TRUE(library.insertReadInfoList(dbtest::memosOfOneBook(kMemos)));
  DTOList<BookDTO> books;
  for (int i = 0; i < kShelves; ++i) {
    auto named = BookshelfDTO::create();
    named->setName(shelfNameOf(i));
    named->setSort(2);
    ASSERT_TRUE(library.insertBookshelf(named.get()));
    auto book = BookDTO::create();
    book->setDownloadId(1000 + i);
    book->setBookshelfId(named->getId());
    book->setBookType(1);
    books.push_back(book);
  }
  ASSERT_TRUE(library.insertBookList(books));
}

int32_t booksOnShelves(Shelvane& library) {
  int32_t books = 0;
  if (auto shelves = library.selectBookshelfList(0, 10000))
    for (const auto& shelf : *shelves) books += library.getBookCount(shelf->getId(), true);
  return books;
}

TEST(DamagedLibrarySalvage, EveryRowThatStillReadsComesBackAndTheDamagedFileIsKeptAside) {
  lumeno::testing::TemporaryHome home;
  const struct File {
    std::u16string_view name;
    const char* table;
  } files[] = {{library_files::kReadInfoFile, "readinfo"}, {library_files::kBookshelfFile, "bookshelf"}};
  for (const File& file : files) {
    for (const dbtest::Damage damage : dbtest::kEveryDamage) {
      SCOPED_TRACE(lumeno::utf16ToUtf8(file.name) + ", " + std::string(dbtest::nameOf(damage)));
      makeLibrary();
      const fs::path path = lumeno::toNativePath(library_files::libraryFile(file.name));
      const dbtest::DamageDone done = dbtest::damageDatabase(path, damage, file.table);

      auto shelf = VantiroShelf::create(false);
      Shelvane& library = *shelf->getLibrary();
      ASSERT_EQ(library.damagedFiles().size(), 1u);
      const library_files::DamagedFile& found = library.damagedFiles()[0];
      EXPECT_EQ(found.file, path);
      EXPECT_EQ(found.keptAs.parent_path(), path.parent_path());
      if (damage == dbtest::Damage::Folder) {
        EXPECT_TRUE(fs::is_directory(found.keptAs));
      } else {
        EXPECT_EQ(lumeno::testing::readFile(found.keptAs), done.bytes) << "the damaged file is kept as it was";
      }
      EXPECT_EQ(found.rowsCarried, done.rowsLeft);

      // The rows carried are the rows that were there, each under its own id.
      int64_t rowsBack = 0;
      std::set<int32_t> shelfIds;
      if (file.table == std::string("readinfo")) {
        for (int32_t id = 1; id <= kMemos; ++id) {
          if (auto memo = library.selectReadInfo(id)) {
            ++rowsBack;
            EXPECT_EQ(memo->getMemo(), dbtest::memoText(id));
          }
        }
      } else {
        // Shelf 1 is the default one, made again when it was lost; the named
        // ones follow.
        for (int32_t id = 2; id <= kShelves + 1; ++id) {
          if (auto kept = library.selectBookshelfById(id)) {
            ++rowsBack;
            shelfIds.insert(id);
            EXPECT_EQ(kept->getName(), shelfNameOf(id - 2));
          }
        }
        // The default shelf's row comes first, on the first page, which no
        // damage here that keeps anything takes.
        if (done.rowsLeft > 0) ++rowsBack;
      }
      EXPECT_EQ(rowsBack, done.rowsLeft);
      EXPECT_EQ(booksOnShelves(library), kShelves) << "a book points at a shelf that is gone";
      // One book stood on each named shelf: those of the shelves lost moved.
      const int32_t moved = file.table == std::string("bookshelf") ? kShelves - int32_t(shelfIds.size()) : 0;

      const std::u16string notice = library_files::damagedLibraryNotice(library.damagedFiles());
      const std::u16string count = lumeno::u16format(u" %d개를 되살렸습니다.", int(done.rowsLeft));
      EXPECT_NE(notice.find(lumeno::fromNativePath(found.keptAs.filename())), std::u16string::npos);
      EXPECT_NE(notice.find(u"보관한 폴더: " + lumeno::fromNativePath(path.parent_path())), std::u16string::npos);
      EXPECT_NE(notice.find(count), std::u16string::npos) << lumeno::utf16ToUtf8(notice);
      EXPECT_EQ(notice.find(u"책 파일로"), std::u16string::npos) << "notes never come back from the book files";
      EXPECT_EQ(found.booksMoved, moved);
      const std::u16string movedText = lumeno::u16format(u"\n책꽂이를 잃은 책 %d권을 기본책장으로 옮겼습니다.", int(moved));
      EXPECT_EQ(notice.find(movedText) != std::u16string::npos, moved > 0) << lumeno::utf16ToUtf8(notice);
    }
  }
}

}  // namespace
}  // namespace shelf
