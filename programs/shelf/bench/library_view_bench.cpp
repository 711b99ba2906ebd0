// The library view over a shelf of 20,000 books: the first screen after a
// filter, sort or search change (the list's order and first screen read,
// then the view drawn; the whole list's arrival is given too),
// and one step of scrolling the cover grid or the list (the rows in sight
// drawn again), each in grid and list mode.  The counters give the median
// and the 99th percentile in milliseconds.
//
// The anchor, SqliteFirstScreen, is sqlite3 itself on the same file: one
// connection kept open, reading a first screen of the shelf's books joined
// with their download rows in the two sort orders the sort change switches
// between, every column of every row fetched.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <memory>
#include <vector>

#include "../core/tests/synthetic_library.h"
#include "db/library_files.h"
#include "library_view.h"
#include "shelf/vantiro_shelf.h"
#include "testing/bench_program_folder.h"
#include "testing/scratch.h"
#include "thumbnail_list_ctrl.h"
#include "ui/interface_font.h"

namespace {

using Clock = std::chrono::steady_clock;
// 20,000 of them on the shown shelf.
constexpr int kBooks = 22500;

struct BenchView {
  BenchView() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lumeno::testing::useBuildProgramFolder();  // the skin
    application = std::make_unique<QApplication>(argc, argv);
    lumeno::ui::UseInterfaceFont(*application);
    shelf = shelf::VantiroShelf::create(false);
    lumeno::shelfapp::testing::fillSyntheticLibrary(*shelf->getLibrary(), shelf::VantiroShelf::defaultBookshelfId,
                                                    kBooks);
    view = std::make_unique<lumeno::shelfapp::CSub1Dlg>(nullptr, nullptr, shelf);
    view->resize(1022, 666);
    view->show();
    QApplication::processEvents();
  }

  int argc = 1;
  char name[16] = "library_bench";
  char* argv[2] = {name, nullptr};
  lumeno::testing::TemporaryHome home;
  std::unique_ptr<QApplication> application;
  FW::RefPtr<shelf::VantiroShelf> shelf;
  std::unique_ptr<lumeno::shelfapp::CSub1Dlg> view;
};

BenchView& bench() {
  static BenchView* shared = new BenchView;
  return *shared;
}

// Lets the pages of the shown list arrive.
void waitForWholeList(BenchView& b) {
  while (b.view->listLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The window thread's processor time in milliseconds: on a loaded machine
// the wall-clock figures also count the time other programs ran.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void reportAs(benchmark::State& state, std::vector<double>& times, const std::string& suffix) {
  std::sort(times.begin(), times.end());
  state.counters["p99" + suffix] = times[std::min(times.size() - 1, size_t(times.size() * 0.99))];
  state.counters["median" + suffix] = times[times.size() / 2];
}

void report(benchmark::State& state, std::vector<double>& times) { reportAs(state, times, "_ms"); }

// Wall-clock and processor times of each step.
struct StepTimes {
  std::vector<double> wall, cpu;
  Clock::time_point start;
  double cpuStart = 0;
  void begin() {
    start = Clock::now();
    cpuStart = threadCpuMs();
  }
  void end() {
    wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    cpu.push_back(threadCpuMs() - cpuStart);
  }
  void report(benchmark::State& state) {
    reportAs(state, wall, "_ms");
    reportAs(state, cpu, "_cpu_ms");
  }
};

enum class Change { Filter, Sort, Search };

// Arg: grid (1) or list (0).  Each step switches between two filters, two
// sorts or two searches.
void FirstScreenAfter(benchmark::State& state, Change change) {
  BenchView& b = bench();
  if (b.view->thumbnailMode() != (state.range(0) != 0)) b.view->onViewSwitch();
  StepTimes steps;
  std::vector<double> wholeList;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    steps.begin();
    switch (change) {
      case Change::Filter: b.view->onFilterCommand(flip ? 32811 : 32810); break;
      case Change::Sort: b.view->onSortCommand(flip ? 32822 : 32823); break;
      case Change::Search: b.view->onSearch(flip ? QStringLiteral("이야기") : QStringLiteral("작가")); break;
    }
    b.view->repaint();
    QWidget* shown = b.view->thumbnailMode() ? static_cast<QWidget*>(b.view->grid()) : b.view->bookList();
    static_cast<QAbstractScrollArea*>(shown)->viewport()->repaint();
    steps.end();
    waitForWholeList(b);
    wholeList.push_back(std::chrono::duration<double, std::milli>(Clock::now() - steps.start).count());
  }
  state.counters["books"] = static_cast<double>(b.view->items().size());
  std::sort(wholeList.begin(), wholeList.end());
  state.counters["whole_list_median_ms"] = wholeList[wholeList.size() / 2];
  steps.report(state);
}

void FilterChange(benchmark::State& state) { FirstScreenAfter(state, Change::Filter); }
void SortChange(benchmark::State& state) { FirstScreenAfter(state, Change::Sort); }
void SearchChange(benchmark::State& state) { FirstScreenAfter(state, Change::Search); }
// The first screen's rows in one sort order, read with sqlite3 alone.
void SqliteFirstScreen(benchmark::State& state) {
  bench();
  sqlite3* db = nullptr;
  const std::u16string path = library_files::libraryFile(library_files::kDownloadFile);
  if (sqlite3_open16(path.c_str(), &db) != SQLITE_OK) {
    state.SkipWithError("download.db does not open");
    sqlite3_close(db);
    return;
  }
  const char* orders[2] = {"b.title, b.id", "d.download_time desc, b.id"};
  // About what a grid's first screen holds in the bench's window.
  constexpr int screen = 30;
  StepTimes steps;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const std::string sql =
        std::string("select b.*, d.* from book b, download d where b.download_id = d.id and b.bookshelf_id = ? "
                    "order by ") +
        orders[flip ? 1 : 0] + " limit ?";
    steps.begin();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, shelf::VantiroShelf::defaultBookshelfId);
    sqlite3_bind_int(statement, 2, screen);
    int64_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
      for (int column = 0; column < sqlite3_column_count(statement); ++column)
        bytes += sqlite3_column_bytes16(statement, column);
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(bytes);
    steps.end();
  }
  sqlite3_close(db);
  steps.report(state);
}
BENCHMARK(SqliteFirstScreen)->Iterations(40)->Unit(benchmark::kMillisecond);

BENCHMARK(FilterChange)->Arg(1)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(SortChange)->Arg(1)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchChange)->Arg(1)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);

// Arg: grid (1) or list (0).  One scroll step of the whole shelf, the rows
// in sight drawn again.
void Scroll(benchmark::State& state) {
  BenchView& b = bench();
  if (b.view->thumbnailMode() != (state.range(0) != 0)) b.view->onViewSwitch();
  b.view->onFilterCommand(32810);
  waitForWholeList(b);
  QAbstractScrollArea* shown = b.view->thumbnailMode() ? static_cast<QAbstractScrollArea*>(b.view->grid())
                                                       : static_cast<QAbstractScrollArea*>(b.view->bookList());
  QScrollBar* bar = shown->verticalScrollBar();
  std::vector<double> times;
  int position = 0;
  for (auto _ : state) {
    position = (position + 90) % std::max(1, bar->maximum());
    const auto start = Clock::now();
    bar->setValue(position);
    shown->viewport()->repaint();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  report(state, times);
}
BENCHMARK(Scroll)->Arg(1)->Arg(0)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
