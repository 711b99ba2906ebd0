// The window thread's part of a page turn, its bookmark mark included,
// while another program holds the notes file and note changes of the book
// wait for it, next to the list read a turn made before and the anchor,
// for an EPUB book and a PDF book:
//   PageTurnWhileHeld/F/N  the format F's player over the real library
//                         module, opened while sqlite3 holds the notes
//                         file with 1,500 kept note changes of the book
//                         copied N times (1, 10, 100: 1,500, 15,000,
//                         150,000) in the kept file; the time is a turn to
//                         another page and whether that page holds a
//                         bookmark, as the window asks it ("mark_ms": that
//                         question alone; "open_ms": the open, which runs
//                         on the open's own thread and lists the notes)
//   PageListWhileHeld/F/N the same held file and kept changes: the list
//                         every turn read on the window's thread before
//                         (an EPUB page's bookmarks; a PDF book's
//                         bookmarks, all of them)
//   SqliteBookmarksOfAPage/F  sqlite3 opens the notes file and reads the
//                         page's bookmarks (a PDF's pages share the book's
//                         one content, so all its bookmarks): the least a
//                         list must do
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
#include "laid_out_pdf_player.h"
#include "laid_out_player.h"
#include "pdf_test_books.h"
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

enum class Format { Epub, Pdf };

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

// A note of a content file (a PDF book's pages have none: its position is
// the page).
ShelvaneReadInfo noteAt(std::u16string_view content, int32_t type, int32_t start, int32_t end) {
  ShelvaneReadInfo record{};
  record.info_type = type;
  record.mark_time = 1700000000 + start;
  std::copy(content.begin(), content.end(), record.content);
  record.mark_position = start;
  record.mark_position_end = end;
  return record;
}

// The content file of the pages the measures turn to.
std::u16string_view pageContent(Format format) { return format == Format::Epub ? kChapter : u""; }

// An EPUB and a PDF book in the library, each with a bookmark stored, and a
// copy of their notes file and, for each book, of a kept file of 1,500
// changes of its notes made while sqlite3 held the file: the EPUB book's
// bookmarks and highlights added, colours and memos changed, bookmarks
// deleted; the PDF book's bookmarks (its only notes) added and deleted.
struct HeldBook {
  HeldBook() {
    if (!std::getenv("LUMENO_PROGRAM_FOLDER")) setenv("LUMENO_PROGRAM_FOLDER", LUMENO_BIN_DIR, 1);
    library_files::makeLibraryFolder();
    VantiroRegistry::create()->setUserInfoSync(false);
    const fs::path folder = lumeno::toNativePath(lumeno::bookFolders().defaultShelf);
    fs::create_directories(folder);
    epub = folder / "12345678901.epub";
    lumeno::testing::writeFile(epub, lumeno::samples::makeLargeEpub(4, 200));
    pdf = folder / "12345678902.bpdf";
    if (!Qorin::pdftest::WritePdfBook(pdf, Qorin::pdftest::MakeTestPdf({}), {}, {{"title", "PDF"}})) return;
    newTable = Qorin::fakes::ProgramFolderShelvane();
    if (!newTable) return;
    Shelvane_Tag* table = newTable();
    store(table, epub, noteAt(kChapter, 1, 0, 0));
    store(table, pdf, noteAt(u"", 1, 0, 0));
    fs::copy_file(fileOf(library_files::kReadInfoFile), notesCopy);
    keepChanges(table, epub, epubKeptCopy, [](auto change) {
      for (int32_t at = 100; at < 100 + kKeptChanges / 5 * 100; at += 100) {
        ShelvaneReadInfo bookmark = noteAt(kChapter, 1, at, 0);
        change(&Shelvane_Tag::addReadInfo, bookmark);
        ShelvaneReadInfo highlight = noteAt(kChapter, 2, at + 10, at + 30);
        change(&Shelvane_Tag::addReadInfo, highlight);
        highlight.color = 3;
        change(&Shelvane_Tag::updateColor, highlight);
        const std::u16string_view memo = u"기억할 곳";
        std::copy(memo.begin(), memo.end(), highlight.memo);
        change(&Shelvane_Tag::updateMemo, highlight);
        change(&Shelvane_Tag::deleteReadInfo, bookmark);
      }
    });
    keepChanges(table, pdf, pdfKeptCopy, [](auto change) {
      for (int32_t made = 0; made < kKeptChanges / 2; ++made) {
        ShelvaneReadInfo bookmark = noteAt(u"", 1, 1 + made % 9, 0);
        change(&Shelvane_Tag::addReadInfo, bookmark);
        change(&Shelvane_Tag::deleteReadInfo, bookmark);
      }
    });
    table->release(table);
  }

  static lumeno::BookFileName keysOf(const fs::path& book) {
    return lumeno::parseBookFileName(book.u16string(), lumeno::NameReading::Reader);
  }
  static void store(Shelvane_Tag* table, const fs::path& book, ShelvaneReadInfo record) {
    const lumeno::BookFileName keys = keysOf(book);
    table->addReadInfo(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(), &record);
  }
  // The changes `make` makes of the book's notes while sqlite3 holds the
  // file, kept and copied to `copy`; the file is then as before.
  template <typename Make>
  static void keepChanges(Shelvane_Tag* table, const fs::path& book, const fs::path& copy, Make make) {
    const auto holder = holdNotes();
    if (!holder) return;
    const lumeno::BookFileName keys = keysOf(book);
    make([&](auto entry, ShelvaneReadInfo& record) {
      (table->*entry)(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(), &record);
    });
    fs::copy_file(fileOf(library_files::kWaitingNotesFile), copy);
    fs::remove(fileOf(library_files::kWaitingNotesFile));
  }

