// The note changes kept while another program (a real sqlite3 process)
// holds the notes file, across programs: a change answered as saved is on
// disk before the answer and outlives a kill of its program; a kept change
// never replaces a row changed after it was made, whether the newer change
// went behind it or past it; a kept file that does not read is set aside
// and told, never deleted or written over; and a library opened while the
// thread writes a kept change that meets a damaged file ends (the two
// locks are taken in one order).  The other side of each test is a
// program of its own (this test program run again with one disabled test).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>

#include "db/shelvane.h"
#include "local_library.h"
#include "platform/text.h"
#include "testing/held_sqlite_file.h"

namespace {

using lumeno::testing::HeldSqliteFile;
using lumeno::testing::readFile;
using lumeno::testing::waitForState;
using lumeno::testing::writeFile;
using namespace shelvane_tests;

constexpr char16_t kBook[] = u"223456789";
constexpr char kWindow[] = "KeptChangesProgram.DISABLED_AWindowSavingUnderAHold";
constexpr char kOpener[] = "KeptChangesProgram.DISABLED_OpensWhileAKeptChangeMeetsDamage";

// The highlight a memo or a colour is saved on.
ShelvaneReadInfo highlight() { return note(2, 500, 520); }

// A fresh library holding the book's place and the highlight.
void makeLibrary() {
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* table = Shelvane_new();
  ShelvaneReadInfo stored = place(100, 1700000000);
  ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &stored), 1);
  ShelvaneReadInfo marked = highlight();
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &marked), 1);
  table->release(table);
}

// Runs the window below with `what` ("place", "memo" or "colour", then
// "end" or "kill"), holds the notes file once it opened the library (unless
// `held` is false), and waits until it answered its change; the file is
// still held.  The window's process id, or -1 when it did not answer saved.
pid_t WindowSaving(const std::string& what, std::unique_ptr<HeldSqliteFile>& holder, bool held = true) {
  for (const char* name : {"opened", "held", "saved"}) std::filesystem::remove(Signal(name));
  GiveSignal("change", what);
  const pid_t window = RunProgram(kWindow);
  EXPECT_TRUE(AwaitSignal("opened"));
  if (held) {
    holder = std::make_unique<HeldSqliteFile>(notesFile(), HeldSqliteFile::Hold::Exclusive);
    EXPECT_TRUE(holder->held());
  }
  GiveSignal("held");
  EXPECT_TRUE(AwaitSignal("saved"));
  return readFile(Signal("saved")) == "1" ? window : -1;
}

// The other window of the tests, a program of its own: it opens the
// library and, once the notes file is held, saves one change (which must
// be kept), says so, and then ends as a reader does, or waits to be killed.
TEST(KeptChangesProgram, DISABLED_AWindowSavingUnderAHold) {
  const std::string what = readFile(Signal("change"));
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  GiveSignal("opened");
  ASSERT_TRUE(AwaitSignal("held"));
  int saved = 0;
  if (what.starts_with("place")) {
    ShelvaneReadInfo page10 = place(10, int64_t(std::time(nullptr)));
    saved = table->saveLastPosition(table, kBook, kSplit, kType, &page10);
  } else {
    ShelvaneReadInfo changed = highlight();
    setText(changed.memo, u"먼저");
    changed.color = 5;
    saved = what.starts_with("memo") ? table->updateMemo(table, kBook, kSplit, kType, &changed)
                                     : table->updateColor(table, kBook, kSplit, kType, &changed);
  }
  GiveSignal("saved", saved == 1 ? "1" : "0");
  if (what.ends_with("kill"))
    for (;;) pause();
  table->release(table);
  Shelvane_endCloseUploads(0);  // as the reader ends
}

// A memo saved while the file is held is in the kept file when it is
// answered: the program killed at once (SIGKILL, nothing of its end runs),
// the next open writes it once the file frees.  Saved with the file free,
// it is in the notes file when answered.
TEST(KeptNoteChanges, AMemoSavedUnderAHoldIsOnDiskWhenAnsweredAndOutlivesAKill) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "free");
    lumeno::testing::TemporaryHome home;
    makeLibrary();
    std::unique_ptr<HeldSqliteFile> holder;
    const pid_t window = WindowSaving("memo kill", holder, held);
    ASSERT_GT(window, 0) << "the memo was not answered saved";
    EXPECT_EQ(std::filesystem::exists(keptChangesFile()), held) << "answered saved, but not on disk";
    ASSERT_EQ(kill(window, SIGKILL), 0);
    EXPECT_EQ(lumeno::testing::exitStatus(window), -1) << "killed";
    if (holder) holder->release();

    Shelvane_Tag* next = Shelvane_new();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(waitForState(
        [] { return NoteRows(u"memo = '먼저'") == 1 && !std::filesystem::exists(keptChangesFile()); }, pause20ms))
        << NoteRows(u"memo = '먼저'") << " memo rows";
    next->release(next);
  }
}

