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
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "db/readinfo.h"
#include "local_library.h"
#include "platform/text.h"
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

// Whether the program that makes the change opens the library before
// another program holds the notes file, or while it does (it then never
// reads the rows), or while it does and reads the book's notes once that
// hold ends, before the hold it changes under.
enum class Open { Free, Held, HeldThenRead };

// The program of the held case: opens the library (once the file is held
// when it is to open under the hold), reads the book's notes when it is to
// read them once the file frees, makes the change once the file is held,
// says whether it was saved, and waits to be killed.
TEST(ChangeOrderProgram, DISABLED_ChangesUnderAHoldAndWaitsForItsEnd) {
  std::istringstream what(readFile(Signal("change")));
  int kind = 0, open = 0;
  int64_t noteTime = 0;
  what >> kind >> noteTime >> open;
  if (Open(open) != Open::Free) ASSERT_TRUE(AwaitSignal("held"));
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  GiveSignal("opened");
  if (Open(open) == Open::HeldThenRead) {
    ASSERT_TRUE(AwaitSignal("freed"));
    table->listReadInfo(table, kBook, kSplit, kType);
    ASSERT_FALSE(table->listUnreadable(table));
    GiveSignal("read");
  }
  ASSERT_TRUE(AwaitSignal(Open(open) == Open::HeldThenRead ? "held again" : "held"));
  const int saved = change(table, Kind(kind), noteTime);
  GiveSignal("saved", saved == 1 ? "1" : "0");
  for (;;) pause();
}

// Makes the change in a program of its own under a hold, kills it once it
// answered, and frees the file; whether it was answered saved.  A program
// opened free meets `beforeTheHold` between its open and the hold.
bool savedByAKilledProgram(Kind kind, int64_t noteTime, Open open = Open::Free,
                           const std::function<void()>& beforeTheHold = {}) {
  for (const char* name : {"opened", "held", "freed", "read", "held again", "saved"})
    std::filesystem::remove(Signal(name));
  GiveSignal("change", std::to_string(int(kind)) + " " + std::to_string(noteTime) + " " + std::to_string(int(open)));
  const pid_t program = RunProgram(kKilled);
  std::unique_ptr<HeldSqliteFile> holder;
  const auto hold = [&](const char* signal) {
    holder = std::make_unique<HeldSqliteFile>(notesFile(), HeldSqliteFile::Hold::Exclusive);
    EXPECT_TRUE(holder->held());
    GiveSignal(signal);
  };
  if (open != Open::Free) hold("held");
  EXPECT_TRUE(AwaitSignal("opened"));
  if (open == Open::Free && beforeTheHold) beforeTheHold();
  if (open == Open::Free) hold("held");
  if (open == Open::HeldThenRead) {
    holder.reset();
    GiveSignal("freed");
    EXPECT_TRUE(AwaitSignal("read"));
    hold("held again");
  }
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

// A library whose place and highlight were written again after they were
// first made, the place last.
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
  ShelvaneReadInfo stored = place(120, now);
  ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &stored), 1);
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

