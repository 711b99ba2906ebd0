// The main window reading a large generated EPUB (about 3,000 pages, the
// EPUB player's benchmark book) offscreen:
//   PageTurn  a Right key press handled by the window until the window has
//             repainted, over 500 turns (back to the first page, untimed,
//             at the end of the book); the 99th percentile and the median
//             of the turns as counters;
//   Resize    the window resized between two sizes and repainted, which
//             lays out the chapter being read at once; the rest of the book
//             is laid out in idle steps afterwards (untimed, its total as
//             the counter rest_ms), and a page turn right after the resize
//             (turn_after_resize_ms, the slowest of the runs).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "reader_app/lumeno_dlg.h"
#include "platform/text.h"
#include "reader/book_types.h"
#include "reader_epub/register_players.h"
#include "sample_books/sample_epub.h"
#include "testing/scratch.h"
#include "ui/window_tasks.h"

namespace {

using Clock = std::chrono::steady_clock;

class QuietDialogs : public Qorin::ReaderDialogs {
 public:
  void ShowMessageBox(const std::u16string&) override {}
  bool AskYesNo(const std::u16string&) override { return false; }
  void OpenWebLink(const std::u16string&) override {}
};

// One reader with the large book open, shared by the benchmarks.
struct Reader {
  Reader() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    application = std::make_unique<QApplication>(argc, argv);
    Qorin::RegisterEpubFamilyPlayers(services);
    lumeno::testing::writeFile(home.path() / "large.epub", lumeno::samples::makeLargeEpub(92, 150));
    config = std::make_unique<Qorin::ReaderConfig>();
    config->fileArg = lumeno::utf8ToUtf16((home.path() / "large.epub").string());
    config->windowRect = RECT{0, 0, 750, 1033};
    host = std::make_unique<Qorin::ReaderHost>(*config, players, lumeno::ui::WindowPoster(&poster));
    window = std::make_unique<Qorin::CLumenoDlg>(*host, dialogs);
    window->OnInitDialog();
    window->show();
    while (!window->BookOpened()) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(5);
    }
  }
  ~Reader() {
    window.reset();
    host.reset();
  }

  int argc = 1;
  char name[16] = "window_bench";
  char* argv[2] = {name, nullptr};
  lumeno::testing::TemporaryHome home;
  std::unique_ptr<QApplication> application;
  QObject poster;
  QuietDialogs dialogs;
  Qorin::ReaderServices services;
  Qorin::PlayerCache players{services};
  std::unique_ptr<Qorin::ReaderConfig> config;
  std::unique_ptr<Qorin::ReaderHost> host;
  std::unique_ptr<Qorin::CLumenoDlg> window;
};

Reader& reader() {
  static Reader* shared = new Reader;
  return *shared;
}

void PageTurn(benchmark::State& state) {
  Reader& r = reader();
  Qorin::COstra& book = *r.host->CurrentPlayer();
  state.counters["pages"] = book.GetPageCount();
  std::vector<double> turns;
  for (auto _ : state) {
    if (!book.CanGoForward()) {
      state.PauseTiming();
      r.window->FirstPage();
      state.ResumeTiming();
    }
    const auto start = Clock::now();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(r.window.get(), &right);
    r.window->repaint();
    turns.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(turns.begin(), turns.end());
  state.counters["p99_ms"] = turns[std::min(turns.size() - 1, size_t(turns.size() * 0.99))];
  state.counters["median_ms"] = turns[turns.size() / 2];
}
BENCHMARK(PageTurn)->Iterations(500)->Unit(benchmark::kMillisecond);

void Resize(benchmark::State& state) {
  Reader& r = reader();
  bool wide = false;
  double rest = 0, turnAfter = 0;
  for (auto _ : state) {
    wide = !wide;
    r.window->resize(wide ? 900 : 750, 1033);
    r.window->repaint();
    state.PauseTiming();
    auto start = Clock::now();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(r.window.get(), &right);
    r.window->repaint();
    turnAfter = std::max(turnAfter, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    start = Clock::now();
    while (r.window->LayingOut()) QApplication::processEvents();
    rest += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["pages"] = r.host->CurrentPlayer()->GetPageCount();
  state.counters["rest_ms"] = rest / double(state.iterations());
  state.counters["turn_after_resize_ms"] = turnAfter;
}
BENCHMARK(Resize)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
