// The window thread's part of a page turn, its bookmark mark included,
// while another program holds the notes file and note changes of the book
// wait for it, next to the list read a turn made before and the anchor:
//   PageTurnWhileHeld/N   the EPUB player over the real library module,
//                         opened while sqlite3 holds the notes file with
//                         1,500 kept note changes of the book copied N
//                         times (1, 10, 100: 1,500, 15,000, 150,000) in the
//                         kept file; the time is a turn to another page
//                         and whether that page holds a bookmark, as the
//                         window asks it ("mark_ms": that question alone;
//                         "open_ms": the open, which runs on the open's
//                         own thread and lists the notes)
//   PageListWhileHeld/N   the same held file and kept changes: the
//                         library's list of the page's bookmarks, which
//                         every turn read on the window's thread before
//   SqliteBookmarksOfAPage  sqlite3 opens the notes file and reads the
//                         page's bookmarks: the least a list must do
// The mark should stay flat in N and below the anchor, and the turn flat in
// N; the list grows with the kept changes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "db/library_files.h"
#include "db/vantiro_registry.h"
#include "laid_out_player.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader_epub/epub_player.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "reader_notes_testing/program_shelvane.h"
#include "sample_books/sample_epub.h"
#include "storebook/book_file_name.h"
#include "storebook/book_folders.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"
#include "testing/sqlite_page_bookmarks.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using lumeno::testing::HeldSqliteFile;

constexpr int kKeptChanges = 1500;
constexpr char16_t kChapter[] = u"chapter1.xhtml";

fs::path fileOf(std::u16string_view name) { return lumeno::toNativePath(library_files::libraryFile(name)); }

// sqlite3 holding the notes file; tried again while the library's own
// thread still writes the changes an earlier measure left (a holder that
// could not begin its transaction ends, and its pipe with it).
std::unique_ptr<HeldSqliteFile> holdNotes() {
  std::signal(SIGPIPE, SIG_IGN);
  for (int tries = 0; tries < 100; ++tries) {
    auto holder =
        std::make_unique<HeldSqliteFile>(fileOf(library_files::kReadInfoFile), HeldSqliteFile::Hold::Exclusive);
    if (holder->held()) return holder;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

ShelvaneReadInfo noteAt(int32_t type, int32_t start, int32_t end) {
  ShelvaneReadInfo record{};
  record.info_type = type;
  record.mark_time = 1700000000 + start;
  const std::u16string_view chapter = kChapter;
  std::copy(chapter.begin(), chapter.end(), record.content);
  record.mark_position = start;
  record.mark_position_end = end;
  return record;
}

// A library book with a bookmark stored, and a copy of its notes file and
// of a kept file of 1,500 changes of its notes (bookmarks and highlights
// added, colours and memos changed, bookmarks deleted) made while sqlite3
// held the file.
struct HeldBook {
  HeldBook() {
    if (!std::getenv("LUMENO_PROGRAM_FOLDER")) setenv("LUMENO_PROGRAM_FOLDER", LUMENO_BIN_DIR, 1);
    library_files::makeLibraryFolder();
    VantiroRegistry::create()->setUserInfoSync(false);
    const fs::path folder = lumeno::toNativePath(lumeno::bookFolders().defaultShelf);
    fs::create_directories(folder);
    book = folder / "12345678901.epub";
    lumeno::testing::writeFile(book, lumeno::samples::makeLargeEpub(4, 200));
    newTable = Qorin::fakes::ProgramFolderShelvane();
    if (!newTable) return;
    const lumeno::BookFileName keys = lumeno::parseBookFileName(book.u16string(), lumeno::NameReading::Reader);
    Shelvane_Tag* table = newTable();
    ShelvaneReadInfo stored = noteAt(1, 0, 0);
    table->addReadInfo(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(), &stored);
    fs::copy_file(fileOf(library_files::kReadInfoFile), notesCopy);
    if (const auto holder = holdNotes()) {
      auto change = [&](auto entry, ShelvaneReadInfo& record) {
        entry(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(), &record);
      };
      for (int32_t at = 100; at < 100 + kKeptChanges / 5 * 100; at += 100) {
        ShelvaneReadInfo bookmark = noteAt(1, at, 0);
        change(table->addReadInfo, bookmark);
        ShelvaneReadInfo highlight = noteAt(2, at + 10, at + 30);
        change(table->addReadInfo, highlight);
        highlight.color = 3;
        change(table->updateColor, highlight);
        const std::u16string_view memo = u"기억할 곳";
        std::copy(memo.begin(), memo.end(), highlight.memo);
        change(table->updateMemo, highlight);
        change(table->deleteReadInfo, bookmark);
      }
      fs::copy_file(fileOf(library_files::kWaitingNotesFile), keptCopy);
      fs::remove(fileOf(library_files::kWaitingNotesFile));
    }
    table->release(table);
  }

  lumeno::testing::TemporaryHome home;
  fs::path book;
  Qorin::ShelvaneNewFunction newTable = nullptr;
  fs::path notesCopy = home.path() / "readinfo.copy";
  fs::path keptCopy = home.path() / "notes-waiting.copy";
};

HeldBook& heldBook() {
  static HeldBook made;
  return made;
}

// The notes file as made, and the kept file copied `copies` times.
void layOutLibrary(const HeldBook& made, int64_t copies) {
  fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
  std::ifstream in(made.keptCopy, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), {});
  std::ofstream out(fileOf(library_files::kWaitingNotesFile), std::ios::binary | std::ios::trunc);
  for (int64_t copy = 0; copy < copies; ++copy) out << kept;
}

void PageTurnWhileHeld(benchmark::State& state) {
  HeldBook& made = heldBook();
  if (!made.newTable) return state.SkipWithError("no libShelvane.so in LUMENO_PROGRAM_FOLDER");
  Qorin::ReaderServices services;
  services.readInfo = [&](Qorin::COstraNav& engine, std::u16string_view path, std::u16string_view) {
    return std::make_unique<Qorin::ShelvaneReadInfoContext>(made.newTable(), engine, path, u"M1");
  };
  auto surface = lumeno::Bitmap::create(1024, 755);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  double openMs = 0, markMs = 0;
  int32_t page = 1;
  for (auto _ : state) {
    layOutLibrary(made, state.range(0));
    const auto holder = holdNotes();
    if (!holder) return state.SkipWithError("sqlite3 could not hold the notes file");
    const auto start = Clock::now();
    Qorin::CEpubPlayer player(made.book.u16string());
    if (!Qorin::fakes::LayOutBook(player, services, dc)) return state.SkipWithError("the book did not open");
    const auto opened = Clock::now();
    page = page == 1 ? 2 : 1;
    player.GoTo(Qorin::kGoPageIndex, page, u"");
    const auto turned = Clock::now();
    benchmark::DoNotOptimize(player.IsPageBookmarked());
    const auto marked = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(marked - opened).count());
    openMs += std::chrono::duration<double, std::milli>(opened - start).count();
    markMs += std::chrono::duration<double, std::milli>(marked - turned).count();
    player.CloseBook();
    holder->release();
    fs::remove(fileOf(library_files::kWaitingNotesFile));
  }
  dc.selectBitmap(nullptr);
  state.counters["open_ms"] = benchmark::Counter(openMs / double(state.iterations()));
  state.counters["mark_ms"] = benchmark::Counter(markMs / double(state.iterations()));
}

