// A shelf deleted while the disk fails the last step, the commit of the
// shelf's own row, after its books' rows went: the delete answers that the
// shelf stands (empty) and that its books went, and their files went with
// their rows.  The failing commit comes from this program's own
// `sqlite3_step`, so it is a program of its own.
#include <dlfcn.h>
#include <sqlite3.h>
#include <strings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "db/shelvane.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "testing/scratch.h"

namespace {

// Whether the next commit of bookshelf.db fails as a disk failing would.
bool failShelfCommit = false;

bool isShelfCommit(sqlite3_stmt* statement) {
  const char* file = sqlite3_db_filename(sqlite3_db_handle(statement), "main");
  const char* sql = sqlite3_sql(statement);
  return file && sql && std::string_view(file).ends_with("bookshelf.db") && strncasecmp(sql, "COMMIT", 6) == 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_step(sqlite3_stmt* statement) {
  using Step = int (*)(sqlite3_stmt*);
  static const Step real = reinterpret_cast<Step>(dlsym(RTLD_NEXT, "sqlite3_step"));
  if (failShelfCommit && isShelfCommit(statement)) {
    failShelfCommit = false;
    return SQLITE_IOERR;
  }
  return real(statement);
}

namespace {

TEST(ShelfDeleteFault, AShelfWhoseOwnRowFailsAfterItsBooksWentStandsEmptyAndTellsItsBooksWent) {
  lumeno::testing::TemporaryHome home;
  const std::filesystem::path books = home.path() / "books";
  std::filesystem::create_directories(books);
  VantiroRegistry::create()->setBookFolder(lumeno::fromNativePath(books));
  const FW::RefPtr<Shelvane> library = Shelvane::create();
  auto shelf = BookshelfDTO::create();
  shelf->setName(u"넷째");
  ASSERT_TRUE(library->insertBookshelf(shelf.get()));
  const std::filesystem::path file = books / "B00000001001.bpub";
  lumeno::testing::writeFile(file, "book");
  auto row = DownloadDTO::create();
  row->setBookNum(u"B00000001");
  row->setSplitNum(u"001");
  row->setFileType(u"A");
  row->setDownloadTime(100);
  row->setFileName(lumeno::fromNativePath(file));
  ASSERT_TRUE(library->insertDownload(row.get()));
  auto book = BookDTO::create();
  book->setDownloadId(row->getId());
  book->setBookshelfId(shelf->getId());
  book->setTitle(u"가나다");
  ASSERT_TRUE(library->insertBook(book.get()));

  failShelfCommit = true;
  bool booksRemoved = false;
  EXPECT_FALSE(library->deleteBookshelf(shelf.get(), &booksRemoved));
  EXPECT_FALSE(failShelfCommit) << "the shelf's row was never committed";
  EXPECT_TRUE(booksRemoved) << "its books went and the answer does not say so";
  EXPECT_TRUE(library->selectBookshelfById(shelf->getId()));
  EXPECT_EQ(library->getBookCount(shelf->getId(), true), 0);
  EXPECT_FALSE(library->selectDownload(row->getId()));
  EXPECT_FALSE(std::filesystem::exists(file)) << "the book's row went, its file stayed";
}

}  // namespace