// Two windows on one book: the one closed during a hold leaves page 10 in
// the kept file; the other, open all along, reads on to page 28 after the
// hold and closes.  Page 28 stands, also for the next open.
TEST(KeptNoteChanges, TwoWindowsOnOneBookThePlaceReachedLastStands) {
  lumeno::testing::TemporaryHome home;
  makeLibrary();
  Shelvane_Tag* reading = Shelvane_new();
  std::unique_ptr<HeldSqliteFile> holder;
  const pid_t closed = WindowSaving("place end", holder);
  ASSERT_GT(closed, 0);
  EXPECT_EQ(lumeno::testing::exitStatus(closed), 0);
  EXPECT_TRUE(std::filesystem::exists(keptChangesFile()));
  holder->release();
  ShelvaneReadInfo page28 = place(28, int64_t(std::time(nullptr)));
  EXPECT_EQ(reading->saveLastPosition(reading, kBook, kSplit, kType, &page28), 1);
  reading->release(reading);

  Shelvane_Tag* next = Shelvane_new();
  ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
  EXPECT_EQ(NoteRows(u"info_type = 0"), 1) << "one place row";
  EXPECT_EQ(NoteRows(u"info_type = 0 and mark_position = 28"), 1) << "the place reached last stands";
  ShelvaneReadInfo shown{};
  ASSERT_EQ(next->getLastPosition(next, kBook, kSplit, kType, &shown), 1);
  EXPECT_EQ(shown.mark_position, 28);
  next->release(next);
}

// A kept place, memo or colour and a row changed after it was made past
// the kept file (an older program, the store's notes merged), whatever
// the row's time: the kept change leaves the row as it stands, and the
// open shows the row's place.
TEST(KeptNoteChanges, AKeptChangeNeverReplacesARowChangedAfterItWasMade) {
  struct Case {
    const char* what;
    // Changes the row past the library module, later than the kept change.
    std::function<void(Shelvane&, int64_t later)> changeRow;
    const char16_t* rowStands;
  };
  const auto highlightRow = [](Shelvane& library) {
    auto rows = library.selectReadInfoByBookFile(kBook, kSplit, kType);
    for (const auto& row : *rows)
      if (row->getInfoType() == 2) return row;
    return FW::RefPtr<ReadInfoDTO>();
  };
  const Case cases[] = {
      {"place",
       [](Shelvane& library, int64_t later) {
         auto row = library.selectPositionByBookFile(kBook, kSplit, kType);
         row->setMarkPosition(28);
         row->setMarkTime(later);
         ASSERT_TRUE(library.updatePosition(row.get(), library_files::ChangeOrder::now()));
       },
       u"info_type = 0 and mark_position = 28"},
      {"memo",
       [&](Shelvane& library, int64_t later) {
         auto row = highlightRow(library);
         row->setMemo(u"나중");
         row->setMarkTime(later);
         ASSERT_TRUE(library.updateReadInfo(row.get()));
       },
       u"info_type = 2 and memo = '나중'"},
      {"colour",
       [&](Shelvane& library, int64_t later) {
         auto row = highlightRow(library);
         row->setColor(7);
         row->setMarkTime(later);
         ASSERT_TRUE(library.updateReadInfo(row.get()));
       },
       u"info_type = 2 and color = 7"},
  };
  // The row's time says nothing of when it was changed here: a clock
  // corrected back, or a note of a device whose clock runs ahead.
  const int64_t now = int64_t(std::time(nullptr));
  for (const Case& c : cases) {
    for (const int64_t rowTime : {now + 60, now - 365 * 24 * 3600}) {
      SCOPED_TRACE(std::string(c.what) + (rowTime > now ? ", row dated ahead" : ", row dated behind"));
      lumeno::testing::TemporaryHome home;
      makeLibrary();
      std::unique_ptr<HeldSqliteFile> holder;
      const pid_t window = WindowSaving(std::string(c.what) + " end", holder);
      ASSERT_GT(window, 0);
      EXPECT_EQ(lumeno::testing::exitStatus(window), 0);
      holder->release();
      {
        auto library = Shelvane::create();
        c.changeRow(*library, rowTime);
      }
      Shelvane_Tag* next = Shelvane_new();
      // The open reads the place by the writer's rule, whether the kept
      // place is still waiting or written already.
      ShelvaneReadInfo shown{};
      ASSERT_EQ(next->getLastPosition(next, kBook, kSplit, kType, &shown), 1);
      EXPECT_EQ(shown.mark_position, std::string(c.what) == "place" ? 28 : 100) << "the place the open shows";
      ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
      EXPECT_EQ(NoteRows(c.rowStands), 1) << "the newer row stands";
      EXPECT_EQ(NoteRows(u"memo = '먼저' or color = 5 or (info_type = 0 and mark_position = 10)"), 0);
      next->release(next);
    }
  }
}