// The memo a killed program kept, opened as `open` says; another write
// of it made while the memo waits stands once the file frees.
void laterWriteWhileAKeptMemoWaits(Open open) {
  lumeno::testing::TemporaryHome home;
  const int64_t now = int64_t(std::time(nullptr));
  makeChangedLibrary(now);
  ASSERT_TRUE(savedByAKilledProgram(Kind::Memo, now, open)) << "not answered saved";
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

// A change written in the notes file while a change kept before it still
// waits (a write that looked before the change was kept, or one of the
// store's) is the later: the kept change does not replace it, whether the
// program that kept it read the rows as it opened or, opened under a hold,
// only as it read the book's notes afterwards.
TEST(ChangeOrder, AWriteMadeWhileAKeptChangeWaitsIsLaterThanIt) {
  for (const auto& [openName, open] :
       {std::pair{"opened free", Open::Free}, {"read after a hold", Open::HeldThenRead}}) {
    SCOPED_TRACE(openName);
    laterWriteWhileAKeptMemoWaits(open);
  }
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

// What stands under the order file's name as a program keeps a change,
// each a way the file beside the notes file lies or is lost.
enum class OrderFile { Missing, Stale, CopiedNotes, Folder, Pipe, Garbage, PastTheLargest };

struct OrderFileCase {
  OrderFile state;
  const char* name;
  // The thing found there is set aside under a name of its own and told.
  bool setAside;
};

const OrderFileCase kOrderFiles[] = {
    {OrderFile::Missing, "missing", false},
    {OrderFile::Stale, "stale", false},
    {OrderFile::CopiedNotes, "copied_notes", false},
    {OrderFile::Folder, "folder", true},
    {OrderFile::Pipe, "pipe", true},
    {OrderFile::Garbage, "garbage", false},
    {OrderFile::PastTheLargest, "past_the_largest", false},
};

// Runs SQL on the notes file past the library module, as another program.
void onTheNotesFile(const std::u16string& sql) {
  auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
  ASSERT_TRUE(file->open());
  ASSERT_TRUE(file->execSQL(sql));
  file->close();
}

void makeOrderFile(OrderFile state) {
  switch (state) {
    case OrderFile::Missing:
      std::filesystem::remove(counterFile());
      return;
    case OrderFile::Stale:  // a copy from before the rows, as a backup brings back
      writeFile(counterFile(), "00000000000000000001\n");
      return;
    case OrderFile::CopiedNotes:  // the notes file of another computer, further on than this one
      onTheNotesFile(u"update readinfo set change_order = change_order + 1000000");
      return;
    case OrderFile::Folder:
      std::filesystem::remove(counterFile());
      std::filesystem::create_directory(counterFile());
      writeFile(counterFile() / "a person's file", "kept");
      return;
    case OrderFile::Pipe:
      std::filesystem::remove(counterFile());
      ASSERT_EQ(mkfifo(counterFile().c_str(), 0600), 0);
      return;
    case OrderFile::Garbage:
      writeFile(counterFile(), "not a count\n");
      return;
    case OrderFile::PastTheLargest:  // the file and a row at and past what the column holds
      writeFile(counterFile(), "18446744073709551615\n");
      onTheNotesFile(u"update readinfo set change_order = 9223372036854775807 where info_type = 2");
      return;
  }
}

// What stands aside of the order file's name, and its kind.
std::optional<std::filesystem::file_type> orderFileSetAside() {
  const std::string prefix = counterFile().filename().string() + ".damaged-";
  for (const auto& entry : std::filesystem::directory_iterator(counterFile().parent_path()))
    if (entry.path().filename().string().starts_with(prefix)) return entry.symlink_status().type();
  return std::nullopt;
}

// How a row of the table is named where it fails.
void PrintTo(const OrderFileCase& orderFile, std::ostream* out) { *out << "order file " << orderFile.name; }
void PrintTo(Open open, std::ostream* out) { *out << (open == Open::Held ? "opened under the hold" : "opened free"); }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class OrderFileTable : public ::testing::TestWithParam<std::tuple<OrderFileCase, Open, Case>> {};

// A program keeps a change under another program's hold, with the order
// file missing, stale, below the rows of a notes file copied in, a folder,
// a named pipe, garbage or past the largest order, having opened the
// library before the hold or under it, and is killed.  Answered saved, the
// change is in the notes file once when it frees (never dropped as older
// than rows it never saw); a folder or pipe there is set aside and told;
// no row is stamped with a wrapped order, and later saves do not write the
// order file again each time.
TEST_P(OrderFileTable, AChangeToldSavedIsInTheNotesFileOnceWhateverStandsUnderTheOrderFilesName) {
  const auto& [orderFile, open, c] = GetParam();
  lumeno::testing::TemporaryHome home;
  const int64_t now = int64_t(std::time(nullptr));
  makeChangedLibrary(now);
  makeOrderFile(orderFile.state);
  ASSERT_TRUE(savedByAKilledProgram(c.kind, now, open)) << "not answered saved";

  Shelvane_Tag* table = Shelvane_new();
  EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
  EXPECT_EQ(NoteRows(c.changed), c.kind == Kind::Delete ? 0 : 1) << "the change saved is not in the file once";
  EXPECT_EQ(NoteRows(c.before), 0) << "what the change replaced is still there";
  EXPECT_EQ(SetAsideKeptFiles(), 0u);

  // Saves made now, the file free: the second writes no order file.
  ShelvaneReadInfo later = place(40, now);
  ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &later), 1);
  struct stat first {};
  ASSERT_EQ(::lstat(counterFile().c_str(), &first), 0);
  ASSERT_TRUE(S_ISREG(first.st_mode));
  later.mark_position = 41;
  ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &later), 1);
  struct stat second {};
  ASSERT_EQ(::lstat(counterFile().c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino) << "the order file is written at every save";
  EXPECT_EQ(NoteRows(u"change_order < 0"), 0) << "an order wrapped to a negative number";
  table->release(table);

  const std::optional<std::filesystem::file_type> aside = orderFileSetAside();
  Shelvane_Tag* next = Shelvane_new();
  char16_t notice[2048] = {};
  Shelvane_takeDamageNotice(notice, 2048);
  if (orderFile.setAside) {
    ASSERT_TRUE(aside) << "what stood under the name was not set aside";
    EXPECT_EQ(*aside, orderFile.state == OrderFile::Folder ? std::filesystem::file_type::directory
                                                           : std::filesystem::file_type::fifo);
    EXPECT_NE(std::u16string_view(notice).find(u"독서 기록 변경 순서"), std::u16string_view::npos) << "not told";
  } else {
    EXPECT_FALSE(aside);
  }
  next->release(next);
}

std::string caseName(const ::testing::TestParamInfo<OrderFileTable::ParamType>& info) {
  const auto& [orderFile, open, c] = info.param;
  return std::string(orderFile.name) + (open == Open::Held ? "_openedHeld_" : "_openedFree_") + c.name;
}

