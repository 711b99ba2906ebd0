// Which of two note changes is the later is the order this machine's
// programs made them, whatever the clocks say: every kind of change (place,
// add, memo, colour, delete) of a note whose own time lies ahead of the
// clock, behind it or at it, made with the notes file free, under a real
// sqlite3 process's exclusive hold that outlives the program that made it
// (killed), or under a hold freed while the program runs, is in the notes
// file exactly once after it was answered saved.  Two kept places: the
// later one stands whatever their times.  The program killed under the
// hold is this test program run again with one disabled test.
//
// The same holds when the file that counts the order beside the notes file
// is lost, damaged or older than the rows, and when the order meets
// another program's writes, kept changes and kills: a change told saved is
// in the file once, and a change made after it stands.
#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <string>

#include "db/readinfo.h"
#include "local_library.h"
#include "testing/held_sqlite_file.h"

namespace {

using lumeno::testing::HeldSqliteFile;
using lumeno::testing::readFile;
using lumeno::testing::waitForState;
using lumeno::testing::writeFile;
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

// Makes the change with the notes file as `file` says, and the library
// open for what is checked after it; null when the change was not
// answered saved.
Shelvane_Tag* changedWithTheFile(File file, Kind kind, int64_t noteTime) {
  if (file == File::HeldPastTheProgram) return savedByAKilledProgram(kind, noteTime) ? Shelvane_new() : nullptr;
  Shelvane_Tag* table = Shelvane_new();
  std::unique_ptr<HeldSqliteFile> holder;
  if (file == File::HeldThenFreed)
    holder = std::make_unique<HeldSqliteFile>(notesFile(), HeldSqliteFile::Hold::Exclusive);
  if (change(table, kind, noteTime) == 1) return table;
  table->release(table);
  return nullptr;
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
        Shelvane_Tag* table = changedWithTheFile(file, c.kind, noteTime);
        ASSERT_NE(table, nullptr) << "not answered saved";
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

// What became of the order's file beside the notes file after the rows
// were written.
enum class Counter { Missing, Empty, Garbage, Stale };

std::filesystem::path counterFile() {
  return lumeno::toNativePath(library_files::libraryFile(library_files::kChangeOrderFile));
}

void damage(Counter counter) {
  switch (counter) {
    case Counter::Missing:
      std::filesystem::remove(counterFile());
      return;
    case Counter::Empty:
      writeFile(counterFile(), "");
      return;
    case Counter::Garbage:
      writeFile(counterFile(), "not a count\n");
      return;
    case Counter::Stale:  // a copy from before the rows, as a backup brings back
      writeFile(counterFile(), "00000000000000000001\n");
      return;
  }
}

// A library whose place and highlight were written, the highlight last.
void makeChangedLibrary(int64_t now) {
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* table = Shelvane_new();
  for (const int32_t offset : {100, 110}) {
    ShelvaneReadInfo stored = place(offset, now);
    ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &stored), 1);
  }
  ShelvaneReadInfo marked = highlightAt(now);
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &marked), 1);
  marked.color = 3;
  ASSERT_EQ(table->updateColor(table, kBook, kSplit, kType, &marked), 1);
  table->release(table);
}

// The memo made later, under another program's hold (taken once what was
// kept before is written: the holder takes no hold the library's writer
// has), is written once the file frees.
void laterMemoUnderAHold(Shelvane_Tag* table, int64_t now) {
  EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
  {
    HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
    ASSERT_EQ(change(table, Kind::Memo, now), 1) << "the later memo was not answered saved";
  }
  EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
}