// A bookmark at 900 kept with change order `order`, whole and summed, in
// the line an earlier program of this release wrote (version 3).
std::string keptBookmarkLine(uint64_t order) {
  const auto hex = [](std::u16string_view text) {
    std::string digits = "\t";
    char unit[5];
    for (const char16_t c : text) {
      std::snprintf(unit, sizeof unit, "%04x", unsigned(c));
      digits += unit;
    }
    return digits;
  };
  std::string line = "3\t1" + hex(kBook) + hex(kSplit) + hex(kType) + "\t1\t0\t1700000000" + hex(kChapter) +
                     "\t900\t0" + hex(u"") + hex(u"") + "\t0" + hex(u"") + "\t" + std::to_string(order) + "\t0";
  uint64_t sum = 14695981039346656037ull;  // FNV-1a
  for (const char byte : line) sum = (sum ^ uint8_t(byte)) * 1099511628211ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(sum));
  return line + "\t" + digits + "\n";
}

// Whatever stands under the kept file's name and does not read is set
// aside as it stands (never deleted, never written over), the changes made
// meanwhile are kept in a new file and written, and the next start tells
// it.  A line whose order is past the largest is damage too: it is never
// written with an order wrapped to a negative number.  Nothing that looks
// like a temporary of the file is left behind.
TEST(KeptNoteChanges, AKeptFileThatDoesNotReadIsSetAsideAndTold) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::function<bool(const std::filesystem::path&)> keptAsItWas;
  };
  const std::string garbage = "not a change\n";
  const std::string pastTheLargest = keptBookmarkLine(18446744073709551615ull);
  const Case cases[] = {
      {"a folder", [](const auto& file) { std::filesystem::create_directory(file); },
       [](const auto& aside) { return std::filesystem::is_directory(aside); }},
      {"a named pipe", [](const auto& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
       [](const auto& aside) { return std::filesystem::is_fifo(std::filesystem::symlink_status(aside)); }},
      {"a symbolic link",
       [](const auto& file) {
         writeFile(file.parent_path() / "elsewhere", "kept");
         std::filesystem::create_symlink(file.parent_path() / "elsewhere", file);
       },
       [](const auto& aside) {
         return std::filesystem::is_symlink(aside) && readFile(aside.parent_path() / "elsewhere") == "kept";
       }},
      {"over its size limit",
       [](const auto& file) {
         writeFile(file, "x");
         std::filesystem::resize_file(file, uintmax_t(65) << 20);
       },
       [](const auto& aside) { return std::filesystem::file_size(aside) == uintmax_t(65) << 20; }},
      {"a whole line that does not read", [&](const auto& file) { writeFile(file, garbage); },
       [&](const auto& aside) { return readFile(aside) == garbage; }},
      {"a line whose order is past the largest", [&](const auto& file) { writeFile(file, pastTheLargest); },
       [&](const auto& aside) { return readFile(aside) == pastTheLargest; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lumeno::testing::TemporaryHome home;
    // Looked for once per run, as the library is first opened.
    ASSERT_TRUE(library_files::makeLibraryFolder());
    writeFile(keptChangesFile().string() + ".Ab12Cd", "a temporary an older program left");
    makeLibrary();
    c.make(keptChangesFile());

    Shelvane_Tag* table = Shelvane_new();
    // Found by the open's look, before the change: a change kept first goes
    // behind a line that does not read, and is set aside with it once written.
    ASSERT_TRUE(waitForState([] { return SetAsideKeptFiles() == 1; }, pause20ms));
    {
      HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      ShelvaneReadInfo memo = highlight();
      setText(memo.memo, u"메모");
      EXPECT_EQ(table->updateMemo(table, kBook, kSplit, kType, &memo), 1);
    }
    // The file set aside is recorded for the next open's notice once its
    // finder let the library's locks go, after the memo may have been written.
    const auto recorded = [] {
      const std::filesystem::path record = library_files::libraryFolder() / "library-recovery";
      return std::filesystem::exists(record) && readFile(record).find(".damaged-") != std::string::npos;
    };
    EXPECT_TRUE(waitForState(
        [&] { return NoteRows(u"memo = '메모'") == 1 && !std::filesystem::exists(keptChangesFile()) && recorded(); },
        pause20ms));
    table->release(table);
    ASSERT_EQ(SetAsideKeptFiles(), 1u);
    std::filesystem::path aside;
    size_t temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(keptChangesFile().parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".damaged-") != std::string::npos)
        aside = entry.path();
      else if (name.starts_with(keptChangesFile().filename().string() + "."))
        ++temporaries;
    }
    EXPECT_TRUE(c.keptAsItWas(aside)) << aside;
    EXPECT_EQ(temporaries, 0u);

    Shelvane_Tag* next = Shelvane_new();
    char16_t notice[2048] = {};
    Shelvane_takeDamageNotice(notice, 2048);
    EXPECT_NE(std::u16string_view(notice).find(u"기다리던 독서 기록 변경"), std::u16string_view::npos);
    EXPECT_NE(std::u16string_view(notice).find(lumeno::fromNativePath(aside.filename())), std::u16string_view::npos);
    next->release(next);
  }
}

