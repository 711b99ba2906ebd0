// The library view over a shelf of 20,000 books: the first screen after a
// filter, sort or search change (the list's order and first screen read,
// then the view drawn; the whole list's arrival is given too),
// and one step of scrolling the cover grid or the list (the rows in sight
// drawn again), each in grid and list mode.  The counters give the median
// and the 99th percentile in milliseconds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "../core/tests/synthetic_library.h"
#include "library_view.h"
#include "shelf/vantiro_shelf.h"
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

void report(benchmark::State& state, std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  state.counters["p99_ms"] = times[std::min(times.size() - 1, size_t(times.size() * 0.99))];
  state.counters["median_ms"] = times[times.size() / 2];
}

enum class Change { Filter, Sort, Search };

// Arg: grid (1) or list (0).  Each step switches between two filters, two
// sorts or two searches.
void FirstScreenAfter(benchmark::State& state, Change change) {
  BenchView& b = bench();
  if (b.view->thumbnailMode() != (state.range(0) != 0)) b.view->onViewSwitch();
  std::vector<double> times;
  std::vector<double> wholeList;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const auto start = Clock::now();
    switch (change) {
      case Change::Filter: b.view->onFilterCommand(flip ? 32811 : 32810); break;
      case Change::Sort: b.view->onSortCommand(flip ? 32822 : 32823); break;
      case Change::Search: b.view->onSearch(flip ? QStringLiteral("이야기") : QStringLiteral("작가")); break;
    }
    b.view->repaint();
    QWidget* shown = b.view->thumbnailMode() ? static_cast<QWidget*>(b.view->grid()) : b.view->bookList();
    static_cast<QAbstractScrollArea*>(shown)->viewport()->repaint();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    waitForWholeList(b);
    wholeList.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["books"] = static_cast<double>(b.view->items().size());
  std::sort(wholeList.begin(), wholeList.end());
  state.counters["whole_list_median_ms"] = wholeList[wholeList.size() / 2];
  report(state, times);
}

void FilterChange(benchmark::State& state) { FirstScreenAfter(state, Change::Filter); }
void SortChange(benchmark::State& state) { FirstScreenAfter(state, Change::Sort); }
void SearchChange(benchmark::State& state) { FirstScreenAfter(state, Change::Search); }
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
