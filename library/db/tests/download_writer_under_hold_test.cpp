// Three programs meet over the download list: one (a real sqlite3
// process) holds its write lock, the shelf's writer records a finished
// download (its file named inside the rows' transaction) and waits out the
// hold, and a third reads the list a hundred times.  The writer waits with
// the lock between programs let go, whether in short tries (as the shelf's
// library view writes) or in its thread's whole wait (as any other caller
// of the batch), so the reader reads all its hundred times while the
// writer still waits; once the hold ends the writer records the file.  A
// hold that outlasts the writer's wait is told as the cause of its
// failure, with nothing recorded and the file not named.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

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
#include "testing/state_wait.h"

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

enum class Writer { InShortTries, InOneWait };

// The shelf's finished-download write: the received file takes its name
// inside the rows' transaction.  In short tries for as long as a writer
// waits, as the library view writes it off the window's thread; or made as
// any caller makes the batch.  Made again while the hold lasts when
// `untilWritten`.  The first time it waits for the hold (and asks whether
// it is to stop), a byte goes to `waiting`.
int recordTheDownload(Writer writer, bool untilWritten, int32_t downloadId, const fs::path& received,
                      const fs::path& named, int waiting) {
  bool told = false;
  const auto tellsItsWait = [&] {
    if (!told) told = write(waiting, "w", 1) == 1;
    return false;
  };
  const BusyWait::EndedWhen tellsTheBatchsWait(tellsItsWait);
  auto library = Shelvane::create();
  const auto record = [&] {
    return library->recordDownloadedFile(downloadId, lumeno::fromNativePath(named), 5000, [&] {
      std::error_code error;
      fs::rename(received, named, error);
      return !error;
    });
  };
  const auto write = [&] {
    return writer == Writer::InShortTries ? writeWaitingOutHolds(record, tellsItsWait) : record();
  };
  bool recorded = write();
  while (!recorded && untilWritten && lastSQLiteFailure() == SQLiteFailure::Busy) recorded = write();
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

// A library with one book not downloaded yet, its received file waiting
// for its name, and another program holding the download list.  Every
// program of the library runs in a child of its own: a lock file this
// program opened would be shared with the children it starts, and their
// locks between programs would be one.
class DownloadWriterUnderHold : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(received) << "book";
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
    ASSERT_GT(downloadId, 0);
    holder.emplace(lumeno::toNativePath(downloadFile()), HeldSqliteFile::Hold::Immediate);
    ASSERT_TRUE(holder->held());
  }

  // Starts the writer and waits until it waits for the hold.
  pid_t startWriter(Writer writer, bool untilWritten) {
    int waiting[2];
    if (pipe(waiting) != 0) return -1;
    const pid_t pid = lumeno::testing::inChild([&] {
      close(waiting[0]);
      return recordTheDownload(writer, untilWritten, downloadId, received, named, waiting[1]);
    });
    close(waiting[1]);
    char mark = 0;
    const bool waited = read(waiting[0], &mark, 1) == 1;
    close(waiting[0]);
    EXPECT_TRUE(waited) << "the writer never waited for the hold";
    return pid;
  }

  std::u16string recordedFile() {
    return dbtest::Inspect(downloadFile())
        .text(u"select file_name from download where id = " + lumeno::utf8ToUtf16(std::to_string(downloadId)));
  }

  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder books;
  const fs::path received = books.path() / "10000003101.bpub.part";
  const fs::path named = books.path() / "10000003101.bpub";
  int32_t downloadId = -1;
  std::optional<HeldSqliteFile> holder;
};

class ReadsWhileTheWriterWaits : public DownloadWriterUnderHold, public ::testing::WithParamInterface<Writer> {};

TEST_P(ReadsWhileTheWriterWaits, AnotherProgramReadsTheListAHundredTimesAndTheWriteIsMadeOnceTheHoldEnds) {
  const pid_t writer = startWriter(GetParam(), true);
  ASSERT_GT(writer, 0);
  const pid_t reader = lumeno::testing::inChild([] { return readTheListAHundredTimes(); });
  int readerStatus = 0;
  const bool readerEnded =
      lumeno::testing::waitForState([&] { return waitpid(reader, &readerStatus, WNOHANG) == reader; },
                                    [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
  EXPECT_TRUE(readerEnded) << "the reads waited for the writer's wait";
  if (!readerEnded) kill(reader, SIGKILL);
  if (readerEnded) {
    EXPECT_TRUE(WIFEXITED(readerStatus) && WEXITSTATUS(readerStatus) == 0) << "a read of the list failed";
    int status = 0;
    EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer stopped waiting before the hold ended";
  } else {
    lumeno::testing::exitStatus(reader);
  }

  holder.reset();
  EXPECT_EQ(lumeno::testing::exitStatus(writer), kRecorded) << "the write failed once the hold ended";
  EXPECT_TRUE(fs::exists(named));
  EXPECT_FALSE(fs::exists(received));
  EXPECT_EQ(recordedFile(), lumeno::fromNativePath(named));
}

INSTANTIATE_TEST_SUITE_P(Writers, ReadsWhileTheWriterWaits, ::testing::Values(Writer::InShortTries, Writer::InOneWait),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                           return info.param == Writer::InShortTries ? "InShortTries" : "InOneWait";
                         });

TEST_F(DownloadWriterUnderHold, AHoldOutlastingTheWritersWaitIsToldAndNothingIsRecorded) {
  const pid_t writer = startWriter(Writer::InShortTries, false);
  ASSERT_GT(writer, 0);
  EXPECT_EQ(lumeno::testing::exitStatus(writer), kToldHeld) << "the write's failure was not told as the hold";
  EXPECT_TRUE(holder->held());
  holder.reset();
  EXPECT_FALSE(fs::exists(named)) << "the file took its name with no row listing it";
  EXPECT_TRUE(fs::exists(received));
  EXPECT_EQ(recordedFile(), u"");
}

}  // namespace
