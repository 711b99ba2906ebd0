// The real Lumeno program, driven as a person would (ui/automation.h),
// while another program (a real sqlite3 process) holds the notes file
// exclusively: the window answers throughout as pages turn and a bookmark,
// a highlight and a memo are saved; the program ends while the file is
// still held, and once the file frees the next library open writes every
// change once, the place the window closed on among them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader_program_driver.h"
#include "sample_books/sample_epub.h"
#include "shelvane/shelvane.h"
#include "storebook/book_folders.h"
#include "testing/automation_hub.h"
#include "testing/child_process.h"
#include "testing/held_sqlite_file.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using lumeno::testing::AutomationSession;
using lumeno::testing::exitStatus;
using lumeno::testing::showsProgress;
using lumeno::testing::startProgram;
using lumeno::testing::waitUntil;

// One value read from the notes file past the reader; -1 while it cannot
// be read.
int32_t NoteRows(const std::u16string& where) {
  auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
  if (!file->open()) return -1;
  SQLiteStatement* statement = file->compileStatement(u"select count(*) from readinfo where " + where);
  const int32_t rows = statement->simpleQueryForLong();
  const bool read = statement->getLastCode() == 100;  // SQLITE_ROW
  statement->close();
  file->close();
  return read ? rows : -1;
}

class HeldNotesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lumeno::testing::runProgramsOffscreenAndUnattended();
    VantiroRegistry::create()->setUserInfoSync(false);  // the notes file alone is looked at
  }

  // Sends a command; the time until its reply (the window's event loop
  // serves it) is a tick of the ticker.
  lumeno::testing::AutomationReply Command(AutomationSession& reader, const std::string& line) {
    const auto sent = Clock::now();
    auto reply = reader.command(line);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    longestGap = std::max(longestGap, took);
    return reply;
  }
  int Page(AutomationSession& reader) { return std::atoi(Command(reader, "get pageSlider value").status.c_str()); }
  // A drag over a line of the left page, as fractions of the window.
  void Select(AutomationSession& reader, double y) {
    const auto found = Command(reader, "find reader");
    int x = 0, top = 0, width = 0, height = 0;
    char visible[8] = {};
    std::sscanf(found.status.c_str(), "%*s %*s %7s %d %d %d %d", visible, &x, &top, &width, &height);
    Command(reader, "drag reader " + std::to_string(int(width * 0.10)) + " " + std::to_string(int(height * y)) + " " +
                        std::to_string(int(width * 0.29)) + " " + std::to_string(int(height * y)));
  }

  // A book of the library's shelf, kept under its store number.
  static std::filesystem::path LibraryBook() {
    std::filesystem::create_directories(library_files::libraryFolder());
    const std::filesystem::path folder = lumeno::toNativePath(lumeno::bookFolders().defaultShelf);
    std::filesystem::create_directories(folder);
    const std::filesystem::path book = folder / "10000000101.bpub";
    lumeno::testing::writeFile(book, lumeno::samples::makeNovelEpub(3));
    return book;
  }

  lumeno::testing::TemporaryHome home;
  std::chrono::milliseconds longestGap{0};
};

TEST_F(HeldNotesProgramTest, TheWindowAnswersWhileTheNotesFileIsHeldAndEveryChangeIsWrittenOnceItFrees) {
  lumeno::testing::AutomationHub hub;
  lumeno::testing::ScopedEnvironment automation("LUMENO_AUTOMATION", hub.socketPath().string());
  // A book of the store (its number and volume in the file name): its notes
  // are kept under its number.
  const std::filesystem::path book = home.path() / "10000000101.bpub";
  lumeno::testing::writeFile(book, lumeno::samples::makeNovelEpub(3));
  const pid_t pid = startProgram("Lumeno", {"/file:" + book.string()});
  AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(waitUntil(*reader, [&] { return !showsProgress(*reader); }));
  ASSERT_TRUE(waitUntil(*reader, [&] { return NoteRows(u"1 = 1") >= 0; }));

  lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile)),
                                         lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  longestGap = {};
  for (int turn = 0; turn < 5; ++turn) {
    const int page = Page(*reader);
    Command(*reader, "key reader PgDown");
    ASSERT_TRUE(waitUntil(*reader, [&] { return Page(*reader) > page; }));
  }
  Command(*reader, "click readerBookmark");
  Select(*reader, 0.334);
  ASSERT_TRUE(waitUntil(*reader, [&] { return reader->waitVisible("noteTip", 0ms); }));
  Command(*reader, "click tipHighlight");
  ASSERT_TRUE(waitUntil(*reader, [&] { return !reader->waitVisible("noteTip", 0ms); }));
  Select(*reader, 0.567);
  ASSERT_TRUE(waitUntil(*reader, [&] { return reader->waitVisible("noteTip", 0ms); }));
  Command(*reader, "click tipMemo");
  ASSERT_TRUE(waitUntil(*reader, [&] { return reader->waitVisible("memoDialog", 0ms); }));
  Command(*reader, "type memoText 다시 읽을 곳");
  Command(*reader, "click memoSave");
  ASSERT_TRUE(waitUntil(*reader, [&] { return !reader->waitVisible("memoDialog", 0ms); }));
  for (int tick = 0; tick < 20; ++tick) Command(*reader, "find reader");
  const int closedAt = Page(*reader);
  std::printf("[ figure   ] longest wait for the window while the notes file was held: %lld ms\n",
              static_cast<long long>(longestGap.count()));
  // Not a speed figure: a window that waited for the other program would
  // take the whole busy time-out before it answered again.
  EXPECT_LT(longestGap.count(), SQLiteDatabase::kBusyTimeoutMs) << "the window waited for the other program";
  EXPECT_TRUE(holder.held());
  EXPECT_EQ(NoteRows(u"info_type = 1"), -1) << "the holder keeps every reader out";

  // The window closes at once and the program ends while the file is still
  // held: what waits for the file is kept beside it.
  Command(*reader, "close reader");
  ASSERT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
  EXPECT_EQ(exitStatus(pid), 0);
  EXPECT_TRUE(holder.held());
  EXPECT_TRUE(
      std::filesystem::exists(lumeno::toNativePath(library_files::libraryFile(library_files::kWaitingNotesFile))));
  holder.release();

  // The next program to open the library writes them, one at a time on its
  // thread.
  Shelvane_Tag* library = Shelvane_new();
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(lumeno::testing::waitForState(
      [] {
        return !std::filesystem::exists(
            lumeno::toNativePath(library_files::libraryFile(library_files::kWaitingNotesFile)));
      },
      [] { std::this_thread::sleep_for(20ms); }));
  library->release(library);
  EXPECT_EQ(NoteRows(u"info_type = 1"), 1) << "one bookmark";
  EXPECT_EQ(NoteRows(u"info_type = 2"), 1) << "one highlight";
  EXPECT_EQ(NoteRows(u"info_type = 3 and memo = '다시 읽을 곳'"), 1) << "one memo";
  EXPECT_EQ(NoteRows(u"info_type = 0"), 1) << "one place";
  (void)closedAt;
}

// A library book the reader read to a later page and closed: its place is
// stored.  Then another program holds the notes file exclusively, and the
// reader opens the book again: the open waits a moment at most, not for the
// hold, so the book shows its first page with the message that the place
// could not be read while the file is still held; a close during an open
// ends the program at once; and the shelf, started under the hold, opens.
TEST_F(HeldNotesProgramTest, AnOpenUnderAHoldShowsTheBookAndTheCloseEndsAtOnce) {
  lumeno::testing::AutomationHub hub;
  lumeno::testing::ScopedEnvironment automation("LUMENO_AUTOMATION", hub.socketPath().string());
  const std::string argument = "/file:" + LibraryBook().string();
  {
    const pid_t pid = startProgram("Lumeno", {argument});
    AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(waitUntil(*reader, [&] { return !showsProgress(*reader); }));
    for (int turn = 0; turn < 3; ++turn) {
      const int page = Page(*reader);
      Command(*reader, "key reader PgDown");
      ASSERT_TRUE(waitUntil(*reader, [&] { return Page(*reader) > page; }));
    }
    Command(*reader, "close reader");
    ASSERT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
    EXPECT_EQ(exitStatus(pid), 0);
  }
  ASSERT_EQ(NoteRows(u"info_type = 0"), 1) << "the place is stored";
  const std::filesystem::path log = lumeno::documentsFolder() / "Book" / "lumeno.log";
  const auto logged = [&](std::u16string_view text) {
    std::error_code error;
    if (!std::filesystem::exists(log, error)) return false;
    return lumeno::cp949ToUtf16(lumeno::testing::readFile(log)).find(text) != std::u16string::npos;
  };

  lumeno::testing::HeldSqliteFile holder(
      lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile)),
      lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  {
    const pid_t pid = startProgram("Lumeno", {argument});
    AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
    ASSERT_NE(reader, nullptr);
    // The book shows while the file is still held: its first page, told.
    ASSERT_TRUE(waitUntil(*reader, [&] { return logged(u"(MID:97)"); })) << "the book did not show under the hold";
    EXPECT_TRUE(waitUntil(*reader, [&] { return !showsProgress(*reader); }));
    EXPECT_EQ(Page(*reader), 0);
    longestGap = {};
    for (int tick = 0; tick < 10; ++tick) Command(*reader, "find reader");
    std::printf("[ figure   ] longest wait for the window after an open under the hold: %lld ms\n",
                static_cast<long long>(longestGap.count()));
    // The close ends the program while the file is still held.
    Command(*reader, "close reader");
    ASSERT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
    EXPECT_EQ(exitStatus(pid), 0);
    EXPECT_TRUE(holder.held());
  }
  {
    // A close as the open begins (the window manager's close of a window
    // that shows its progress) ends the program too.
    const pid_t pid = startProgram("Lumeno", {argument});
    AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
    ASSERT_NE(reader, nullptr);
    Command(*reader, "close reader");
    ASSERT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
    EXPECT_EQ(exitStatus(pid), 0);
    EXPECT_TRUE(holder.held());
  }
  {
    const pid_t pid = startProgram("VantiroShelf", {});
    AutomationSession* shelf = hub.waitForProgram("VantiroShelf", lumeno::testing::kStateWaitLimit);
    ASSERT_NE(shelf, nullptr);
    EXPECT_TRUE(shelf->waitVisible("shelf", lumeno::testing::kStateWaitLimit)) << "the shelf did not open under the hold";
    EXPECT_TRUE(holder.held());
    Command(*shelf, "close shelf");
    EXPECT_TRUE(shelf->waitClosed(lumeno::testing::kStateWaitLimit));
    EXPECT_EQ(exitStatus(pid), 0);
  }
  holder.release();
  // The place stayed as it was.
  EXPECT_EQ(NoteRows(u"info_type = 0"), 1);
}

