// The shelf's first start while another program (a real sqlite3 process)
// holds the notes file for reading or for writing, so the file's schema
// cannot be made: the window's thread waits one moment for the hold at
// most, its own library opening and the library module the shelf keeps
// open for kept note changes together.  The sleeps counted are those
// SQLite asked on the window's thread, not the clock.
#include <gtest/gtest.h>

#include <thread>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "db_testing/busy_sleeps.h"
#include "kept_note_changes_writer.h"
#include "main_dlg.h"
#include "platform/paths.h"
#include "shelf_fixture.h"
#include "testing/held_sqlite_file.h"

namespace lumeno::shelfapp {
namespace {

using lumeno::testing::HeldSqliteFile;

class StartUnderAHold : public ::testing::TestWithParam<HeldSqliteFile::Hold> {};

TEST_P(StartUnderAHold, TheWindowsThreadWaitsOneMomentAtMost) {
  testing::ShelfSurroundings surroundings;
  surroundings.markMigrated();  // no import dialog: the window's own start alone
  library_files::makeLibraryFolder();
  HeldSqliteFile holder(toNativePath(library_files::libraryFile(library_files::kReadInfoFile)), GetParam());
  ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
  const dbtest::BusySleeps sleeps;
  const BusyWait windowWait(BusyWait::kWindowWaitMs);
  CMainDlg window;
  ASSERT_TRUE(window.onInitDialog(false, false));
  const KeptNoteChangesWriter keptNoteChanges;
  EXPECT_LE(sleeps.sleptOn(std::this_thread::get_id()).count(), BusyWait::kWindowWaitMs);
}

INSTANTIATE_TEST_SUITE_P(ReadAndWrite, StartUnderAHold,
                         ::testing::Values(HeldSqliteFile::Hold::Read, HeldSqliteFile::Hold::Immediate),
                         [](const auto& hold) { return hold.param == HeldSqliteFile::Hold::Read ? "Read" : "Write"; });

}  // namespace
}  // namespace lumeno::shelfapp