  const fs::path& book(Format format) const { return format == Format::Epub ? epub : pdf; }
  const fs::path& keptCopy(Format format) const { return format == Format::Epub ? epubKeptCopy : pdfKeptCopy; }

  lumeno::testing::TemporaryHome home;
  fs::path epub;
  fs::path pdf;
  Qorin::ShelvaneNewFunction newTable = nullptr;
  fs::path notesCopy = home.path() / "readinfo.copy";
  fs::path epubKeptCopy = home.path() / "notes-waiting-epub.copy";
  fs::path pdfKeptCopy = home.path() / "notes-waiting-pdf.copy";
};

HeldBook& heldBook() {
  static HeldBook made;
  return made;
}

// The notes file as made, and the format's kept file copied `copies` times.
void layOutLibrary(const HeldBook& made, Format format, int64_t copies) {
  fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
  std::ifstream in(made.keptCopy(format), std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), {});
  std::ofstream out(fileOf(library_files::kWaitingNotesFile), std::ios::binary | std::ios::trunc);
  for (int64_t copy = 0; copy < copies; ++copy) out << kept;
}

// The format's player with its book opened as the reading host opens it;
// null when it did not open.
std::unique_ptr<Qorin::COstra> openBook(Format format, const fs::path& book, const Qorin::ReaderServices& services,
                                        lumeno::DeviceContext& dc) {
  if (format == Format::Epub) {
    auto player = std::make_unique<Qorin::CEpubPlayer>(book.u16string());
    if (!Qorin::fakes::LayOutBook(*player, services, dc)) return nullptr;
    return player;
  }
  auto player = std::make_unique<Qorin::CPdfPlayer>(book.u16string());
  if (!Qorin::pdftest::OpenPdfBook(*player, services, dc)) return nullptr;
  return player;
}

void PageTurnWhileHeld(benchmark::State& state, Format format) {
  HeldBook& made = heldBook();
  if (!made.newTable) return state.SkipWithError("no libShelvane.so in LUMENO_PROGRAM_FOLDER, or no PDF book");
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
    layOutLibrary(made, format, state.range(0));
    const auto holder = holdNotes();
    if (!holder) return state.SkipWithError("sqlite3 could not hold the notes file");
    const auto start = Clock::now();
    const std::unique_ptr<Qorin::COstra> player = openBook(format, made.book(format), services, dc);
    if (!player) return state.SkipWithError("the book did not open");
    const auto opened = Clock::now();
    page = page == 1 ? 2 : 1;
    player->GoTo(Qorin::kGoPageIndex, page, u"");
    const auto turned = Clock::now();
    benchmark::DoNotOptimize(player->IsPageBookmarked());
    const auto marked = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(marked - opened).count());
    openMs += std::chrono::duration<double, std::milli>(opened - start).count();
    markMs += std::chrono::duration<double, std::milli>(marked - turned).count();
    player->CloseBook();
    holder->release();
    fs::remove(fileOf(library_files::kWaitingNotesFile));
  }
  dc.selectBitmap(nullptr);
  state.counters["open_ms"] = benchmark::Counter(openMs / double(state.iterations()));
  state.counters["mark_ms"] = benchmark::Counter(markMs / double(state.iterations()));
}

void PageListWhileHeld(benchmark::State& state, Format format) {
  HeldBook& made = heldBook();
  if (!made.newTable) return state.SkipWithError("no libShelvane.so in LUMENO_PROGRAM_FOLDER, or no PDF book");
  const lumeno::BookFileName keys = HeldBook::keysOf(made.book(format));
  for (auto _ : state) {
    layOutLibrary(made, format, state.range(0));
    const auto holder = holdNotes();
    if (!holder) return state.SkipWithError("sqlite3 could not hold the notes file");
    Shelvane_Tag* table = made.newTable();
    const auto start = Clock::now();
    const ShelvaneText page[] = {kChapter};
    void* list =
        format == Format::Epub
            ? table->listBookmarksIn(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(), page, 1)
            : table->listBookmarks(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str());
    ShelvaneReadInfo record{};
    if (list && table->beginList(table, list) > 0)
      while (table->nextListItem(table, list, &record) != 0) benchmark::DoNotOptimize(record.mark_position);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    holder->release();
    table->release(table);
    fs::remove(fileOf(library_files::kWaitingNotesFile));
  }
}

void SqliteBookmarksOfAPage(benchmark::State& state, Format format) {
  const HeldBook& made = heldBook();
  fs::copy_file(made.notesCopy, fileOf(library_files::kReadInfoFile), fs::copy_options::overwrite_existing);
  const lumeno::BookFileName keys = HeldBook::keysOf(made.book(format));
  const std::string content = lumeno::utf16ToUtf8(pageContent(format));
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

BENCHMARK_CAPTURE(PageTurnWhileHeld, Epub, Format::Epub)->Apply(keptCopies);
BENCHMARK_CAPTURE(PageListWhileHeld, Epub, Format::Epub)->Apply(keptCopies);
BENCHMARK_CAPTURE(SqliteBookmarksOfAPage, Epub, Format::Epub)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageTurnWhileHeld, Pdf, Format::Pdf)->Apply(keptCopies);
BENCHMARK_CAPTURE(PageListWhileHeld, Pdf, Format::Pdf)->Apply(keptCopies);
BENCHMARK_CAPTURE(SqliteBookmarksOfAPage, Pdf, Format::Pdf)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
