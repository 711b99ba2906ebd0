// A shelf's delete killed at each of its steps, against a real library in a
// temporary home: a child process deletes the shelf and is killed at a
// chosen point (its own `sqlite3_step`, `remove` and `unlink` stand before
// the real ones, so the point is exact), then the library is opened as the
// shelf's start opens it and the left delete finished.  The delete is
// either whole (the shelf and its books, rows and files, gone) or, when the
// kill came before its books' rows were kept, not begun at all; no file it
// named stands without a row, and no other book is touched.
#include <dlfcn.h>
#include <signal.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "testing/child_process.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;

enum class KillAt { None, DownloadCommit, ShelfCommit, BookFileRemoval, RecordRemoval };

// Set in the child only.
KillAt killAt = KillAt::None;
int removalsBeforeKill = 0;
std::string bookFolderName;

[[noreturn]] void killNow() {
  raise(SIGKILL);
  for (;;) pause();
}

bool isCommitOf(sqlite3_stmt* statement, std::string_view file) {
  const char* name = sqlite3_db_filename(sqlite3_db_handle(statement), "main");
  const char* sql = sqlite3_sql(statement);
  return name && sql && std::string_view(name).ends_with(file) && strncasecmp(sql, "COMMIT", 6) == 0;
}

void beforeRemoval(const char* path) {
  const std::string_view removed(path);
  if (killAt == KillAt::BookFileRemoval && removed.starts_with(bookFolderName) && --removalsBeforeKill == 0)
    killNow();
  if (killAt == KillAt::RecordRemoval && fs::path(removed).filename().string().starts_with("bookshelf-delete-"))
    killNow();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_step(sqlite3_stmt* statement) {
  using Step = int (*)(sqlite3_stmt*);
  static const Step real = reinterpret_cast<Step>(dlsym(RTLD_NEXT, "sqlite3_step"));
  if ((killAt == KillAt::DownloadCommit && isCommitOf(statement, "/download.db")) ||
      (killAt == KillAt::ShelfCommit && isCommitOf(statement, "/bookshelf.db")))
    killNow();
  return real(statement);
}

extern "C" __attribute__((visibility("default"))) int remove(const char* path) noexcept {
  using Remove = int (*)(const char*);
  static const Remove real = reinterpret_cast<Remove>(dlsym(RTLD_NEXT, "remove"));
  beforeRemoval(path);
  return real(path);
}

extern "C" __attribute__((visibility("default"))) int unlink(const char* path) noexcept {
  using Unlink = int (*)(const char*);
  static const Unlink real = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
  beforeRemoval(path);
  return real(path);
}

namespace {

// A library of two shelves in a temporary home: the shelf to delete holds
// two books and a serial of two episodes, each file with a cover beside
// it; the other shelf holds one book and its cover.
class CutShelfDelete : public ::testing::Test {
 protected:
  // A new library in place of the last.
  void makeLibrary() {
    fs::remove_all(library_files::libraryFolder());
    fs::remove_all(books);
    doomedFiles.clear();
    fs::create_directories(books);
    VantiroRegistry::create()->setBookFolder(lumeno::fromNativePath(books));
    const FW::RefPtr<Shelvane> library = Shelvane::create();
    doomedShelf = addShelf(*library, u"지울 책장");
    keptShelf = addShelf(*library, u"남길 책장");
    addBook(*library, doomedShelf, u"B00000001", {}, DownloadDTO::kSingleItem);
    addBook(*library, doomedShelf, u"B00000002", {}, DownloadDTO::kSingleItem);
    const FW::RefPtr<DownloadDTO> head =
        addRow(*library, u"B00000020", u"SE0000001", u"", DownloadDTO::kSerialGroup, false);
    auto headBook = BookDTO::create();
    headBook->setDownloadId(head->getId());
    headBook->setBookshelfId(doomedShelf);
    headBook->setTitle(u"연재");
    ASSERT_TRUE(library->insertBook(headBook.get()));
    for (const char16_t* split : {u"001", u"002"}) {
      const FW::RefPtr<DownloadDTO> row =
          addRow(*library, u"B00000020", u"SE0000001", split, DownloadDTO::kSerialGroup, true);
      auto episode = SerialDTO::create();
      episode->setDownloadId(row->getId());
      episode->setBookshelfId(doomedShelf);
      episode->setTitle(u"연재 화");
      episode->setSerialCount(2);
      ASSERT_TRUE(library->insertSerial(episode.get()));
    }
    for (const char* name : {"B00000001001", "B00000002001", "SE0000001001", "SE0000001002"}) {
      doomedFiles.push_back(books / (std::string(name) + ".bpub"));
      doomedFiles.push_back(books / (std::string(name) + ".jpg"));
    }
    addBook(*library, keptShelf, u"B00000009", {}, DownloadDTO::kSingleItem);
    keptFiles = {books / "B00000009001.bpub", books / "B00000009001.jpg"};
    for (const fs::path& file : doomedFiles) ASSERT_TRUE(fs::exists(file)) << file;
  }

  static int32_t addShelf(Shelvane& library, std::u16string_view name) {
    auto shelf = BookshelfDTO::create();
    shelf->setName(std::u16string(name));
    EXPECT_TRUE(library.insertBookshelf(shelf.get()));
    return shelf->getId();
  }

  // A download row with its file <number><split>.bpub and the file's cover.
  FW::RefPtr<DownloadDTO> addRow(Shelvane& library, std::u16string_view bookNum, std::u16string_view serialNum,
                                 std::u16string_view splitNum, int32_t itemClass, bool withFile) {
    auto row = DownloadDTO::create();
    row->setServiceType(DownloadDTO::kPackageFormat | itemClass | 1);
    row->setBookNum(std::u16string(bookNum));
    row->setSerialNum(std::u16string(serialNum));
    row->setSplitNum(std::u16string(splitNum));
    row->setFileType(u"A");
    if (withFile) {
      const std::u16string stem = std::u16string(serialNum.empty() ? bookNum : serialNum) + std::u16string(splitNum);
      const fs::path file = books / lumeno::toNativePath(stem + u".bpub");
      lumeno::testing::writeFile(file, "book");
      lumeno::testing::writeFile(fs::path(file).replace_extension(".jpg"), "cover");
      row->setFileName(lumeno::fromNativePath(file));
    }
    EXPECT_TRUE(library.insertDownload(row.get()));
    return row;
  }

  void addBook(Shelvane& library, int32_t shelfId, std::u16string_view bookNum, std::u16string_view serialNum,
               int32_t itemClass) {
    const FW::RefPtr<DownloadDTO> row = addRow(library, bookNum, serialNum, u"001", itemClass, true);
    auto book = BookDTO::create();
    book->setDownloadId(row->getId());
    book->setBookshelfId(shelfId);
    book->setTitle(u"책");
    EXPECT_TRUE(library.insertBook(book.get()));
  }

  // The records of deletes under way in the library folder.
  static std::vector<fs::path> recordsLeft() {
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(library_files::libraryFolder()))
      if (entry.path().filename().string().starts_with("bookshelf-delete-")) left.push_back(entry.path());
    return left;
  }

  lumeno::testing::TemporaryHome home;
  const fs::path books = home.path() / "books";
  int32_t doomedShelf = 0;
  int32_t keptShelf = 0;
  std::vector<fs::path> doomedFiles;
  std::vector<fs::path> keptFiles;
};

TEST_F(CutShelfDelete, TheNextStartFinishesWhatTheKillCutOrFindsItNeverBegun) {
  const struct Case {
    const char* name;
    KillAt at;
    int removals;           // for BookFileRemoval: killed at this removal of a book file
    bool begun;             // whether the books' rows were kept before the kill
    bool downloadedAgain;   // a row names the first book's file again before the start
  } cases[] = {
      {"killed before the books' rows were kept", KillAt::DownloadCommit, 0, false, false},
      {"killed between the books' rows and the shelf's row", KillAt::ShelfCommit, 0, true, false},
      {"killed after both rows, before any file went", KillAt::BookFileRemoval, 1, true, false},
      {"killed when some files had gone", KillAt::BookFileRemoval, 4, true, false},
      {"killed after the files, before the record went", KillAt::RecordRemoval, 0, true, false},
      {"a file downloaded again before the start", KillAt::BookFileRemoval, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeLibrary();
    const pid_t child = lumeno::testing::inChild([&] {
      killAt = c.at;
      removalsBeforeKill = c.removals;
      bookFolderName = (books / "").string();
      const FW::RefPtr<Shelvane> library = Shelvane::create();
      const FW::RefPtr<BookshelfDTO> shelf = library->selectBookshelfById(doomedShelf);
      if (!shelf) return 2;
      library->deleteBookshelf(shelf.get());
      return 0;
    });
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the delete ran past its kill point";
    ASSERT_EQ(recordsLeft().size(), 1u) << "killed before the delete began";

    if (c.downloadedAgain) {
      const FW::RefPtr<Shelvane> reader = Shelvane::create();
      auto row = DownloadDTO::create();
      row->setBookNum(u"B00000001");
      row->setSplitNum(u"001");
      row->setFileType(u"A");
      row->setFileName(lumeno::fromNativePath(doomedFiles[0]));
      ASSERT_TRUE(reader->insertDownload(row.get()));
    }

    // The shelf's start.
    const FW::RefPtr<Shelvane> library = Shelvane::create();
    const std::optional<int32_t> finished = library->finishInterruptedBookshelfDeletes();
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(*finished, 1);
    EXPECT_TRUE(recordsLeft().empty());

    const FW::RefPtr<BookshelfDTO> shelf = library->selectBookshelfById(doomedShelf);
    if (c.begun) {
      EXPECT_FALSE(shelf) << "the shelf whose delete was begun still stands";
      EXPECT_EQ(library->getBookCount(doomedShelf, true), 0);
    } else {
      ASSERT_TRUE(shelf) << "a delete never begun took the shelf";
      EXPECT_EQ(shelf->getName(), u"지울 책장");
      EXPECT_EQ(library->getBookCount(doomedShelf, true), 3);
      EXPECT_EQ(library->selectSerialList(u"SE0000001", sortOptionTable()[6], sortDirectionTable()[0])->size(), 2u);
    }
    for (size_t i = 0; i < doomedFiles.size(); ++i) {
      // The first book's file and its cover, named by a row again.
      const bool listed = !c.begun || (c.downloadedAgain && i < 2);
      EXPECT_EQ(fs::exists(doomedFiles[i]), listed) << doomedFiles[i];
    }
    EXPECT_TRUE(library->selectBookshelfById(keptShelf));
    EXPECT_EQ(library->getBookCount(keptShelf, true), 1);
    for (const fs::path& file : keptFiles) EXPECT_TRUE(fs::exists(file)) << file;

    // Finished once: a later start finds nothing left.
    EXPECT_EQ(library->finishInterruptedBookshelfDeletes(), std::optional<int32_t>(0));
  }
}

// Records left by no delete of ours: torn, garbled, or naming what no
// delete of book files may touch.  A record that does not read deletes
// nothing and goes; a file that is not a store number's file inside the
// book folder stays, whatever a record names.
TEST_F(CutShelfDelete, ARecordThatDoesNotReadOrNamesForeignFilesDeletesNothingOfThem) {
  const lumeno::testing::ScratchFolder elsewhere;
  const struct Case {
    const char* name;
    std::string record;  // %SHELF% stands for the doomed shelf's id
    bool shelfGoes;
  } cases[] = {
      {"torn before its end", "bookshelf-delete 1\nshelf %SHELF%\nname 지울 책장\nfile %BOOK%\n", false},
      {"garbled", "bookshelf-delete 1\nshelf %SHELF%\nname 지울 책장\nfile %BOOK%\nend\n\x01\x02\n", false},
      {"another shelf's id inside", "bookshelf-delete 1\nshelf 999\nname 지울 책장\nfile %BOOK%\nend\n", false},
      {"an unknown escape", "bookshelf-delete 1\nshelf %SHELF%\nname 지울\\q책장\nfile %BOOK%\nend\n", false},
      {"foreign files only",
       "bookshelf-delete 1\nshelf %SHELF%\nname 지울 책장\nfile %OUTSIDE%\nfile %NOTES%\nfile %FOLDER%\nfile "
       "%UP%\nfile %LIBRARY%\nfile %SECOND%\nend\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeLibrary();
    const fs::path outside = elsewhere.path() / "B00000001001.bpub";
    lumeno::testing::writeFile(outside, "not ours");
    const fs::path notes = books / "my notes.txt";
    lumeno::testing::writeFile(notes, "not a book");
    fs::create_directories(books / "B00000007001.dir");
    // Book files no row lists: the first is named by every record, the
    // second only by the one that reads.
    const fs::path orphan = books / "B00000008001.bpub";
    const fs::path secondOrphan = books / "B00000008002.bpub";
    lumeno::testing::writeFile(orphan, "book");
    lumeno::testing::writeFile(secondOrphan, "book");
    std::string text = c.record;
    const auto put = [&](std::string_view key, const std::string& value) {
      for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    };
    put("%SHELF%", std::to_string(doomedShelf));
    put("%BOOK%", orphan.string());
    put("%OUTSIDE%", outside.string());
    put("%NOTES%", notes.string());
    put("%SECOND%", secondOrphan.string());
    const fs::path list = lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile));
    put("%LIBRARY%", list.string());
    put("%FOLDER%", (books / "B00000007001.dir").string());
    put("%UP%", (books / ".." / "B00000001001.bpub").string());
    lumeno::testing::writeFile(home.path() / "B00000001001.bpub", "above the books");
    lumeno::testing::writeFile(library_files::libraryFolder() / ("bookshelf-delete-" + std::to_string(doomedShelf)),
                               text);

    const FW::RefPtr<Shelvane> library = Shelvane::create();
    ASSERT_TRUE(library->finishInterruptedBookshelfDeletes().has_value());
    EXPECT_TRUE(recordsLeft().empty());
    EXPECT_EQ(!library->selectBookshelfById(doomedShelf), c.shelfGoes);
    EXPECT_TRUE(fs::exists(orphan));
    EXPECT_NE(fs::exists(secondOrphan), c.shelfGoes);
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(notes));
    EXPECT_TRUE(fs::exists(books / "B00000007001.dir"));
    EXPECT_TRUE(fs::exists(home.path() / "B00000001001.bpub"));
    EXPECT_TRUE(fs::exists(list));
  }
}