INSTANTIATE_TEST_SUITE_P(ChangeOrder, OrderFileTable,
                         ::testing::Combine(::testing::ValuesIn(kOrderFiles), ::testing::Values(Open::Free, Open::Held),
                                            ::testing::ValuesIn(kCases)),
                         caseName);

// How the notes file of another computer comes under the name while a
// program has the library open: moved in over it, or copied over it in
// place (the same file, other rows).
enum class Replaced { RenamedIn, CopiedOver };

// The notes file of another computer, further on than this one: the same
// notes, their orders far above any this machine handed out.
void replaceTheNotesFile(Replaced how) {
  const std::filesystem::path other = notesFile().string() + ".other";
  std::filesystem::copy_file(notesFile(), other);
  auto file = SQLiteDatabase::create(lumeno::fromNativePath(other));
  ASSERT_TRUE(file->open());
  ASSERT_TRUE(file->execSQL(u"update readinfo set change_order = change_order + 1000000"));
  file->close();
  if (how == Replaced::RenamedIn) {
    std::filesystem::rename(other, notesFile());
  } else {
    std::filesystem::copy_file(other, notesFile(), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(other);
  }
}

// A program reads the rows as it opens; the notes file is replaced by
// another computer's; the program then changes a note under a hold and is
// killed.  What it knew of the rows was the old file's, so its change
// proves nothing against the new rows: once the file frees the change is
// in it (never dropped as older than rows the program never read), and the
// place the next open shows is the one saved.
TEST(ChangeOrder, AChangeSavedAfterTheNotesFileWasReplacedUnderTheProgramIsInTheFile) {
  const int64_t now = int64_t(std::time(nullptr));
  for (const auto& [howName, how] :
       {std::pair{"renamed in", Replaced::RenamedIn}, std::pair{"copied over", Replaced::CopiedOver}}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", notes file " + howName);
      lumeno::testing::TemporaryHome home;
      makeChangedLibrary(now);
      ASSERT_TRUE(savedByAKilledProgram(c.kind, now, Open::Free, [how = how] { replaceTheNotesFile(how); }))
          << "not answered saved";
      Shelvane_Tag* table = Shelvane_new();
      EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
      EXPECT_EQ(NoteRows(c.changed), c.kind == Kind::Delete ? 0 : 1) << "the change saved was dropped";
      EXPECT_EQ(NoteRows(c.before), 0) << "what the change replaced is still there";
      ShelvaneReadInfo shown{};
      ASSERT_EQ(table->getLastPosition(table, kBook, kSplit, kType, &shown), 1);
      EXPECT_EQ(shown.mark_position, c.kind == Kind::Place ? 28 : 120) << "the place the open shows";
      table->release(table);
    }
  }
}

// Rows or the order file carrying an order at the bound (the largest, the
// one just below it) or past it: damage, which the saves after it write
// over.  Every save goes on, with the file free and under a hold that
// ends, and no order wraps.
TEST(ChangeOrder, SavesGoOnWhenRowsOrTheOrderFileCarryAnOrderAtTheBoundOrPastIt) {
  constexpr uint64_t kBound = uint64_t(1) << 62;
  const int64_t now = int64_t(std::time(nullptr));
  for (const uint64_t order : {kBound - 1, kBound, kBound + 1}) {
    for (const bool inRows : {true, false}) {
      SCOPED_TRACE((inRows ? "rows at " : "order file at ") + std::to_string(order));
      lumeno::testing::TemporaryHome home;
      makeChangedLibrary(now);
      if (inRows) {
        onTheNotesFile(u"update readinfo set change_order = " + lumeno::utf8ToUtf16(std::to_string(order)));
      } else {
        char line[32];
        std::snprintf(line, sizeof line, "%020llu\n", static_cast<unsigned long long>(order));
        writeFile(counterFile(), line);
      }
      Shelvane_Tag* table = Shelvane_new();
      ShelvaneReadInfo page = place(30, now);
      for (int save = 0; save < 3; ++save) {
        page.mark_position = 30 + save;
        EXPECT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &page), 1) << "free, save " << save;
        EXPECT_EQ(change(table, Kind::Colour, now), 1) << "free, save " << save;
      }
      {
        HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
        ASSERT_TRUE(holder.held());
        for (int save = 0; save < 3; ++save) {
          page.mark_position = 40 + save;
          EXPECT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &page), 1) << "held, save " << save;
        }
        EXPECT_EQ(change(table, Kind::Memo, now), 1) << "held";
      }
      EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
      EXPECT_EQ(NoteRows(u"info_type = 0 and mark_position = 42"), 1);
      EXPECT_EQ(NoteRows(u"info_type = 2 and color = 9 and memo = '나중'"), 1);
      EXPECT_EQ(NoteRows(u"change_order < 0"), 0) << "an order wrapped to a negative number";
      page.mark_position = 50;
      EXPECT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &page), 1) << "after the hold";
      EXPECT_EQ(SetAsideKeptFiles(), 0u);
      table->release(table);
    }
  }
}

}  // namespace