void PageListWhileHeld(benchmark::State& state) {
  HeldBook& made = heldBook();
  if (!made.newTable) return state.SkipWithError("no libShelvane.so in LUMENO_PROGRAM_FOLDER");
  const lumeno::BookFileName keys = lumeno::parseBookFileName(made.book.u16string(), lumeno::NameReading::Reader);
  for (auto _ : state) {
    layOutLibrary(made, state.range(0));
    const auto holder = holdNotes();
    if (!holder) return state.SkipWithError("sqlite3 could not hold the notes file");
    Shelvane_Tag* table = made.newTable();
    const auto start = Clock::now();
    const ShelvaneText page[] = {kChapter};
    void* list = table->listBookmarksIn(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(), page, 1);
    ShelvaneReadInfo record{};
    if (list && table->beginList(table, list) > 0)
      while (table->nextListItem(table, list, &record) != 0) benchmark::DoNotOptimize(record.mark_position);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    holder->release();
    table->release(table);
    fs::remove(fileOf(library_files::kWaitingNotesFile));
  }
}

void SqliteBookmarksOfAPage(benchmark::State& state) {
  const HeldBook& made = heldBook();
  fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
  const lumeno::BookFileName keys = lumeno::parseBookFileName(made.book.u16string(), lumeno::NameReading::Reader);
  const std::string content = lumeno::utf16ToUtf8(kChapter);
  for (auto _ : state) {
    const auto start = Clock::now();
    lumeno::testing::readPageBookmarksWithSqlite(fileOf(library_files::kReadInfoFile), lumeno::utf16ToUtf8(keys.number),
                                                 lumeno::utf16ToUtf8(keys.volume), lumeno::utf16ToUtf8(keys.letter),
                                                 content);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// The kept file copied 1, 10 and 100 times, a few runs each.
void keptCopies(benchmark::internal::Benchmark* measure) {
  measure->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(PageTurnWhileHeld)->Apply(keptCopies);
BENCHMARK(PageListWhileHeld)->Apply(keptCopies);
BENCHMARK(SqliteBookmarksOfAPage)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
