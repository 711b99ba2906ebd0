// The first page turn (a place write) right after the reader opens the
// library, with 1,500 note changes another program kept for the notes file
// still waiting, next to the same without any, and their anchor:
//   FirstPageTurnAfterKeptChanges  the open, then one place saved while the
//                                  library's thread writes the kept
//                                  changes; the time is the place's save
//                                  (the open's is the counter "open_ms")
//   FirstPageTurnWithNoneKept      the same with no change kept
//   PageTurnWithTheFileFree        a page turn's place save once the
//                                  library is open, the notes file free:
//                                  what reading on costs a turn
//   PlaceReadAfterKeptChanges/N    the place read as the reader opens a book
//                                  while another program holds the notes
//                                  file, with the 1,500 kept changes
//                                  copied N times (1, 10, 100) in the kept
//                                  file; "peak_growth_mb" is the growth of
//                                  the process's peak memory during it
//   SqlitePlaceWrite               sqlite3 opens the notes file and updates
//                                  the place row once: the least a place
//                                  write must do
//   BookmarksOfAPageAfterKeptChanges/N  a page turn's bookmark list while
//                                  another program holds the notes file,
//                                  with 1,500 kept note changes (adds,
//                                  deletes, colours and memos of bookmarks
//                                  and highlights) copied N times (1, 10,
//                                  100) in the kept file
//   NotesAfterKeptChanges/N        the open's list of every note, the same
//   SqliteBookmarksOfAPage         sqlite3 opens the notes file and reads
//                                  the page's bookmarks: the least a list
//                                  must do
//   RefusedChangesSetAside/N       N kept memo changes (1,000, 10,000) of
//                                  highlights the notes file no longer
//                                  holds, written by the library's thread
//                                  once it opens: each is refused and set
//                                  aside; the time runs from the open until
//                                  the last is set aside ("us_per_change"
//                                  per change, "process_cpu_ms" the CPU
//                                  of all threads meanwhile,
//                                  "notice_lines" the lines of the next
//                                  open's notice)
//   SqliteInserts/N                sqlite3 inserts N rows into the notes
//                                  file, each in a transaction of its own:
//                                  the anchor of N durable writes
//   RefusedChangesSetAsideInABookOf10000Notes/N  the same N refused memos
//                                  in a book of 10,000 highlights, their
//                                  places between them: a change costs the
//                                  same whatever the notes of its book
//   SqliteInsertsInABookOf10000Notes/N  the anchor, into that notes file
// The turn after kept changes should stay near the one without: the
// thread holds the notes file's lock for one change at a time.  The place
// read and the lists grow with the kept file in proportion, their memory
// does not.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "db/library_files.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "shelvane/shelvane.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"
#include "testing/sqlite_page_bookmarks.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char16_t kBook[] = u"123456789";
constexpr char16_t kSplit[] = u"001";
constexpr char16_t kType[] = u"A";
constexpr int kKeptChanges = 1500;
constexpr char16_t kChapter[] = u"OEBPS/ch01.xhtml";

fs::path fileOf(std::u16string_view name) { return lumeno::toNativePath(library_files::libraryFile(name)); }

ShelvaneReadInfo placeAt(int32_t offset) {
  ShelvaneReadInfo record{};
  record.mark_time = int64_t(std::time(nullptr));
  const std::u16string_view chapter = kChapter;
  std::copy(chapter.begin(), chapter.end(), record.content);
  record.mark_position = offset;
  return record;
}

ShelvaneReadInfo noteAt(int32_t type, int32_t start, int32_t end) {
  ShelvaneReadInfo record = placeAt(start);
  record.info_type = type;
  record.mark_position_end = end;
  return record;
}

// The note changes of a reader at work: a bookmark and a highlight added,
// the highlight's colour and memo changed, and every other bookmark
// deleted again; 1,500 in all.  With the file free they are written, held
// they are kept.
void changeNotes(Shelvane_Tag* table, int32_t from) {
  for (int32_t at = from; at < from + kKeptChanges / 5 * 100; at += 100) {
    ShelvaneReadInfo bookmark = noteAt(1, at, 0);
    table->addReadInfo(table, kBook, kSplit, kType, &bookmark);
    ShelvaneReadInfo highlight = noteAt(2, at + 10, at + 30);
    table->addReadInfo(table, kBook, kSplit, kType, &highlight);
    highlight.color = 3;
    table->updateColor(table, kBook, kSplit, kType, &highlight);
    std::u16string_view memo = u"기억할 곳";
    std::copy(memo.begin(), memo.end(), highlight.memo);
    table->updateMemo(table, kBook, kSplit, kType, &highlight);
    if (at / 100 % 2 == 0) table->deleteReadInfo(table, kBook, kSplit, kType, &bookmark);
  }
}

// A library with the book's place, and a copy of its notes file and of a
// kept file of 1,500 place changes made while sqlite3 held the file.
struct Library {
  Library() {
    VantiroRegistry::create()->setUserInfoSync(false);
    Shelvane_Tag* table = Shelvane_new();
    ShelvaneReadInfo first = placeAt(1);
    table->saveLastPosition(table, kBook, kSplit, kType, &first);
    changeNotes(table, 0);  // the stored notes
    fs::copy_file(fileOf(library_files::kReadInfoFile), notesCopy);
    {
      lumeno::testing::HeldSqliteFile holder(fileOf(library_files::kReadInfoFile),
                                             lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      for (int turn = 0; turn < kKeptChanges; ++turn) {
        ShelvaneReadInfo page = placeAt(100 + turn);
        table->saveLastPosition(table, kBook, kSplit, kType, &page);
      }
      fs::copy_file(fileOf(library_files::kWaitingNotesFile), keptCopy);
      fs::remove(fileOf(library_files::kWaitingNotesFile));  // each measure brings its own
      changeNotes(table, 1000000);
      fs::copy_file(fileOf(library_files::kWaitingNotesFile), keptNotesCopy);
      fs::remove(fileOf(library_files::kWaitingNotesFile));
    }
    table->release(table);
  }

  lumeno::testing::TemporaryHome home;
  fs::path notesCopy = home.path() / "readinfo.copy";
  fs::path keptCopy = home.path() / "notes-waiting.copy";
  fs::path keptNotesCopy = home.path() / "notes-waiting-notes.copy";
};

const Library& library() {
  static const Library made;
  return made;
}

void firstPageTurn(benchmark::State& state, bool kept) {
  const Library& made = library();
  double openMs = 0;
  int32_t offset = 5000;
  for (auto _ : state) {
    fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
    if (kept)
      fs::copy_file(made.keptCopy, fileOf(library_files::kWaitingNotesFile), fs::copy_options::overwrite_existing);
    const auto start = Clock::now();
    Shelvane_Tag* table = Shelvane_new();
    const auto opened = Clock::now();
    ShelvaneReadInfo page = placeAt(++offset);
    benchmark::DoNotOptimize(table->saveLastPosition(table, kBook, kSplit, kType, &page));
    const auto turned = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(turned - opened).count());
    openMs += std::chrono::duration<double, std::milli>(opened - start).count();
    table->release(table);
    // The rest of the kept changes is not this measure's: they go, and the
    // thread finds nothing left after the change under way.
    std::error_code error;
    fs::remove(fileOf(library_files::kWaitingNotesFile), error);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  state.counters["open_ms"] = benchmark::Counter(openMs / double(state.iterations()));
}

void FirstPageTurnAfterKeptChanges(benchmark::State& state) { firstPageTurn(state, true); }
void FirstPageTurnWithNoneKept(benchmark::State& state) { firstPageTurn(state, false); }

// The process's peak resident memory so far, in KB.
long peakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  return 0;
}

// Measures `read` with the kept file `keptCopy` copied state.range(0)
// times standing waiting, while another program holds the notes file.
void afterKeptChanges(benchmark::State& state, const fs::path& keptCopy, void (*read)(Shelvane_Tag*)) {
  const Library& made = library();
  std::ifstream in(keptCopy, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), {});
  double grownMb = 0;
  for (auto _ : state) {
    fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
    {
      std::ofstream out(fileOf(library_files::kWaitingNotesFile), std::ios::binary | std::ios::trunc);
      for (int64_t copy = 0; copy < state.range(0); ++copy) out << kept;
    }
    // Held, so that the library's thread leaves the kept changes waiting.
    lumeno::testing::HeldSqliteFile holder(fileOf(library_files::kReadInfoFile),
                                           lumeno::testing::HeldSqliteFile::Hold::Exclusive);
    Shelvane_Tag* table = Shelvane_new();
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = peakKb();
    const auto start = Clock::now();
    read(table);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    grownMb += double(peakKb() - before) / 1024;
    holder.release();
    fs::remove(fileOf(library_files::kWaitingNotesFile));
    table->release(table);
  }
  state.counters["peak_growth_mb"] = benchmark::Counter(grownMb / double(state.iterations()));
}

