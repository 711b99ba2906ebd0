// The library view over a library of 20,000 books: the first screen after a
// filter or sort change (the list read again, then the view drawn), and one
// step of scrolling the cover grid (the rows in sight drawn again).  The
// counters give the median and the 99th percentile in milliseconds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "db/shelvane.h"
#include "library_view.h"
#include "platform/text.h"
#include "shelf/vantiro_shelf.h"
#include "testing/scratch.h"
#include "thumbnail_list_ctrl.h"
#include "ui/interface_font.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBooks = 20000;

struct BenchView {
  BenchView() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QApplication>(argc, argv);
    lumeno::ui::UseInterfaceFont(*application);
    shelf = shelf::VantiroShelf::create(false);
    Shelvane& library = *shelf->getLibrary();
    static constexpr const char16_t* kTypes[] = {u"A", u"B", u"9", u"0", u"6", u"1", u"D"};
    static constexpr int32_t kBookTypes[] = {1, 4, 8, 5, 2, 9, 12};
    DTOList<DownloadDTO> rows;
    for (int i = 0; i < kBooks; ++i) {
      auto row = DownloadDTO::create();
      row->setServiceType((i % 2 ? DownloadDTO::kPackageFormat : DownloadDTO::kOtherFormat) | 1);
      row->setUserNum(u"1000001");
      row->setBookNum(lumeno::u16format(u"3%08d", i));
      row->setSplitNum(u"01");
      row->setFileType(kTypes[i % 7]);
      row->setDownloadTime(i % 3 ? 1600000000 + i : 0);
      rows.push_back(row);
    }
    library.insertDownloadList(rows);
    DTOList<BookDTO> books;
    for (int i = 0; i < kBooks; ++i) {
      auto book = BookDTO::create();
      book->setDownloadId(rows[size_t(i)]->getId());
      book->setBookshelfId(shelf::VantiroShelf::defaultBookshelfId);
      book->addBookType(kBookTypes[i % 7]);
      book->setTitle(lumeno::u16format(u"책 제목 %05d 이야기", (i * 104729) % kBooks));
      book->setAuthor(lumeno::u16format(u"작가 %03d", i % 500));
      book->setPublisher(lumeno::u16format(u"출판사 %02d", i % 60));
      book->setFileCount(1);
      book->setOrderTime(1500000000 + i);
      books.push_back(book);
    }
    library.insertBookList(books);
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

void report(benchmark::State& state, std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  state.counters["p99_ms"] = times[std::min(times.size() - 1, size_t(times.size() * 0.99))];
  state.counters["median_ms"] = times[times.size() / 2];
}

// Args: the two commands the view switches between.
void FirstScreenAfter(benchmark::State& state, bool sort) {
  BenchView& b = bench();
  if (b.view->thumbnailMode() != (state.range(0) != 0)) b.view->onViewSwitch();
  std::vector<double> times;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const auto start = Clock::now();
    if (sort) b.view->onSortCommand(flip ? 32822 : 32823);
    else b.view->onFilterCommand(flip ? 32811 : 32810);
    b.view->repaint();
    QWidget* shown = b.view->thumbnailMode() ? static_cast<QWidget*>(b.view->grid()) : b.view->bookList();
    static_cast<QAbstractScrollArea*>(shown)->viewport()->repaint();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["books"] = static_cast<double>(b.view->items().size());
  report(state, times);
}

void FilterChange(benchmark::State& state) { FirstScreenAfter(state, false); }
void SortChange(benchmark::State& state) { FirstScreenAfter(state, true); }
BENCHMARK(FilterChange)->Arg(1)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(SortChange)->Arg(1)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);

void GridScroll(benchmark::State& state) {
  BenchView& b = bench();
  if (!b.view->thumbnailMode()) b.view->onViewSwitch();
  b.view->onFilterCommand(32810);
  QScrollBar* bar = b.view->grid()->verticalScrollBar();
  std::vector<double> times;
  int position = 0;
  for (auto _ : state) {
    position = (position + 90) % std::max(1, bar->maximum());
    const auto start = Clock::now();
    bar->setValue(position);
    b.view->grid()->viewport()->repaint();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  report(state, times);
}
BENCHMARK(GridScroll)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace

