// The window's work once the store has answered with the place read on
// another device, on a book of 10,000 short chapters, next to its anchor:
// the plain sqlite3 C API reading the book's last-read place from
// readinfo.db.
//   CompareStorePlace  the EPUB player has opened the book at its last-read
//                      place in chapter 1,000 (as the host's open shows it)
//                      and the question found the store's place in chapter
//                      9,000; timed is the comparison the window makes
//                      before it asks the person whether to go there
//   TakeStorePlace     the same, then, timed, what the window does when the
//                      person says yes: the store's place taken over and
//                      shown
//   PlainSelect        sqlite3_prepare/step/column of the last-read row
// Each iteration opens the book afresh, untimed: a comparison must find no
// layout left by the one before.  The comparison should stay a small
// multiple of the read; taking the place over lays the book out up to it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "db/library_files.h"
#include "db/readinfo.h"
#include "laid_out_player.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/text.h"
#include "reader/reader_services.h"
#include "reader_epub/epub_player.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "reader_notes_testing/fake_shelvane.h"
#include "sample_books/sample_epub.h"
#include "testing/scratch.h"

namespace {

constexpr int kChapters = 10000;
constexpr int kParagraphs = 2;
constexpr char16_t kLocalChapter[] = u"chapter1000.xhtml";
constexpr char16_t kStoreChapter[] = u"chapter9000.xhtml";
constexpr int64_t kReadHere = 1700000000;
constexpr int64_t kReadElsewhere = kReadHere + 3600;

// A home whose library keeps the book's last-read place (the row the anchor
// reads), and the book.
struct PlacedBook {
  PlacedBook() {
    library_files::makeLibraryFolder();
    book = home.path() / "12345678901.epub";
    lumeno::testing::writeFile(book, lumeno::samples::makeLargeEpub(kChapters, kParagraphs));
    database = library_files::libraryFile(library_files::kReadInfoFile);
    auto place = ReadInfoDTO::create();
    place->setBookNum(u"123456789");
    place->setSplitNum(u"01");
    place->setInfoType(ReadInfoDTO::kPosition);
    place->setMarkTime(kReadHere);
    place->setContent(kLocalChapter);
    place->setMarkProgress(u"10.0");
    DTOList<ReadInfoDTO> rows;
    rows.push_back(place);
    ReadInfoDAO::create(database)->insertReadInfoList(rows);
  }
  lumeno::testing::TemporaryHome home;
  std::filesystem::path book;
  std::u16string database;
};

const PlacedBook& placedBook() {
  static const PlacedBook made;
  return made;
}

// The book open at the last-read place, with the store's answer in: the
// state the window finds when the answer's notice reaches it.  The places
// are given to the note context as the library and the store answer them.
struct AnsweredOpen {
  AnsweredOpen(const PlacedBook& placed, lumeno::DeviceContext& dc) {
    library.lastPosition = Qorin::fakes::MakeRecord(0, kLocalChapter, 0, 0);
    library.lastPosition->mark_time = kReadHere;
    library.serverPosition = Qorin::fakes::MakeRecord(0, kStoreChapter, 0, 0);
    library.serverPosition->mark_time = kReadElsewhere;
    services.readInfo = [this](Qorin::COstraNav& engine, std::u16string_view path, std::u16string_view) {
      return std::make_unique<Qorin::ShelvaneReadInfoContext>(library.NewTable(), engine, path, u"M1");
    };
    player = std::make_unique<Qorin::CEpubPlayer>(placed.book.u16string());
    // The question runs off the window's thread in the reader.
    answered = Qorin::fakes::LayOutBook(*player, services, dc) && player->Show(Qorin::Destination::LastReadPlace()) &&
               player->HasServerReadPage();
  }
  ~AnsweredOpen() {
    if (player) player->CloseBook();
  }
  Qorin::fakes::FakeShelvaneStore library;
  Qorin::ReaderServices services;
  std::unique_ptr<Qorin::CEpubPlayer> player;
  bool answered = false;
};

void AnswerStorePlace(benchmark::State& state, bool takeOver) {
  const PlacedBook& placed = placedBook();
  auto surface = lumeno::Bitmap::create(1024, 755);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  for (auto _ : state) {
    state.PauseTiming();
    auto open = std::make_unique<AnsweredOpen>(placed, dc);
    if (!open->answered) return state.SkipWithError("the book did not open, or the store's place was not found");
    state.ResumeTiming();
    const bool differs = open->player->ServerReadPageDiffers();
    if (takeOver && differs) {
      open->player->SaveServerReadPage();
      open->player->Show(Qorin::Destination::LastReadPlace());
    }
    state.PauseTiming();
    if (!differs) return state.SkipWithError("the store's place was not told from the last-read page");
    state.counters["page"] = double(open->player->GetShownPage());
    open.reset();
    state.ResumeTiming();
  }
  dc.selectBitmap(nullptr);
}

void CompareStorePlace(benchmark::State& state) { AnswerStorePlace(state, false); }
void TakeStorePlace(benchmark::State& state) { AnswerStorePlace(state, true); }

void PlainSelect(benchmark::State& state) {
  const PlacedBook& placed = placedBook();
  std::string content;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open16(placed.database.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "select * from readinfo where book_num = ? and split_num = ? and file_type = ? and "
                       "deleted_yn = 'N' and info_type = 0 order by id limit 1",
                       -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, "123456789", -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, "01", -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 3, "", -1, SQLITE_STATIC);
    content.clear();
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 7);
      if (text) content.assign(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(statement, 7)));
      benchmark::DoNotOptimize(sqlite3_column_text(statement, 6));  // the time it was read
      benchmark::DoNotOptimize(sqlite3_column_int64(statement, 8));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  if (content != lumeno::utf16ToUtf8(kLocalChapter)) state.SkipWithError("the last-read row was not read");
}

BENCHMARK(CompareStorePlace)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TakeStorePlace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainSelect)->Unit(benchmark::kMillisecond);

}  // namespace
