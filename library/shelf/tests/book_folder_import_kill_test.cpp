// The first-start import killed at its writes: a child process runs the
// import and kills itself just before its n-th write statement, round after
// round on the same library, until one round runs to its end; every book file
// must then have its entry.  And the start-up repair of a library an older
// import left with file rows but no entries, also under another program's
// hold.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "bookpackage/package_writer.h"
#include "db/library_files.h"
#include "db_testing/busy_sleeps.h"
#include "db/sqlite.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "shelf/book_folder_import.h"
#include "shelf_store.h"
#include "testing/held_sqlite_file.h"
#include "testing/kill_at_sqlite_write.h"

namespace shelf {
namespace {

namespace fs = std::filesystem;

void writePackage(const fs::path& file, const std::string& title) {
  fs::create_directories(file.parent_path());
  std::string error;
  ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(
      file, {{"text.txt", "본문 " + title}}, {{"title", title}, {"author", "작가"}, {"user_id", "1000001"}}, &error))
      << error;
}

// The file's key as the import reads it from its name.
struct BookFile {
  fs::path path;
  std::u16string number;  // book number, or serial number for an episode
  std::u16string split;
  bool serial = false;
};

// Deletes every entry of a file row, as SQLite itself would see the library
// after a kill between the row's write and its entry's.
void deleteEntries(int32_t downloadId) {
  const fs::path file = library_files::libraryFolder() / lumeno::utf16ToUtf8(library_files::kDownloadFile);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  for (const char* table : {"book", "series", "serial"}) {
    const std::string sql = std::string("delete from ") + table + " where download_id = " + std::to_string(downloadId);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(db);
}

bool hasEntry(Shelvane& library, const BookFile& file) {
  if (file.serial) return library.selectSerialByFile(file.number, file.split, u"0").notNull();
  return library.selectBookByBookFile(file.number, file.split, u"0").notNull() ||
         library.selectSeriesByFile(file.number, file.split, u"0").notNull();
}

class ImportKillTest : public ::testing::Test {
 protected:
  ImportKillTest() {
    const fs::path shelfFolder = lumeno::documentsFolder() / "Book" / "기본책꽂이";
    // Single books the store knows no series of, in two folders, serial
    // episodes, and the two volumes of a series the store lists.
    for (int index = 1; index <= 4; ++index) {
      const std::string number = std::to_string(300000000 + index);
      add(shelfFolder / (index % 2 ? "소설" : "시") / (number + "01.qzb"), number, "01", false);
    }
    for (int index = 1; index <= 2; ++index) {
      const std::string split = "00" + std::to_string(index);
      add(shelfFolder / "연재" / ("se0002" + split + ".qzb"), "se0002", split, true);
    }
    add(shelfFolder / "시리즈" / "10000001101.qzb", "100000011", "01", false);
    add(shelfFolder / "시리즈" / "10000001202.qzb", "100000012", "02", false);
  }

  void add(const fs::path& path, const std::string& number, const std::string& split, bool serial) {
    writePackage(path, path.stem().string());
    files_.push_back({path, lumeno::utf8ToUtf16(number), lumeno::utf8ToUtf16(split), serial});
  }

  // Runs the import in a child killed before its `writes`-th write; true
  // when it was killed, false when it ran to its end.
  static bool importKilledAt(long writes) {
    const pid_t child = fork();
    if (child == 0) {
      // Armed once the library files are open, so kills land in the import.
      auto shelf = VantiroShelf::create(false);
      lumeno::testing::sqliteWritesBeforeKill = writes;
      const bool completed = BookFolderImport(shelf).run().completed;
      _exit(completed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return false;
  }

  // What a kill between an older import's two writes left: the files' rows
  // without their entries.
  static void leaveWithoutEntries(Shelvane& library, std::initializer_list<const BookFile*> files) {
    for (const BookFile* file : files) {
      auto download = file->serial ? library.selectDownloadBySerialNum(file->number, file->split, u"0")
                                   : library.selectDownloadByBookNum(file->number, file->split, u"0");
      ASSERT_TRUE(download) << file->path;
      deleteEntries(download->getId());
      ASSERT_FALSE(hasEntry(library, *file));
    }
  }

  tests::ShelfStore store_;
  std::vector<BookFile> files_;
};

TEST_F(ImportKillTest, NoBookIsLostWhateverWriteTheImportIsKilledAt) {
  // Kill points cycle through the first 1..8 writes of each round, so over
  // the rounds every write of a file's merge is hit at some offset.
  int killed = 0;
  for (long round = 0; importKilledAt(1 + round % 8); ++round) {
    ++killed;
    ASSERT_LT(round, 500) << "the import makes no progress between kills";
  }
  EXPECT_GT(killed, static_cast<int>(files_.size())) << "kill points tried";
  RecordProperty("kill_points", killed);

  auto shelf = VantiroShelf::create(false);
  EXPECT_TRUE(BookFolderImport(shelf).run().completed);
  Shelvane& library = *shelf->getLibrary();
  for (const auto& file : files_) EXPECT_TRUE(hasEntry(library, file)) << file.path;
  const auto orphans = library.selectFileRowsWithoutEntry();
  EXPECT_TRUE(!orphans || orphans->empty());
  std::cout << "kill points tried: " << killed << "\n";
}

TEST_F(ImportKillTest, AStartCompletesFileRowsAnOlderImportLeftWithoutEntries) {
  auto shelf = VantiroShelf::create(false);
  ASSERT_TRUE(BookFolderImport(shelf).run().completed);
  Shelvane& library = *shelf->getLibrary();
  const BookFile& single = files_[0];
  const BookFile& episode = files_[4];
  const BookFile& volume = files_[6];
  ASSERT_NO_FATAL_FAILURE(leaveWithoutEntries(library, {&single, &episode, &volume}));

  EXPECT_EQ(BookFolderImport(shelf).repairFileRowsWithoutEntry(), 3);
  for (const BookFile* file : {&single, &episode, &volume}) EXPECT_TRUE(hasEntry(library, *file)) << file->path;
  const auto book = library.selectBookByBookFile(single.number, single.split, u"0");
  ASSERT_TRUE(book);
  EXPECT_EQ(book->getTitle(), u"30000000101");
  EXPECT_EQ(book->getBookshelfId(), library.selectBookshelfByName(u"소설")->getId());
  const auto series = library.selectSeriesByFile(volume.number, volume.split, u"0");
  ASSERT_TRUE(series);
  EXPECT_EQ(series->getSeriesNum(), u"200000001");
  EXPECT_EQ(BookFolderImport(shelf).repairFileRowsWithoutEntry(), 0) << "nothing left to complete";
}

// The repair runs on the shelf's window thread at every start.  Under
// another program's hold of the list, of any kind, it gives up after one
// short wait, not after the busy time-out at each of its books; the books
// stay as they were and the next start completes them.
TEST_F(ImportKillTest, TheRepairGivesUpUnderAnotherProgramsHoldAndTheNextStartCompletesIt) {
  using Hold = lumeno::testing::HeldSqliteFile::Hold;
  auto shelf = VantiroShelf::create(false);
  ASSERT_TRUE(BookFolderImport(shelf).run().completed);
  Shelvane& library = *shelf->getLibrary();
  const fs::path list = library_files::libraryFolder() / lumeno::utf16ToUtf8(library_files::kDownloadFile);
  for (const auto& [hold, name] :
       {std::pair{Hold::Read, "read"}, {Hold::Immediate, "write"}, {Hold::Exclusive, "exclusive"}}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(leaveWithoutEntries(library, {&files_[0], &files_[4], &files_[6]}));
    {
      lumeno::testing::HeldSqliteFile holder(list, hold);
      ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
      const dbtest::BusySleeps sleeps;
      EXPECT_EQ(BookFolderImport(shelf).repairFileRowsWithoutEntry(), 0);
      EXPECT_LE(sleeps.sleptOn(std::this_thread::get_id()), sleeps.allowedForAWindowThread());
    }
    for (const BookFile* file : {&files_[0], &files_[4], &files_[6]}) EXPECT_FALSE(hasEntry(library, *file));
    EXPECT_EQ(BookFolderImport(shelf).repairFileRowsWithoutEntry(), 3) << "the next start";
  }
}

}  // namespace
}  // namespace shelf
