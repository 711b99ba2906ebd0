// The shelf program from its start to its first picture of the window
// ("/screenshot:", drawn offscreen), while another program (a real sqlite3
// process) holds a library file:
//   ShelfStartUnderAHold/0  no hold
//   ShelfStartUnderAHold/1  a read transaction (others read, writers wait)
//   ShelfStartUnderAHold/2  a write transaction (BEGIN IMMEDIATE)
//   ShelfStartUnderAHold/3  an exclusive one (nobody reads)
// each as a later start (/…/0, the library made by an unheld run first) and
// as the first (/…/1: a fresh home, whose start imports the book folders
// and points the notes at the imported books while the hold lasts), on the
// notes file, readinfo.db (/…/…/0); the exclusive hold also on the download
// list, download.db (/3/…/1), and on the shelves, bookshelf.db (/3/…/2).
// The anchor is sqlite3 itself: a fresh `sqlite3` process reading the notes
// file's rows (without the hold), run in turn with the shelf.  A hold should
// cost the shelf's start one short wait at most; what it adds shows as
// shelf_ms less the unheld run's.  The screenshot's own pauses (600 ms)
// are in every run alike.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/library_files.h"
#include "platform/paths.h"
#include "testing/child_process.h"
#include "testing/held_sqlite_file.h"
#include "testing/median.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;
using lumeno::testing::ChildRun;
using lumeno::testing::HeldSqliteFile;
using lumeno::testing::median;
using lumeno::testing::runMeasuredProgram;

bool succeeded(const ChildRun& run) { return run.seconds >= 0; }

fs::path shelfProgram() {
  const char* folder = std::getenv("LUMENO_PROGRAM_FOLDER");
  return fs::path(folder && *folder ? folder : LUMENO_BIN_DIR) / "VantiroShelf";
}

std::optional<HeldSqliteFile::Hold> holdOf(int64_t kind) {
  switch (kind) {
    case 1:
      return HeldSqliteFile::Hold::Read;
    case 2:
      return HeldSqliteFile::Hold::Immediate;
    case 3:
      return HeldSqliteFile::Hold::Exclusive;
    default:
      return std::nullopt;
  }
}

constexpr std::u16string_view kHeldFiles[] = {library_files::kReadInfoFile, library_files::kDownloadFile,
                                               library_files::kBookshelfFile};

void BM_ShelfStartUnderAHold(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LUMENO_UNATTENDED", "1", 1);
  const bool firstStart = state.range(1) != 0;
  lumeno::testing::TemporaryHome home;
  const auto shelfRun = [](const fs::path& shot) {
    return std::vector<std::string>{shelfProgram().string(), "/screenshot:" + shot.string()};
  };
  // The first run makes the library's files, which the anchor reads.
  if (!succeeded(runMeasuredProgram(shelfRun(home.path() / "shelf.png")))) {
    state.SkipWithError("the shelf failed");
    return;
  }
  const fs::path anchorNotes = lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile));
  const std::optional<HeldSqliteFile::Hold> hold = holdOf(state.range(0));
  std::vector<double> shelfMs, shelfCpu, sqliteMs;
  for (auto _ : state) {
    const ChildRun anchor = runMeasuredProgram({"sqlite3", anchorNotes.string(), "select count(*) from readinfo;"});
    // A first start has a home of its own each time, its library folder
    // there already for the holder.
    std::optional<lumeno::testing::TemporaryHome> freshHome;
    if (firstStart) {
      freshHome.emplace();
      library_files::makeLibraryFolder();
    }
    const fs::path shot = (freshHome ? freshHome->path() : home.path()) / "shelf.png";
    const fs::path held = lumeno::toNativePath(library_files::libraryFile(kHeldFiles[state.range(2)]));
    ChildRun run;
    {
      std::optional<HeldSqliteFile> holder;
      if (hold) holder.emplace(held, *hold);
      if (holder && !holder->held()) {
        state.SkipWithError("the library file could not be held (is sqlite3 installed?)");
        return;
      }
      run = runMeasuredProgram(shelfRun(shot));
    }
    if (!succeeded(run) || !succeeded(anchor) || !fs::exists(shot)) {
      state.SkipWithError(succeeded(run) ? "sqlite3 failed (is it installed?)" : "the shelf failed");
      return;
    }
    fs::remove(shot);
    state.SetIterationTime(run.seconds);
    shelfMs.push_back(run.seconds * 1000);
    shelfCpu.push_back(run.cpuSeconds * 1000);
    sqliteMs.push_back(anchor.seconds * 1000);
  }
  state.counters["shelf_ms"] = median(shelfMs);
  state.counters["shelf_cpu_ms"] = median(shelfCpu);
  state.counters["sqlite3_ms"] = median(sqliteMs);
  state.counters["time_ratio"] = median(sqliteMs) > 0 ? median(shelfMs) / median(sqliteMs) : 0;
}
BENCHMARK(BM_ShelfStartUnderAHold)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {0}})
    ->ArgsProduct({{3}, {0, 1}, {1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
