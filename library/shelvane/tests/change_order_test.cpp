// Which of two note changes is the later is the order this machine's
// programs made them, whatever the clocks say: every kind of change (place,
// add, memo, colour, delete) of a note whose own time lies ahead of the
// clock, behind it or at it, made with the notes file free, under a real
// sqlite3 process's exclusive hold that outlives the program that made it
// (killed), or under a hold freed while the program runs, is in the notes
// file exactly once after it was answered saved.  Two kept places: the
// later one stands whatever their times.  The program killed under the
// hold is this test program run again with one disabled test.
#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <string>

#include "local_library.h"
#include "testing/held_sqlite_file.h"

namespace {

using lumeno::testing::HeldSqliteFile;
using lumeno::testing::readFile;
using lumeno::testing::waitForState;
using namespace shelvane_tests;

constexpr char16_t kBook[] = u"323456789";
constexpr char kKilled[] = "ChangeOrderProgram.DISABLED_ChangesUnderAHoldAndWaitsForItsEnd";
constexpr int64_t kYear = 365 * 24 * 3600;

enum class Kind { Place, Add, Memo, Colour, Delete };
enum class File { Free, HeldPastTheProgram, HeldThenFreed };

struct Case {
  Kind kind;
  const char* name;
  // What the notes file holds once the change is in it, exactly once (a
  // deleted note: not at all).
  const char16_t* changed;
  const char16_t* before;  // what the change replaces: none left
};

const Case kCases[] = {
    {Kind::Place, "place", u"info_type = 0 and mark_position = 28", u"info_type = 0 and mark_position <> 28"},
    {Kind::Add, "add", u"info_type = 1 and mark_position = 700 and deleted_yn = 'N'", u"0"},
    {Kind::Memo, "memo", u"info_type = 2 and memo = '나중'", u"info_type = 2 and ifnull(memo, '') <> '나중'"},
    {Kind::Colour, "colour", u"info_type = 2 and color = 9", u"info_type = 2 and color <> 9"},
    {Kind::Delete, "delete", u"info_type = 2", u"info_type = 2"},
};

ShelvaneReadInfo highlightAt(int64_t time) {
  ShelvaneReadInfo record = note(2, 500, 520);
  record.mark_time = time;
  return record;
}

// A fresh library whose place and highlight carry the note's own time.
void makeLibrary(int64_t noteTime) {
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* table = Shelvane_new();
  ShelvaneReadInfo stored = place(100, noteTime);
  ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &stored), 1);
  ShelvaneReadInfo marked = highlightAt(noteTime);
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &marked), 1);
  table->release(table);
}

// The change of that kind, as the reader makes it now: a place of the
// clock's time, a note's change with the note's own record; 1 when saved.
int change(Shelvane_Tag* table, Kind kind, int64_t noteTime) {
  ShelvaneReadInfo record = highlightAt(noteTime);
  switch (kind) {
    case Kind::Place:
      record = place(28, int64_t(std::time(nullptr)));
      return table->saveLastPosition(table, kBook, kSplit, kType, &record);
    case Kind::Add:
      record = note(1, 700, 0);
      record.mark_time = noteTime;
      return table->addReadInfo(table, kBook, kSplit, kType, &record);
    case Kind::Memo:
      setText(record.memo, u"나중");
      return table->updateMemo(table, kBook, kSplit, kType, &record);
    case Kind::Colour:
      record.color = 9;
      return table->updateColor(table, kBook, kSplit, kType, &record);
    case Kind::Delete:
      table->deleteReadInfo(table, kBook, kSplit, kType, &record);
      return table->lastWriteFailure(table) == SHELVANE_WRITE_DONE ? 1 : 0;
  }
  return 0;
}

// The program of the held case: opens the library, makes the change once
// the file is held, says whether it was saved, and waits to be killed.
TEST(ChangeOrderProgram, DISABLED_ChangesUnderAHoldAndWaitsForItsEnd) {
  const std::string what = readFile(Signal("change"));
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  GiveSignal("opened");
  ASSERT_TRUE(AwaitSignal("held"));
  const int saved = change(table, Kind(std::stoi(what)), std::stoll(what.substr(what.find(' ') + 1)));
  GiveSignal("saved", saved == 1 ? "1" : "0");
  for (;;) pause();
}

