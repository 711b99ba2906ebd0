// Opening a book whose library holds 100,000 notes, next to its anchor:
// the plain sqlite3 C API reading the same rows of readinfo.db.
//   OpenBookWithNotes  the EPUB player opens a 100-chapter book over the
//                      real library module (the note list read, the notes
//                      of the chapters laid out turned into book positions)
//                      and those highlights and memos are marked, as the
//                      main window does once a book is open
//   OpenAndLayOutWholeBook  the same open, then the layout the window goes
//                      on with while idle, which places and marks the notes
//                      of every other chapter
//   PlainSelect        sqlite3_prepare/step/column over the same rows
// Compare the two: the open should stay a small multiple of the read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "db/library_files.h"
#include "db/readinfo.h"
#include "db/vantiro_registry.h"
#include "laid_out_player.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/paths.h"
#include "reader_epub/epub_player.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "reader_notes_testing/program_shelvane.h"
#include "sample_books/sample_epub.h"
#include "testing/scratch.h"

namespace {

constexpr int kNotes = 100000;
constexpr int kChapters = 100;
constexpr char16_t kBookNumber[] = u"123456789";
constexpr char16_t kVolume[] = u"01";

// A home whose library holds the notes, and the book they belong to.
struct NotedBook {
  NotedBook() {
    if (!std::getenv("LUMENO_PROGRAM_FOLDER")) setenv("LUMENO_PROGRAM_FOLDER", LUMENO_BIN_DIR, 1);
    library_files::makeLibraryFolder();
    VantiroRegistry::create()->setUserInfoSync(false);
    book = home.path() / "12345678901.epub";
    lumeno::testing::writeFile(book, lumeno::samples::makeLargeEpub(kChapters, 200));
    database = library_files::libraryFile(library_files::kReadInfoFile);
    DTOList<ReadInfoDTO> notes;
    for (int i = 0; i < kNotes; ++i) {
      auto note = ReadInfoDTO::create();
      note->setBookNum(kBookNumber);
      note->setSplitNum(kVolume);
      note->setInfoType(1 + i % 3);
      note->setMarkTime(1700000000 + i);
      note->setContent(u"chapter" + lumeno::utf8ToUtf16(std::to_string(1 + i % kChapters)) + u".xhtml");
      // Separate ranges of 20 bytes, 1,000 in each chapter.
      note->setMarkPosition(200 + (i / kChapters) * 60);
      note->setMarkPositionEnd(220 + (i / kChapters) * 60);
      note->setMarkProgress(u"12.5");
      note->setMarkString(u"밑줄 친 문장");
      note->setColor(0xFFCC00);
      if (i % 3 == 2) note->setMemo(u"메모");
      notes.push_back(note);
    }
    ReadInfoDAO::create(database)->insertReadInfoList(notes);
  }
  lumeno::testing::TemporaryHome home;
  std::filesystem::path book;
  std::u16string database;
};

const NotedBook& notedBook() {
  static const NotedBook made;
  return made;
}

void OpenBook(benchmark::State& state, bool layOutWholeBook) {
  const NotedBook& noted = notedBook();
  Qorin::ShelvaneNewFunction newTable = Qorin::fakes::ProgramFolderShelvane();
  if (!newTable) return state.SkipWithError("no libShelvane.so in LUMENO_PROGRAM_FOLDER");
  Qorin::ReaderServices services;
  services.readInfo = [&](Qorin::COstraNav& engine, std::u16string_view path, std::u16string_view) {
    return std::make_unique<Qorin::ShelvaneReadInfoContext>(newTable(), engine, path, u"M1");
  };
  auto surface = lumeno::Bitmap::create(1024, 755);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  size_t marked = 0;
  for (auto _ : state) {
    Qorin::CEpubPlayer player(noted.book.u16string());
    if (!Qorin::fakes::LayOutBook(player, services, dc)) return state.SkipWithError("the book did not open");
    marked = 0;
    for (const Qorin::CScrap& note : player.GetScrapList()) {
      if (!note.placed || !Qorin::IsMarkKind(note.kind)) continue;
      player.AddScrap(Qorin::HighlightRecord{note.kind, note.start, note.end, 0xAAF9FC, 100, u""}, false);
      ++marked;
    }
    while (layOutWholeBook && player.ContinueLayout()) {
    }
  }
  dc.selectBitmap(nullptr);
  state.counters["marks"] = double(marked);
}

void OpenBookWithNotes(benchmark::State& state) { OpenBook(state, false); }
void OpenAndLayOutWholeBook(benchmark::State& state) { OpenBook(state, true); }

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(statement, column)))
              : std::string();
}

void PlainSelect(benchmark::State& state) {
  const NotedBook& noted = notedBook();
  size_t rows = 0;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open16(noted.database.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "select * from readinfo where book_num = ? and split_num = ? and file_type = ? and "
                       "deleted_yn = 'N' order by info_type, id",
                       -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, "123456789", -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, "01", -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 3, "", -1, SQLITE_STATIC);
    rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string content = columnText(statement, 7), text = columnText(statement, 10),
                  memo = columnText(statement, 17);
      benchmark::DoNotOptimize(sqlite3_column_int64(statement, 8) + sqlite3_column_int64(statement, 11));
      benchmark::DoNotOptimize(content.size() + text.size() + memo.size());
      ++rows;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  if (rows != kNotes) state.SkipWithError("wrong row count");
}

BENCHMARK(OpenBookWithNotes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenAndLayOutWholeBook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainSelect)->Unit(benchmark::kMillisecond);

}  // namespace
