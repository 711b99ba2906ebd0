// The shelf has the library open as long as it runs, so it writes the note
// changes another program kept: a memo a reader kept while another program
// (a real sqlite3 process) held the notes file, the reader then killed,
// reaches the notes file once the file frees while only the shelf runs.
// The reader is this test program run again with one disabled test; the
// shelf is the built VantiroShelf, drawn off screen.
#include <gtest/gtest.h>
#include <signal.h>

#include "local_library.h"
#include "platform/known_folders.h"
#include "testing/held_sqlite_file.h"
#include "testing/scoped_environment.h"

namespace {

using lumeno::testing::HeldSqliteFile;
using lumeno::testing::readFile;
using lumeno::testing::waitForState;
using namespace shelvane_tests;

constexpr char16_t kBook[] = u"323456789";
constexpr char kReader[] = "ShelfKeptChangesProgram.DISABLED_AReaderKeepingAMemo";

ShelvaneReadInfo highlight() { return note(2, 500, 520); }

// The reader: it opens the library and, once the notes file is held, saves
// a memo (which must be kept), says so, and waits to be killed.
TEST(ShelfKeptChangesProgram, DISABLED_AReaderKeepingAMemo) {
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  GiveSignal("opened");
  ASSERT_TRUE(AwaitSignal("held"));
  ShelvaneReadInfo changed = highlight();
  setText(changed.memo, u"책꽂이가 씀");
  GiveSignal("saved", table->updateMemo(table, kBook, kSplit, kType, &changed) == 1 ? "1" : "0");
  for (;;) pause();
}

TEST(ShelfKeptChanges, AMemoAKilledReaderKeptIsWrittenByTheShelfOnceTheFileFrees) {
  lumeno::testing::TemporaryHome home;
  {
    auto settings = VantiroRegistry::create();
    settings->setUserInfoSync(false);
    settings->setMigrated(true);  // no first-start import before the window
    Shelvane_Tag* table = Shelvane_new();
    ShelvaneReadInfo marked = highlight();
    ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &marked), 1);
    table->release(table);
  }

  const pid_t reader = RunProgram(kReader);
  ASSERT_TRUE(AwaitSignal("opened"));
  auto holder = std::make_unique<HeldSqliteFile>(notesFile(), HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder->held());
  GiveSignal("held");
  ASSERT_TRUE(AwaitSignal("saved"));
  ASSERT_EQ(readFile(Signal("saved")), "1") << "the memo was not answered saved";
  ASSERT_EQ(kill(reader, SIGKILL), 0);
  EXPECT_EQ(lumeno::testing::exitStatus(reader), -1) << "killed";
  ASSERT_TRUE(std::filesystem::exists(keptChangesFile()));

  const lumeno::testing::ScopedEnvironment offScreen("QT_QPA_PLATFORM", "offscreen");
  const std::string program = (lumeno::programFolder() / "VantiroShelf").string();
  const pid_t shelf = lumeno::testing::inChild([&] {
    execl(program.c_str(), "VantiroShelf", static_cast<char*>(nullptr));
    return 127;
  });
  ASSERT_GT(shelf, 0);
  holder->release();
  EXPECT_TRUE(waitForState(
      [] { return NoteRows(u"memo = '책꽂이가 씀'") == 1 && !std::filesystem::exists(keptChangesFile()); }, pause20ms))
      << NoteRows(u"memo = '책꽂이가 씀'") << " memo rows";
  kill(shelf, SIGKILL);
  lumeno::testing::exitStatus(shelf);
}

}  // namespace