// Notes kept under a hold and refused once the file frees, because a note
// already covers their place: a memo over the stored highlight (which the
// reader could not read, so it offered an empty memo) is kept aside whole,
// never dropped and never written over the stored note, and the next open
// tells it; the stored highlight and bookmark kept again unchanged are the
// same notes, and nothing is set aside for them.
TEST(KeptNoteChanges, AKeptNoteRefusedForANoteAtItsPlaceIsKeptAsideAndTold) {
  lumeno::testing::TemporaryHome home;
  makeLibrary();
  Shelvane_Tag* table = Shelvane_new();
  ShelvaneReadInfo bookmark = note(1, 300, 0);
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &bookmark), 1);
  {
    HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    ShelvaneReadInfo kept[] = {note(3, 505, 515, u"둘째"), highlight(), bookmark};
    for (ShelvaneReadInfo& change : kept) EXPECT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &change), 1);
    ASSERT_TRUE(std::filesystem::exists(keptChangesFile()));
  }
  const auto recorded = [] {
    const std::filesystem::path record = library_files::libraryFolder() / "library-recovery";
    return std::filesystem::exists(record) && readFile(record).find(".damaged-") != std::string::npos;
  };
  ASSERT_TRUE(waitForState([&] { return !std::filesystem::exists(keptChangesFile()) && recorded(); }, pause20ms))
      << "the refused memo was not kept aside";
  table->release(table);
  EXPECT_EQ(SetAsideKeptFiles(), 1u) << "only the memo is kept aside";
  EXPECT_EQ(NoteRows(u"memo = '둘째'"), 0);
  EXPECT_EQ(NoteRows(u"info_type = 2 and mark_position = 500 and mark_position_end = 520 and coalesce(memo, '') = ''"),
            1)
      << "the stored highlight stands as it was";
  EXPECT_EQ(NoteRows(u"info_type = 1"), 1);
  std::filesystem::path aside;
  for (const auto& entry : std::filesystem::directory_iterator(keptChangesFile().parent_path()))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) aside = entry.path();

  Shelvane_Tag* next = Shelvane_new();
  char16_t notice[2048] = {};
  Shelvane_takeDamageNotice(notice, 2048);
  EXPECT_NE(std::u16string_view(notice).find(u"기다리던 독서 기록 변경"), std::u16string_view::npos) << "not told";
  EXPECT_NE(std::u16string_view(notice).find(lumeno::fromNativePath(aside.filename())), std::u16string_view::npos);
  // The memo is kept whole: once its place is free, the file set aside,
  // put back under the kept name, writes it.
  ShelvaneReadInfo stored = highlight();
  next->deleteReadInfo(next, kBook, kSplit, kType, &stored);
  ASSERT_EQ(NoteRows(u"info_type = 2 and deleted_yn = 'N'"), 0);
  next->release(next);
  std::filesystem::rename(aside, keptChangesFile());
  Shelvane_Tag* last = Shelvane_new();
  EXPECT_TRUE(waitForState(
      [] {
        return NoteRows(u"info_type = 3 and mark_position = 505 and memo = '둘째'") == 1 &&
               !std::filesystem::exists(keptChangesFile());
      },
      pause20ms));
  last->release(last);
}