// A library book with a bookmark, opened while another program holds the
// notes file: its bookmarks cannot be listed then.  Once the file frees the
// bookmarked page shows its mark without a turn, and the bookmark button
// there deletes the bookmark rather than adding a second.
TEST_F(HeldNotesProgramTest, AStoredBookmarkIsMarkedOnceTheFileFreesAfterAnOpenUnderAHold) {
  lumeno::testing::AutomationHub hub;
  lumeno::testing::ScopedEnvironment automation("LUMENO_AUTOMATION", hub.socketPath().string());
  const std::string argument = "/file:" + LibraryBook().string();
  const auto turnTo = [&](AutomationSession& reader, int page) {
    while (Page(reader) < page) {
      const int shown = Page(reader);
      Command(reader, "key reader PgDown");
      if (!waitUntil(reader, [&] { return Page(reader) > shown; })) return false;
    }
    return Page(reader) == page;
  };
  int marked = 0;
  {
    const pid_t pid = startProgram("Lumeno", {argument});
    AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(waitUntil(*reader, [&] { return !showsProgress(*reader); }));
    ASSERT_TRUE(turnTo(*reader, 2));
    marked = Page(*reader);
    Command(*reader, "click readerBookmark");
    ASSERT_TRUE(reader->waitVisible("readerMark", lumeno::testing::kStateWaitLimit));
    Command(*reader, "close reader");
    ASSERT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
    EXPECT_EQ(exitStatus(pid), 0);
  }
  ASSERT_EQ(NoteRows(u"info_type = 1"), 1);

  lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile)),
                                         lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  const pid_t pid = startProgram("Lumeno", {argument});
  AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(waitUntil(*reader, [&] { return !showsProgress(*reader) && Page(*reader) == 0; }));
  ASSERT_TRUE(turnTo(*reader, marked));
  const std::string shots = std::string(LUMENO_SHOT_DIR) + "/held_notes_bookmark_";
  Command(*reader, "grab reader " + shots + "held.png");
  holder.release();
  EXPECT_TRUE(reader->waitVisible("readerMark", lumeno::testing::kStateWaitLimit)) << "the page shows its mark";
  Command(*reader, "grab reader " + shots + "freed.png");
  Command(*reader, "click readerBookmark");
  EXPECT_TRUE(waitUntil(*reader, [&] { return !reader->waitVisible("readerMark", 0ms); }));
  Command(*reader, "grab reader " + shots + "deleted.png");
  Command(*reader, "close reader");
  ASSERT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
  EXPECT_EQ(exitStatus(pid), 0);
  EXPECT_EQ(NoteRows(u"info_type = 1"), 0) << "the button deleted the bookmark, and added none";
}

}  // namespace