// Makes the change in a program of its own under a hold, kills it once it
// answered, and frees the file; whether it was answered saved.
bool savedByAKilledProgram(Kind kind, int64_t noteTime) {
  for (const char* name : {"opened", "held", "saved"}) std::filesystem::remove(Signal(name));
  GiveSignal("change", std::to_string(int(kind)) + " " + std::to_string(noteTime));
  const pid_t program = RunProgram(kKilled);
  EXPECT_TRUE(AwaitSignal("opened"));
  HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
  EXPECT_TRUE(holder.held());
  GiveSignal("held");
  EXPECT_TRUE(AwaitSignal("saved"));
  const bool saved = readFile(Signal("saved")) == "1";
  kill(program, SIGKILL);
  lumeno::testing::exitStatus(program);
  EXPECT_TRUE(std::filesystem::exists(keptChangesFile())) << "answered saved under the hold, but not kept";
  return saved;
}

TEST(ChangeOrder, AChangeToldSavedIsInTheFileOnceWhateverTheNoteTimeAndTheHold) {
  const int64_t now = int64_t(std::time(nullptr));
  const std::pair<const char*, int64_t> times[] = {{"ahead", now + kYear}, {"behind", now - kYear}, {"now", now}};
  const std::pair<const char*, File> files[] = {{"free", File::Free},
                                                {"held past the program", File::HeldPastTheProgram},
                                                {"held then freed", File::HeldThenFreed}};
  for (const Case& c : kCases) {
    for (const auto& [timeName, noteTime] : times) {
      for (const auto& [fileName, file] : files) {
        SCOPED_TRACE(std::string(c.name) + ", note time " + timeName + ", file " + fileName);
        lumeno::testing::TemporaryHome home;
        makeLibrary(noteTime);
        Shelvane_Tag* table = nullptr;
        if (file == File::HeldPastTheProgram) {
          ASSERT_TRUE(savedByAKilledProgram(c.kind, noteTime)) << "not answered saved";
          table = Shelvane_new();
        } else {
          table = Shelvane_new();
          std::unique_ptr<HeldSqliteFile> holder;
          if (file == File::HeldThenFreed)
            holder = std::make_unique<HeldSqliteFile>(notesFile(), HeldSqliteFile::Hold::Exclusive);
          ASSERT_EQ(change(table, c.kind, noteTime), 1) << "not answered saved";
        }
        EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
        EXPECT_EQ(NoteRows(c.changed), c.kind == Kind::Delete ? 0 : 1) << "the change saved is not in the file once";
        EXPECT_EQ(NoteRows(c.before), 0) << "what the change replaced is still there";
        table->release(table);
      }
    }
  }
}

// Two places kept under one hold, the first dated a year ahead (the clock
// was ahead), the second dated now: the second was made later and stands,
// in the file and for the next open.
TEST(ChangeOrder, TwoKeptPlacesTheLaterMadeStandsWhateverTheirTimes) {
  lumeno::testing::TemporaryHome home;
  const int64_t now = int64_t(std::time(nullptr));
  makeLibrary(now - kYear);
  Shelvane_Tag* table = Shelvane_new();
  {
    HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
    ShelvaneReadInfo ahead = place(10, now + kYear);
    ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &ahead), 1);
    ShelvaneReadInfo later = place(28, now);
    ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &later), 1);
    ShelvaneReadInfo shown{};
    ASSERT_EQ(table->getLastPosition(table, kBook, kSplit, kType, &shown), 1);
    EXPECT_EQ(shown.mark_position, 28) << "read under the hold";
  }
  EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
  EXPECT_EQ(NoteRows(u"info_type = 0 and mark_position = 28"), 1);
  EXPECT_EQ(NoteRows(u"info_type = 0 and mark_position <> 28"), 0);
  ShelvaneReadInfo shown{};
  ASSERT_EQ(table->getLastPosition(table, kBook, kSplit, kType, &shown), 1);
  EXPECT_EQ(shown.mark_position, 28);
  table->release(table);
}

}  // namespace