// Many kept changes the notes file refuses once it frees (memos of
// highlights that are gone, in five books) lie in one file set aside, in
// the kept format, and the next open tells them once, in a few lines: how
// many, of which books (a few titles), the first words of a few memos, and
// the file and folder they lie in.
TEST(KeptNoteChanges, ManyRefusedChangesLieInOneFileAndAreToldInAFewLines) {
  constexpr int kRefused = 400;
  constexpr int kBooks = 5;
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* table = Shelvane_new();
  const auto bookNum = [](int book) { return u"52345678" + std::u16string(1, char16_t(u'1' + book)); };
  for (int book = 0; book < kBooks; ++book) {
    ShelvaneBookInfo record{};
    setText(record.book_num, bookNum(book));
    setText(record.split_num, kSplit);
    setText(record.file_type, kType);
    setText(record.file_name, u"/books/" + bookNum(book) + u".bpub");
    setText(record.title, u"책 " + std::u16string(1, char16_t(u'1' + book)));
    table->registerDownload(table, &record);
  }
  {
    HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    for (int change = 0; change < kRefused; ++change) {
      const std::string number = std::to_string(change);
      ShelvaneReadInfo memo = note(2, 10 * change, 10 * change + 5);
      setText(memo.memo, u"메모 " + std::u16string(number.begin(), number.end()) +
                             u"번째: 지워진 형광펜에 남긴 아주 긴 생각은 알림에서 앞부분만 보입니다");
      ASSERT_EQ(table->updateMemo(table, bookNum(change % kBooks).c_str(), kSplit, kType, &memo), 1);
    }
  }
  ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms))
      << "the refused changes were not kept aside";
  table->release(table);
  ASSERT_EQ(SetAsideKeptFiles(), 1u) << "one file for them all";
  std::filesystem::path aside;
  for (const auto& entry : std::filesystem::directory_iterator(keptChangesFile().parent_path()))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) aside = entry.path();
  const std::string kept = readFile(aside);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), kRefused);
  EXPECT_TRUE(kept.starts_with("4\t")) << "in the kept format";

  Shelvane_Tag* next = Shelvane_new();
  std::u16string notice(4096, u'\0');
  notice.resize(size_t(std::max(0, Shelvane_takeDamageNotice(notice.data(), int32_t(notice.size())))));
  EXPECT_LE(std::count(notice.begin(), notice.end(), u'\n'), 5) << lumeno::utf16ToUtf8(notice);
  for (const std::u16string& told :
       {std::u16string(u"400개"), std::u16string(u"「책 1」, 「책 2」, 「책 3」 외"), std::u16string(u"“메모 0번째:"),
        std::u16string(u"“메모 1번째:"), lumeno::fromNativePath(aside.filename()),
        u"보관한 폴더: " + lumeno::fromNativePath(aside.parent_path())})
    EXPECT_NE(notice.find(told), std::u16string::npos) << lumeno::utf16ToUtf8(told) << " not in\n"
                                                       << lumeno::utf16ToUtf8(notice);
  EXPECT_EQ(notice.find(u"메모 3번째"), std::u16string::npos) << "a few memos only";
  Shelvane_damageNoticeSeen();
  next->release(next);
  Shelvane_Tag* last = Shelvane_new();
  EXPECT_EQ(Shelvane_takeDamageNotice(nullptr, 0), 0) << "told once";
  last->release(last);
}

