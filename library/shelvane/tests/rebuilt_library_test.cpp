// The library list made again from the book folders numbers its books
// anew; the reader's places and notes, kept in another file, must still
// belong to the books they were made in, whatever number each book now has.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bookpackage/package_writer.h"
#include "db/library_files.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/book_folder_import.h"
#include "shelf/vantiro_shelf.h"
#include "shelvane/shelvane.h"
#include "shelvane_testing/sync_fixture.h"
#include "storebook/book_folders.h"

namespace {

namespace fs = std::filesystem;
using shelvane_tests::makeNote;

constexpr char16_t kFirstBook[] = u"100000001";   // A
constexpr char16_t kSecondBook[] = u"100000002";  // B
constexpr char16_t kVolume[] = u"01";
constexpr char16_t kOwnFormat[] = u"0";

void writeBook(const fs::path& file, const std::string& title) {
  fs::create_directories(file.parent_path());
  std::string error;
  ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(file, {{"text.txt", "본문 " + title}},
                                                    {{"title", title}, {"user_id", "1000001"}}, &error))
      << error;
}

// The reader's module object, released at the end of its scope as the
// reader releases it when it closes.
struct Reader {
  Reader() : table(Shelvane_new()) {}
  ~Reader() {
    if (table) table->release(table);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Closing a book stores where it was left.
  void leaveAt(const char16_t* book, int32_t position) const {
    ShelvaneReadInfo place = makeNote(0, position, 0, u"");
    ASSERT_EQ(table->saveLastPosition(table, book, kVolume, kOwnFormat, &place), 1);
  }
  int32_t placeOf(const char16_t* book) const {
    ShelvaneReadInfo place{};
    return table->getLastPosition(table, book, kVolume, kOwnFormat, &place) ? place.mark_position : -1;
  }
  // The memos of the book, their texts one after another.
  std::u16string memosOf(const char16_t* book) const {
    std::u16string memos;
    void* list = table->listReadInfo(table, book, kVolume, kOwnFormat);
    if (!list || !table->beginList(table, list)) return memos;
    ShelvaneReadInfo note{};
    for (bool more = true; more;) {
      more = table->nextListItem(table, list, &note) != 0;
      if (note.info_type == 3) memos += note.memo;
    }
    return memos;
  }

  Shelvane_Tag* table;
};

int32_t downloadIdOf(Shelvane& library, const char16_t* book) {
  const auto row = library.selectDownloadByBookNum(book, kVolume, kOwnFormat);
  return row ? row->getId() : 0;
}

TEST(RebuiltLibrary, PlacesAndMemosStayWithTheBooksTheyWereMadeIn) {
  lumeno::testing::TemporaryHome home;
  shelvane_tests::SimulatedStore store;
  VantiroRegistry::create()->setUserInfoSync(false);
  const fs::path oldFolder = lumeno::toNativePath(lumeno::bookFolders().defaultShelf) / "소설";
  // A, from an old book folder, came into the library before B was
  // downloaded; the rebuild takes the downloads first, so B gets A's number.
  writeBook(oldFolder / "10000000101.qzb", "A");
  int32_t formerIdOfA = 0;
  {
    auto shelf = shelf::VantiroShelf::create(false);
    ASSERT_TRUE(shelf::BookFolderImport(shelf).run().completed);
    writeBook(lumeno::toNativePath(shelf->getRegistry()->getBookFolder()) / "10000000201.qzb", "B");
    ASSERT_TRUE(shelf::BookFolderImport(shelf).run().completed);
    shelf->getRegistry()->setMigrated(true);
    formerIdOfA = downloadIdOf(*shelf->getLibrary(), kFirstBook);
    ASSERT_NE(formerIdOfA, 0);
  }
  {
    Reader reader;
    reader.leaveAt(kFirstBook, 800);
    const ShelvaneReadInfo memo = makeNote(3, 120, 140, u"밑줄", u"A의 메모");
    ASSERT_EQ(reader.table->addReadInfo(reader.table, kFirstBook, kVolume, kOwnFormat, &memo), 1);
  }

  const fs::path list = lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  lumeno::testing::writeFile(list, std::string(lumeno::testing::readFile(list).size(), 'g'));
  {
    auto shelf = shelf::VantiroShelf::create(false);
    ASSERT_FALSE(shelf->getRegistry()->isMigrated());
    ASSERT_TRUE(shelf::BookFolderImport(shelf).run().completed);
    Shelvane& library = *shelf->getLibrary();
    ASSERT_EQ(downloadIdOf(library, kSecondBook), formerIdOfA);
    // No note names another book's row.
    const int32_t idOfA = downloadIdOf(library, kFirstBook);
    const auto notes = library.selectReadInfoByBookFile(kFirstBook, kVolume, kOwnFormat);
    ASSERT_TRUE(notes);
    for (const auto& note : *notes) EXPECT_EQ(note->getDownloadId(), idOfA);
  }

  Reader reader;
  // B opened (its first page stored) and closed a little further on.
  reader.leaveAt(kSecondBook, 0);
  reader.leaveAt(kSecondBook, 300);
  EXPECT_EQ(reader.placeOf(kFirstBook), 800);
  EXPECT_EQ(reader.memosOf(kFirstBook), u"A의 메모");
  EXPECT_EQ(reader.placeOf(kSecondBook), 300);
  EXPECT_EQ(reader.memosOf(kSecondBook), u"");
}

}  // namespace
