// Two programs writing notes into one readinfo.db at once, while a third
// connection holds the file's write lock for a moment: every insert must
// land, none may fail quietly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "db/readinfo.h"
#include "db/sqlite.h"
#include "db_test_support.h"
#include "testing/child_process.h"

namespace {

constexpr int kNotesPerWriter = 500;

using lumeno::testing::exitStatus;
using lumeno::testing::inChild;

TEST(ReadInfoProcesses, TwoWritersAndAnExclusiveHolderLoseNoNote) {
  lumeno::testing::TemporaryHome home;  // a private lock folder for the named mutex
  lumeno::testing::ScratchFolder scratch;
  const auto path = dbtest::databasePath(scratch, u"readinfo.db");
  ReadInfoDAO::create(path);  // the schema exists before the race starts

  int lockTaken[2];
  ASSERT_EQ(pipe(lockTaken), 0);
  const pid_t holder = inChild([&] {
    auto db = SQLiteDatabase::create(path);
    if (!db->open() || !db->beginTransaction()) return 1;
    char signal = 1;
    if (write(lockTaken[1], &signal, 1) != 1) return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    db->setTransactionSuccessful();
    const bool committed = db->endTransaction();
    db->close();
    return committed ? 0 : 3;
  });
  char signal = 0;
  ASSERT_EQ(read(lockTaken[0], &signal, 1), 1);

  pid_t writers[2];
  for (int writer = 0; writer < 2; ++writer) {
    writers[writer] = inChild([&] {
      auto dao = ReadInfoDAO::create(path);
      int failures = 0;
      for (int i = 0; i < kNotesPerWriter; ++i) {
        auto record = ReadInfoDTO::create();
        record->setDownloadId(writer + 1);
        record->setBookNum(u"B'1");
        record->setSplitNum(u"001");
        record->setFileType(u"0");
        record->setInfoType(ReadInfoDTO::kBookmark);
        record->setMarkPosition(i);
        if (!dao->insertReadInfo(record.get(), library_files::ChangeOrder::now()) || record->getId() <= 0) ++failures;
      }
      return failures > 100 ? 100 : failures;
    });
  }
  EXPECT_EQ(exitStatus(holder), 0);
  for (pid_t writer : writers) EXPECT_EQ(exitStatus(writer), 0) << "failed inserts in writer " << writer;

  auto dao = ReadInfoDAO::create(path);
  auto all = dao->selectByBookFile(u"B'1", u"001", u"0");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 2u * kNotesPerWriter);
  EXPECT_EQ(dao->selectByDownloadId(1)->size(), size_t{kNotesPerWriter});
  close(lockTaken[0]);
  close(lockTaken[1]);
}

}  // namespace