void PlaceReadAfterKeptChanges(benchmark::State& state) {
  afterKeptChanges(state, library().keptCopy, [](Shelvane_Tag* table) {
    ShelvaneReadInfo shown{};
    benchmark::DoNotOptimize(table->getLastPosition(table, kBook, kSplit, kType, &shown));
  });
}

// Walks the list as the reader does.
void walk(Shelvane_Tag* table, void* list) {
  if (!list || table->beginList(table, list) <= 0) return;
  ShelvaneReadInfo record{};
  while (table->nextListItem(table, list, &record) != 0) benchmark::DoNotOptimize(record.mark_position);
}

void BookmarksOfAPageAfterKeptChanges(benchmark::State& state) {
  afterKeptChanges(state, library().keptNotesCopy, [](Shelvane_Tag* table) {
    const ShelvaneText page[] = {kChapter};
    walk(table, table->listBookmarksIn(table, kBook, kSplit, kType, page, 1));
  });
}

void NotesAfterKeptChanges(benchmark::State& state) {
  afterKeptChanges(state, library().keptNotesCopy,
                   [](Shelvane_Tag* table) { walk(table, table->listReadInfo(table, kBook, kSplit, kType)); });
}

void SqliteBookmarksOfAPage(benchmark::State& state) {
  const Library& made = library();
  fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
  for (auto _ : state) {
    const auto start = Clock::now();
    lumeno::testing::readPageBookmarksWithSqlite(fileOf(library_files::kReadInfoFile), "123456789", "001", "A",
                                                 "OEBPS/ch01.xhtml");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void PageTurnWithTheFileFree(benchmark::State& state) {
  const Library& made = library();
  fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
  Shelvane_Tag* table = Shelvane_new();
  int32_t offset = 7000;
  for (auto _ : state) {
    ShelvaneReadInfo page = placeAt(++offset);
    const auto start = Clock::now();
    const int saved = table->saveLastPosition(table, kBook, kSplit, kType, &page);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (saved != 1) {
      const std::string why = "a place was not saved: " + std::to_string(table->lastWriteFailure(table));
      state.SkipWithError(why.c_str());
      break;
    }
  }
  table->release(table);
}

void SqlitePlaceWrite(benchmark::State& state) {
  const Library& made = library();
  fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
  int offset = 9000;
  for (auto _ : state) {
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(fileOf(library_files::kReadInfoFile).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::string update =
        "update readinfo set mark_position = " + std::to_string(++offset) + " where info_type = 0";
    sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// The book of 10,000 highlights: one every 10 characters from here, five
// long, in one content file.
constexpr int32_t kBookNotesFrom = 1000000;
constexpr int kBookNotes = 10000;

// A kept file of 1,000 memo changes of highlights the notes file does not
// hold, made while sqlite3 held it, from `from` on, `step` apart.
std::string memosOfMissingHighlights(int32_t from, int32_t step) {
  const Library& made = library();
  fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
  Shelvane_Tag* table = Shelvane_new();
  std::string lines;
  {
    lumeno::testing::HeldSqliteFile holder(fileOf(library_files::kReadInfoFile),
                                           lumeno::testing::HeldSqliteFile::Hold::Exclusive);
    for (int32_t change = 0; change < 1000; ++change) {
      ShelvaneReadInfo memo = noteAt(2, from + step * change, from + step * change + 2);
      const std::u16string_view words = u"지워진 형광펜에 남긴 메모";
      std::copy(words.begin(), words.end(), memo.memo);
      table->updateMemo(table, kBook, kSplit, kType, &memo);
    }
    std::ifstream in(fileOf(library_files::kWaitingNotesFile), std::ios::binary);
    lines.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(fileOf(library_files::kWaitingNotesFile));
  }
  table->release(table);
  return lines;
}

// Beyond every note of the library.
const std::string& refusedMemos() {
  static const std::string kept = memosOfMissingHighlights(3000000, 10);
  return kept;
}

// Between the highlights of the book of 10,000, over all of it.
const std::string& refusedMemosInTheBook() {
  static const std::string kept = memosOfMissingHighlights(kBookNotesFrom + 6, 10 * kBookNotes / 1000);
  return kept;
}

// The library's notes file with the book's 10,000 highlights added, as
// sqlite3 writes them.
const fs::path& notesOfTheBook() {
  static const fs::path notes = [] {
    const fs::path file = library().home.path() / "readinfo-book.copy";
    fs::copy_file(library().notesCopy, file, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into readinfo (download_id, book_num, split_num, file_type, info_type, content, "
                       "mark_position, mark_position_end, change_order) values (0, '123456789', '001', 'A', 2, "
                       "'OEBPS/ch01.xhtml', ?, ?, 1)",
                       -1, &insert, nullptr);
    for (int32_t note = 0; note < kBookNotes; ++note) {
      sqlite3_bind_int64(insert, 1, kBookNotesFrom + 10 * note);
      sqlite3_bind_int64(insert, 2, kBookNotesFrom + 10 * note + 5);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
  }();
  return notes;
}

// The CPU time of every thread of the process so far, in ms.
double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The kept file `kept` copied to hold state.range(0) changes, written over
// the notes file `notes` by the library's thread.
void refusedChangesSetAside(benchmark::State& state, const fs::path& notes, const std::string& kept) {
  const int64_t copies = state.range(0) / 1000;
  double noticeLines = 0, cpuMs = 0;
  for (auto _ : state) {
    fs::copy_file(notes, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
    {
      std::ofstream out(fileOf(library_files::kWaitingNotesFile), std::ios::binary | std::ios::trunc);
      for (int64_t copy = 0; copy < copies; ++copy) out << kept;
    }
    const auto start = Clock::now();
    const double cpuBefore = processCpuMs();
    Shelvane_Tag* table = Shelvane_new();
    while (fs::exists(fileOf(library_files::kWaitingNotesFile)))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    cpuMs += processCpuMs() - cpuBefore;
    table->release(table);
    Shelvane_Tag* next = Shelvane_new();
    std::u16string notice(4096, u'\0');
    notice.resize(size_t(std::max(0, Shelvane_takeDamageNotice(notice.data(), int32_t(notice.size())))));
    noticeLines += double(std::count(notice.begin(), notice.end(), u'\n') + 1);
    Shelvane_damageNoticeSeen();
    next->release(next);
  }
  state.counters["us_per_change"] =
      benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["notice_lines"] = benchmark::Counter(noticeLines / double(state.iterations()));
  state.counters["process_cpu_ms"] = benchmark::Counter(cpuMs / double(state.iterations()));
}

void RefusedChangesSetAside(benchmark::State& state) {
  refusedChangesSetAside(state, library().notesCopy, refusedMemos());
}

void RefusedChangesSetAsideInABookOf10000Notes(benchmark::State& state) {
  refusedChangesSetAside(state, notesOfTheBook(), refusedMemosInTheBook());
}

void sqliteInserts(benchmark::State& state, const fs::path& notes) {
  for (auto _ : state) {
    fs::copy_file(notes, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(fileOf(library_files::kReadInfoFile).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into readinfo (download_id, book_num, split_num, file_type, info_type, content, "
                       "mark_position, mark_position_end, memo) values (0, '123456789', '001', 'A', 2, "
                       "'OEBPS/ch01.xhtml', ?, ?, '지워진 형광펜에 남긴 메모')",
                       -1, &insert, nullptr);
    for (int64_t row = 0; row < state.range(0); ++row) {
      sqlite3_bind_int64(insert, 1, 3000000 + 10 * row);
      sqlite3_bind_int64(insert, 2, 3000000 + 10 * row + 5);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void SqliteInserts(benchmark::State& state) { sqliteInserts(state, library().notesCopy); }
void SqliteInsertsInABookOf10000Notes(benchmark::State& state) { sqliteInserts(state, notesOfTheBook()); }

// The kept file copied 1, 10 and 100 times, a few runs each.
void keptCopies(benchmark::internal::Benchmark* measure) {
  measure->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(FirstPageTurnAfterKeptChanges)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPageTurnWithNoneKept)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(PlaceReadAfterKeptChanges)->Apply(keptCopies);
BENCHMARK(PageTurnWithTheFileFree)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlitePlaceWrite)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BookmarksOfAPageAfterKeptChanges)->Apply(keptCopies);
BENCHMARK(NotesAfterKeptChanges)->Apply(keptCopies);
BENCHMARK(RefusedChangesSetAside)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteInserts)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefusedChangesSetAsideInABookOf10000Notes)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteInsertsInABookOf10000Notes)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteBookmarksOfAPage)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