TEST(ChangeOrder, AChangeToldSavedAndALaterOneStandWhateverBecameOfTheOrdersFile) {
  const int64_t now = int64_t(std::time(nullptr));
  const std::pair<const char*, Counter> counters[] = {{"missing", Counter::Missing},
                                                      {"empty", Counter::Empty},
                                                      {"garbage", Counter::Garbage},
                                                      {"stale", Counter::Stale}};
  const std::pair<const char*, File> files[] = {{"free", File::Free},
                                                {"held past the program", File::HeldPastTheProgram},
                                                {"held then freed", File::HeldThenFreed}};
  for (const auto& [counterName, counter] : counters) {
    for (const auto& [fileName, file] : files) {
      SCOPED_TRACE(std::string("order file ") + counterName + ", file " + fileName);
      lumeno::testing::TemporaryHome home;
      makeChangedLibrary(now);
      damage(counter);
      Shelvane_Tag* table = changedWithTheFile(file, Kind::Place, now);
      ASSERT_NE(table, nullptr) << "not answered saved";
      laterMemoUnderAHold(table, now);
      EXPECT_EQ(NoteRows(u"info_type = 0 and mark_position = 28"), 1) << "the place told saved is not in the file";
      EXPECT_EQ(NoteRows(u"info_type = 0 and mark_position <> 28"), 0);
      EXPECT_EQ(NoteRows(u"info_type = 2 and memo = '나중'"), 1) << "the later memo did not stand";
      table->release(table);
    }
  }
}

// A change written in the notes file while a change kept before it still
// waits (a write that looked before the change was kept, or one of the
// store's) is the later: the kept change does not replace it.
TEST(ChangeOrder, AWriteMadeWhileAKeptChangeWaitsIsLaterThanIt) {
  lumeno::testing::TemporaryHome home;
  const int64_t now = int64_t(std::time(nullptr));
  makeChangedLibrary(now);
  ASSERT_TRUE(savedByAKilledProgram(Kind::Memo, now)) << "not answered saved";
  auto notes = ReadInfoDAO::create(library_files::libraryFile(library_files::kReadInfoFile));
  const auto highlights = notes->selectByBookFileAndType(kBook, kSplit, kType, 2);
  ASSERT_TRUE(highlights && highlights->size() == 1);
  ASSERT_TRUE(notes->updateMemo((*highlights)[0]->getId(), u"그 뒤", library_files::ChangeOrder::now()));
  ASSERT_TRUE(std::filesystem::exists(keptChangesFile())) << "the kept memo was written before the later one";
  Shelvane_Tag* table = Shelvane_new();
  EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
  EXPECT_EQ(NoteRows(u"info_type = 2 and memo = '그 뒤'"), 1) << "the kept memo replaced a later one";
  table->release(table);
}

// The other side of the next test: writes the highlight's memo again and
// again with the file free, says once it wrote a few hundred, and goes on
// until it is killed.
TEST(ChangeOrderProgram, DISABLED_WritesMemosUntilKilled) {
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  ShelvaneReadInfo record = highlightAt(int64_t(std::time(nullptr)));
  for (int written = 0;; ++written) {
    setText(record.memo, u"쓰기 " + std::u16string(1, char16_t(u'0' + written % 10)));
    ASSERT_EQ(table->updateMemo(table, kBook, kSplit, kType, &record), 1);
    if (written == 300) GiveSignal("written");
  }
}

// Another program writes note after note with the file free and is killed
// at some moment of a write; a change this program then keeps under a hold
// is later than all of them, though this program saw none of them.
TEST(ChangeOrder, AChangeKeptAfterAnotherProgramsWritesAndItsKillIsLaterThanThem) {
  lumeno::testing::TemporaryHome home;
  const int64_t now = int64_t(std::time(nullptr));
  makeChangedLibrary(now);
  Shelvane_Tag* table = Shelvane_new();
  std::filesystem::remove(Signal("written"));
  const pid_t writer = RunProgram("ChangeOrderProgram.DISABLED_WritesMemosUntilKilled");
  EXPECT_TRUE(AwaitSignal("written"));
  kill(writer, SIGKILL);
  lumeno::testing::exitStatus(writer);
  laterMemoUnderAHold(table, now);
  EXPECT_EQ(NoteRows(u"info_type = 2 and memo = '나중'"), 1) << "the kept memo was dropped as older";
  table->release(table);
}

}  // namespace
