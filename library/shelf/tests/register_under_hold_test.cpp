// A book file registered (as the reader registers a volume it bought)
// while another program (a real sqlite3 process) holds the download list
// in a write transaction: the registration waits for that hold without the
// library's lock between programs, so a third program reads the download
// list while the registration still waits, and once the hold ends the
// registration is made.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/sqlite.h"
#include "platform/paths.h"
#include "shelf/book_shelf.h"
#include "testing/child_process.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"

namespace shelf {
namespace {

using lumeno::testing::HeldSqliteFile;

constexpr char16_t kBook[] = u"100000031";
constexpr char16_t kSplit[] = u"01";
constexpr char16_t kType[] = u"A";
constexpr char16_t kFile[] = u"/books/10000003101.bpub";

// Registers the book file; the exit status is 0 when its rows were
// written.  The first time one of its statements waits for another
// program's hold, a byte goes to `waiting`.
int registerTheBookFile(int waiting) {
  bool told = false;
  const BusyWait::EndedWhen tellsItsWait([&] {
    if (!told) told = write(waiting, "w", 1) == 1;
    return false;
  });
  auto record = BookDTO::create();
  record->setBookNum(kBook);
  record->setSplitNum(kSplit);
  record->setFileType(kType);
  record->setServiceType(1);
  record->setFileName(kFile);
  record->setDownloadTime(5000);
  return BookShelf(Shelvane::create()).registerBook(u"1000001", *record, 1) ? 0 : 1;
}

TEST(RegisterUnderHold, AnotherProgramReadsTheDownloadListWhileTheRegistrationWaits) {
  lumeno::testing::TemporaryHome home;
  // The library's files are made by a program of their own before the
  // hold: a lock file this program opened would be shared with the
  // registrar it starts, and their locks would be one.
  ASSERT_EQ(lumeno::testing::exitStatus(lumeno::testing::inChild([] { return Shelvane::create() ? 0 : 1; })), 0);
  HeldSqliteFile holder(lumeno::toNativePath(library_files::libraryFile(library_files::kDownloadFile)),
                        HeldSqliteFile::Hold::Immediate);
  ASSERT_TRUE(holder.held());

  int waiting[2];
  ASSERT_EQ(pipe(waiting), 0);
  const pid_t registrar = lumeno::testing::inChild([&] {
    close(waiting[0]);
    return registerTheBookFile(waiting[1]);
  });
  close(waiting[1]);
  char mark = 0;
  ASSERT_EQ(read(waiting[0], &mark, 1), 1) << "the registration never waited for the hold";
  close(waiting[0]);

  // This program's read of the download list goes through the library's
  // lock between programs while the registration waits.
  auto library = Shelvane::create();
  EXPECT_FALSE(library->selectDownloadByBookNum(kBook, kSplit, kType));
  int status = 0;
  EXPECT_EQ(waitpid(registrar, &status, WNOHANG), 0) << "the registration ended before the read was let in";

  holder.release();
  EXPECT_EQ(lumeno::testing::exitStatus(registrar), 0) << "the registration was not made";
  auto row = library->selectDownloadByBookNum(kBook, kSplit, kType);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->getFileName(), kFile);
}

}  // namespace
}  // namespace shelf