// A change refused after the notice was taken (the window still showing
// it) lies in the same file and is told at the next start, alone: the
// changes seen are not told again.
TEST(KeptNoteChanges, AChangeRefusedWhileTheNoticeIsUpIsToldAtTheNextStart) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  // A memo of a highlight the file does not hold, kept under a hold and
  // refused once the file frees.
  const auto refused = [](Shelvane_Tag* table, int32_t at, std::u16string_view words) {
    {
      HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      ShelvaneReadInfo memo = note(2, at, at + 5, words);
      ASSERT_EQ(table->updateMemo(table, kBook, kSplit, kType, &memo), 1);
    }
    ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
  };
  const auto notice = [] {
    std::u16string taken(4096, u'\0');
    taken.resize(size_t(std::max(0, Shelvane_takeDamageNotice(taken.data(), int32_t(taken.size())))));
    return taken;
  };
  Shelvane_Tag* first = Shelvane_new();
  refused(first, 100, u"처음 것");
  first->release(first);

  Shelvane_Tag* second = Shelvane_new();
  const std::u16string shown = notice();
  EXPECT_NE(shown.find(u"변경 1개"), std::u16string::npos) << lumeno::utf16ToUtf8(shown);
  EXPECT_NE(shown.find(u"“처음 것”"), std::u16string::npos) << lumeno::utf16ToUtf8(shown);
  refused(second, 200, u"나중 것");
  Shelvane_damageNoticeSeen();
  second->release(second);
  EXPECT_EQ(SetAsideKeptFiles(), 1u);

  Shelvane_Tag* third = Shelvane_new();
  const std::u16string next = notice();
  EXPECT_NE(next.find(u"변경 1개"), std::u16string::npos) << lumeno::utf16ToUtf8(next);
  EXPECT_NE(next.find(u"“나중 것”"), std::u16string::npos) << lumeno::utf16ToUtf8(next);
  EXPECT_EQ(next.find(u"처음 것"), std::u16string::npos) << lumeno::utf16ToUtf8(next);
  Shelvane_damageNoticeSeen();
  third->release(third);
  Shelvane_Tag* last = Shelvane_new();
  EXPECT_EQ(Shelvane_takeDamageNotice(nullptr, 0), 0) << "told once";
  last->release(last);
}

// Where the first byte of the notes table's root page lies, which every
// look-up of a place reads.
std::vector<off_t> notesPages() {
  sqlite3* db = nullptr;
  std::vector<off_t> pages;
  if (sqlite3_open_v2(notesFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return pages;
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "pragma page_size", -1, &query, nullptr);
  sqlite3_step(query);
  const off_t pageSize = sqlite3_column_int64(query, 0);
  sqlite3_finalize(query);
  sqlite3_prepare_v2(db, "select rootpage from sqlite_master where name = 'readinfo'", -1, &query, nullptr);
  while (sqlite3_step(query) == SQLITE_ROW) pages.push_back((sqlite3_column_int64(query, 0) - 1) * pageSize);
  sqlite3_finalize(query);
  sqlite3_close(db);
  return pages;
}

// Breaks those pages (under the holder's feet).
void damageNotesPages(const std::vector<off_t>& pages) {
  const int fd = open(notesFile().c_str(), O_WRONLY);
  for (const off_t page : pages) ASSERT_EQ(pwrite(fd, "\xff", 1, page), 1);
  close(fd);
}

// The opener below, a program of its own: 100 places are kept under a
// hold; once the thread is writing them, the notes file is damaged again
// and again and the library opened each time, while the thread writes the
// kept places and meets the damage.  It ends when every kept place was
// taken.
TEST(KeptChangesProgram, DISABLED_OpensWhileAKeptChangeMeetsDamage) {
  constexpr int kPlaces = 100;
  Shelvane_Tag* table = Shelvane_new();
  {
    HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    for (int i = 0; i < kPlaces; ++i) {
      ShelvaneReadInfo page = place(1000 + i, 1700000000 + i);
      ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &page), 1);
    }
  }
  table->release(table);
  // Once the thread writes them, change after change.
  ASSERT_TRUE(waitForState([] { return NoteRows(u"info_type = 0 and mark_position >= 1000") > 0; }, [] {}));
  for (int round = 0; std::filesystem::exists(keptChangesFile()); ++round) {
    damageNotesPages(notesPages());
    // The open comes a little later each round, so that it meets the
    // thread's write of a change before, during and after its failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 6 * 4));
    Shelvane_Tag* opened = Shelvane_new();
    ASSERT_NE(opened, nullptr);
    opened->release(opened);
  }
  Shelvane_endCloseUploads(0);
}

