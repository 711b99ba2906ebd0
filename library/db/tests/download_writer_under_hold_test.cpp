// Three programs meet over the download list: one (a real sqlite3
// process) holds its write lock, the shelf's writer records a finished
// download (its file named inside the rows' transaction, tried again and
// again for as long as a writer waits), and a third reads the list a
// hundred times.  The writer waits with the lock between programs let go,
// so the reader reads all its hundred times while the writer still waits;
// the writer then records the file once the hold ends within its wait, and
// fails and tells the hold as the cause (nothing recorded, the file not
// named) when the hold outlasts it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/sort_order.h"
#include "db/sqlite.h"
#include "db/write_waiting_out_holds.h"
#include "db_test_support.h"
#include "platform/paths.h"
#include "testing/child_process.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;
using lumeno::testing::HeldSqliteFile;

constexpr int32_t kShelf = 1;
constexpr int kReads = 100;

// The writer's exit status.
constexpr int kRecorded = 0;
constexpr int kToldHeld = 2;

std::u16string downloadFile() { return library_files::libraryFile(library_files::kDownloadFile); }

// One bought book on shelf 1, not downloaded yet: its download row's id.
int32_t makeLibraryWithABook() {
  auto library = Shelvane::create();
  auto row = DownloadDTO::create();
  row->setServiceType(1);
  row->setBookNum(u"100000031");
  row->setSplitNum(u"01");
  row->setFileType(u"A");
  if (!library->insertDownload(row.get())) return -1;
  auto book = BookDTO::create();
  book->setDownloadId(row->getId());
  book->setBookshelfId(kShelf);
  book->setTitle(u"받은 책");
  if (!library->insertBook(book.get())) return -1;
  return row->getId();
}

// The shelf's finished-download write, as its library view makes it off
// the window's thread: the received file takes its name inside the rows'
// transaction.  The first time a statement waits for another program's
// hold (and asks whether the writer is to stop), a byte goes to `waiting`.
int recordTheDownload(int32_t downloadId, const fs::path& received, const fs::path& named, int waiting) {
  bool told = false;
  const auto tellsItsWait = [&] {
    if (!told) told = write(waiting, "w", 1) == 1;
    return false;
  };
  auto library = Shelvane::create();
  const bool recorded = writeWaitingOutHolds(
      [&] {
        return library->recordDownloadedFile(downloadId, lumeno::fromNativePath(named), 5000, [&] {
          std::error_code error;
          fs::rename(received, named, error);
          return !error;
        });
      },
      tellsItsWait);
  if (recorded) return kRecorded;
  return lastSQLiteFailure() == SQLiteFailure::Busy ? kToldHeld : 1;
}

// Reads the shelf's list of books a hundred times; 0 when every read
// listed the book.
int readTheListAHundredTimes() {
  auto library = Shelvane::create();
  for (int i = 0; i < kReads; ++i) {
    const auto books = library->selectBookList(kShelf, DownloadDAO::kAllBooks, true,
                                               sortOptionTable()[kDefaultSortIndex], sortDirectionTable()[0], 0, 10);
    if (!books || books->size() != 1) return 1;
  }
  return 0;
}

struct Case {
  const char* name;
  bool holdEndsWithinTheWait;
};

class DownloadWriterUnderHold : public ::testing::TestWithParam<Case> {};

TEST_P(DownloadWriterUnderHold, AnotherProgramReadsTheListWhileTheWriterWaits) {
  const Case& c = GetParam();
  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder books;
  const fs::path received = books.path() / "10000003101.bpub.part";
  const fs::path named = books.path() / "10000003101.bpub";
  std::ofstream(received) << "book";
  // Every program of the library runs in a child of its own: a lock file
  // this program opened would be shared with the children it starts, and
  // their locks between programs would be one.
  int32_t downloadId = -1;
  {
    int made[2];
    ASSERT_EQ(pipe(made), 0);
    const pid_t maker = lumeno::testing::inChild([&] {
      const int32_t id = makeLibraryWithABook();
      return write(made[1], &id, sizeof id) == sizeof id ? 0 : 1;
    });
    ASSERT_EQ(lumeno::testing::exitStatus(maker), 0);
    ASSERT_EQ(read(made[0], &downloadId, sizeof downloadId), static_cast<ssize_t>(sizeof downloadId));
    close(made[0]);
    close(made[1]);
  }
  ASSERT_GT(downloadId, 0);

  std::optional<HeldSqliteFile> holder(std::in_place, lumeno::toNativePath(downloadFile()),
                                       HeldSqliteFile::Hold::Immediate);
  ASSERT_TRUE(holder->held());

  int waiting[2];
  ASSERT_EQ(pipe(waiting), 0);
  const pid_t writer = lumeno::testing::inChild([&] {
    close(waiting[0]);
    return recordTheDownload(downloadId, received, named, waiting[1]);
  });
  close(waiting[1]);
  char mark = 0;
  ASSERT_EQ(read(waiting[0], &mark, 1), 1) << "the writer never waited for the hold";
  close(waiting[0]);

  const pid_t reader = lumeno::testing::inChild([] { return readTheListAHundredTimes(); });
  EXPECT_EQ(lumeno::testing::exitStatus(reader), 0) << "a read of the list failed";
  int status = 0;
  const pid_t ended = waitpid(writer, &status, WNOHANG);
  EXPECT_EQ(ended, 0) << "the reader's reads waited for the writer's wait to end";
  const auto writerStatus = [&] {
    return ended == writer ? (WIFEXITED(status) ? WEXITSTATUS(status) : -1) : lumeno::testing::exitStatus(writer);
  };

  if (c.holdEndsWithinTheWait) {
    holder.reset();
    EXPECT_EQ(writerStatus(), kRecorded) << "the write failed once the hold ended";
    EXPECT_TRUE(fs::exists(named));
    EXPECT_FALSE(fs::exists(received));
    dbtest::Inspect library(downloadFile());
    EXPECT_EQ(
        library.text(u"select file_name from download where id = " + lumeno::utf8ToUtf16(std::to_string(downloadId))),
        lumeno::fromNativePath(named));
  } else {
    EXPECT_EQ(writerStatus(), kToldHeld) << "the write's failure was not told as the hold";
    EXPECT_TRUE(holder->held());
    holder.reset();
    EXPECT_FALSE(fs::exists(named)) << "the file took its name with no row listing it";
    EXPECT_TRUE(fs::exists(received));
    dbtest::Inspect library(downloadFile());
    EXPECT_EQ(library.number(u"select count(*) from download where file_name is not null and file_name <> ''"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Holds, DownloadWriterUnderHold,
                         ::testing::Values(Case{"HoldEndsWithinTheWait", true}, Case{"HoldOutlastsTheWait", false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
