// The module objects the reader takes as a book opens, over a library of
// 1,024 downloaded books with four notes each, next to their anchor:
//   BookOpenModuleObjects  the notes' object reads the last position, the
//                          store page's object finds the book's member
//                          (both alive at once, as in the reader), and both
//                          are released
//   QuickCheckEachFile     sqlite3 opens each of the three library files
//                          and runs its quick check once: the least an
//                          open that looks for damage must read
// Compare the two: the objects should stay a small multiple of the checks.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <utility>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "shelvane/shelvane.h"
#include "testing/scratch.h"

namespace {

constexpr char16_t kBook[] = u"123456789";
constexpr char16_t kSplit[] = u"001";
constexpr char16_t kType[] = u"A";
constexpr int kDoublings = 10;  // 1,024 books; notes four times over

constexpr std::u16string_view kFiles[] = {library_files::kBookshelfFile, library_files::kDownloadFile,
                                          library_files::kReadInfoFile};

std::string fileOf(std::u16string_view name) { return lumeno::toNativePath(library_files::libraryFile(name)).string(); }

// Copies every row of the table once more (ids left to SQLite).
void doubleRows(sqlite3* db, const std::string& table) {
  std::string columns;
  sqlite3_stmt* info = nullptr;
  sqlite3_prepare_v2(db, ("pragma table_info(" + table + ")").c_str(), -1, &info, nullptr);
  while (sqlite3_step(info) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
    if (name != "id") columns += (columns.empty() ? "" : ",") + name;
  }
  sqlite3_finalize(info);
  sqlite3_exec(db, ("insert into " + table + "(" + columns + ") select " + columns + " from " + table).c_str(), nullptr,
               nullptr, nullptr);
}

struct Library {
  Library() {
    VantiroRegistry::create()->setUserInfoSync(false);
    auto library = Shelvane::create();
    auto book = DownloadDTO::create();
    book->setServiceType(DownloadDTO::kSingleItem | 2);
    book->setBookNum(kBook);
    book->setSplitNum(kSplit);
    book->setFileType(kType);
    book->setFileName(u"/books/123456789001A.epub");
    library->insertDownload(book.get());
    for (int i = 0; i < 4; ++i) {
      auto note = ReadInfoDTO::create();
      note->setDownloadId(book->getId());
      note->setBookNum(kBook);
      note->setSplitNum(kSplit);
      note->setFileType(kType);
      note->setInfoType(ReadInfoDTO::kBookmark);
      note->setMarkPosition(10 * (i + 1));
      library->insertReadInfo(note.get(), library_files::ChangeOrder::now());
    }
    for (const auto& [file, table] :
         {std::pair{library_files::kDownloadFile, "download"}, std::pair{library_files::kReadInfoFile, "readinfo"}}) {
      sqlite3* db = nullptr;
      sqlite3_open(fileOf(file).c_str(), &db);
      sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
      for (int i = 0; i < kDoublings; ++i) doubleRows(db, table);
      sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
  }
  lumeno::testing::TemporaryHome home;
};

const Library& library() {
  static const Library made;
  return made;
}

void BookOpenModuleObjects(benchmark::State& state) {
  library();
  for (auto _ : state) {
    Shelvane_Tag* notes = Shelvane_new();
    ShelvaneReadInfo position{};
    benchmark::DoNotOptimize(notes->getLastPosition(notes, kBook, kSplit, kType, &position));
    Shelvane_Tag* storePage = Shelvane_new();
    benchmark::DoNotOptimize(storePage->findBookUser(storePage, kBook, kSplit, kType));
    storePage->release(storePage);
    notes->release(notes);
  }
}

void QuickCheckEachFile(benchmark::State& state) {
  library();
  for (auto _ : state) {
    for (std::u16string_view name : kFiles) {
      sqlite3* db = nullptr;
      sqlite3_open_v2(fileOf(name).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_exec(db, "pragma quick_check(1)", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
  }
}

BENCHMARK(BookOpenModuleObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickCheckEachFile)->Unit(benchmark::kMillisecond);

}  // namespace