// A left delete whose shelf's row another program holds is kept, told as
// that hold, and finished by a later call once the file frees; the
// person's new delete of the shelf, still shown, finishes it first or is
// refused whole, so the files the first one named are never forgotten.
TEST_F(CutShelfDelete, AHeldShelvesFileKeepsTheDeleteForALaterCall) {
  for (const bool deletedAgain : {false, true}) {
    SCOPED_TRACE(deletedAgain ? "the shelf deleted again" : "the next start");
    makeLibrary();
    const pid_t child = lumeno::testing::inChild([&] {
      killAt = KillAt::ShelfCommit;
      const FW::RefPtr<Shelvane> library = Shelvane::create();
      library->deleteBookshelf(library->selectBookshelfById(doomedShelf).get());
      return 0;
    });
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const FW::RefPtr<Shelvane> library = Shelvane::create();
    const FW::RefPtr<BookshelfDTO> shelf = library->selectBookshelfById(doomedShelf);
    ASSERT_TRUE(shelf);
    const auto finish = [&] {
      return deletedAgain ? library->deleteBookshelf(shelf.get()) : library->finishInterruptedBookshelfDeletes() == 1;
    };
    {
      lumeno::testing::HeldSqliteFile holder(
          lumeno::toNativePath(library_files::libraryFile(library_files::kBookshelfFile)),
          lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
      const BusyWait aTry(100, BusyWait::HeldMemory::Ignored);
      EXPECT_FALSE(finish());
      EXPECT_EQ(lastSQLiteFailure(), SQLiteFailure::Busy);
      EXPECT_EQ(recordsLeft().size(), 1u);
      for (const fs::path& file : doomedFiles) EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_TRUE(finish());
    EXPECT_FALSE(library->selectBookshelfById(doomedShelf));
    for (const fs::path& file : doomedFiles) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : keptFiles) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(recordsLeft().empty());
  }
}

}  // namespace