// The interleaving of a hang for good: the main thread opens the library
// (the recovery's check takes the download list's lock, then the notes
// file's) while the thread writes a kept change that fails on a damaged
// file and asks for the recovery.  The opener ends.
TEST(KeptNoteChanges, AnOpenWhileTheThreadWritesAKeptChangeThatMeetsDamageEnds) {
  lumeno::testing::TemporaryHome home;
  makeLibrary();
  const pid_t opener = RunProgram(kOpener);
  int status = 0;
  const bool ended = waitForState([&] { return waitpid(opener, &status, WNOHANG) == opener; }, pause20ms);
  if (!ended) {
    kill(opener, SIGKILL);
    waitpid(opener, &status, 0);
  }
  ASSERT_TRUE(ended) << "the opener hung";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

namespace {

// A kept file cut at any byte (a program killed while appending, a disk
// that lost its end): the lines whole before the cut are written, the cut
// one is not, nothing is left under the name and nothing is set aside.
// But an unended text longer than any line of ours is not a cut append:
// it is set aside as it stands.
TEST(KeptNoteChanges, AKeptFileCutAnywhereWritesTheLinesWholeBeforeTheCut) {
  lumeno::testing::TemporaryHome home;
  makeLibrary();
  const std::filesystem::path notesCopy = home.path() / "readinfo.copy";
  std::filesystem::copy_file(notesFile(), notesCopy);
  std::string whole;
  const size_t threadsAtStart = threadCount();
  {
    Shelvane_Tag* table = Shelvane_new();
    HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    ShelvaneReadInfo memo = highlight();
    setText(memo.memo, u"가");
    ASSERT_EQ(table->updateMemo(table, kBook, kSplit, kType, &memo), 1);
    ShelvaneReadInfo colour = highlight();
    colour.color = 5;
    ASSERT_EQ(table->updateColor(table, kBook, kSplit, kType, &colour), 1);
    ShelvaneReadInfo page10 = place(10, 1800000000);
    ASSERT_EQ(table->saveLastPosition(table, kBook, kSplit, kType, &page10), 1);
    table->release(table);
    // Taken away while the file is held, so that no thread of the library
    // writes the changes before each cut brings its own.
    whole = readFile(keptChangesFile());
    std::filesystem::remove(keptChangesFile());
  }
  // Its writer, still trying the held file, ends once it finds nothing
  // kept; until then it could take a cut below while it is written.
  waitForTheWriterToEnd(threadsAtStart);
  std::vector<size_t> ends;
  for (size_t at = whole.find('\n'); at != std::string::npos; at = whole.find('\n', at + 1)) ends.push_back(at + 1);
  ASSERT_EQ(ends.size(), 3u);
  const std::u16string written[] = {u"memo = '가'", u"color = 5", u"info_type = 0 and mark_position = 10"};
  const size_t cuts[] = {0,           1,       ends[0] - 1, ends[0],     ends[0] + 1, (ends[0] + ends[1]) / 2,
                         ends[1] - 1, ends[1], ends[2] - 2, ends[2] - 1, ends[2]};
  for (const size_t cut : cuts) {
    SCOPED_TRACE(cut);
    std::filesystem::copy_file(notesCopy, notesFile(), std::filesystem::copy_options::overwrite_existing);
    writeFile(keptChangesFile(), whole.substr(0, cut));
    const size_t threads = threadCount();
    Shelvane_Tag* table = Shelvane_new();
    ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
    releaseAndWaitForTheWriter(table, threads);
    for (size_t line = 0; line < ends.size(); ++line)
      EXPECT_EQ(NoteRows(written[line]), cut >= ends[line] ? 1 : 0) << "line " << line;
    EXPECT_EQ(SetAsideKeptFiles(), 0u);
  }

  const std::string unended = whole + std::string(size_t(300) << 10, 'x');
  writeFile(keptChangesFile(), unended);
  const size_t threads = threadCount();
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
  releaseAndWaitForTheWriter(table, threads);
  ASSERT_EQ(SetAsideKeptFiles(), 1u);
  for (const auto& entry : std::filesystem::directory_iterator(keptChangesFile().parent_path())) {
    if (entry.path().filename().string().starts_with(keptChangesFile().filename().string() + ".damaged-")) {
      EXPECT_EQ(std::filesystem::file_size(entry.path()), unended.size());
    }
  }
}

}  // namespace
