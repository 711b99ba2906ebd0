// Far moves in a huge book, made by the main window right after the book
// opened while most of it still waits for its layout, and the idle layout
// that follows an open, each with a probe on the window's event loop: a
// timer due every millisecond notes the longest time between two of its
// ticks, which is the longest the window's thread was held (the longest a
// key press or a paint would have waited).  Arguments: the paragraphs of
// each of the book's 10,000 chapters (2 or 20) and the move:
//   0 End            the End key;
//   1 slider         a click three fifths along the page slider;
//   2 contents jump  a move to chapter 9,000's file, as the contents
//                    dialog asks it;
//   3 idle layout    no move: the open's idle steps until all is laid out.
// A third argument, when not 0, makes the first chapter (the one shown
// while the rest is laid out) that many paragraphs long: drawing the shown
// pages after each step must not cost its layout again.
// Each iteration makes the move twice, each time in a fresh window on the
// book: with slices a frame long (the player's own length) and with the
// 40 ms slices the window had before (old_*), the anchor; every other
// iteration the anchor goes first, so neither side always finds the caches
// the other left.  Counters: the longest hold, the hold only one in a
// hundred passes over (what a loaded machine's preemptions leave), the
// whole move (from the input to the page shown, or to the last idle step);
// both must land on the same page (a slider click's page is that of the
// count estimated at the click, which may differ).  The window's thread's
// processor time for the whole move (cpu_ms) is what the move costs
// whatever else the machine runs meanwhile.  The two moves of an iteration
// ran one right after the other, under the same load: whole_over_old and
// cpu_over_old are the medians of the iterations' own ratios, with their
// quartiles (_q1, _q3) for the spread.  The offscreen platform unless
// QT_QPA_PLATFORM says otherwise (xcb under Xvfb paints as a desktop does).
// Pin the run to cores (taskset) and read the ratios, which the machine's
// load moves less.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bookpackage/package_writer.h"
#include "platform/text.h"
#include "reader/book_types.h"
#include "reader_app/lumeno_dlg.h"
#include "reader_app/page_slider.h"
#include "reader_epub/epub_family_player.h"
#include "reader_epub/register_players.h"
#include "sample_books/sample_epub.h"
#include "testing/bench_program_folder.h"
#include "testing/median.h"
#include "testing/scratch.h"
#include "ui/window_tasks.h"

namespace {

using lumeno::testing::median;
using Qorin::CEpubFamilyPlayer;

constexpr int kChapters = 10000;
constexpr int kJumpChapter = 9000;
constexpr std::chrono::microseconds kOldSlice{40000};

enum class Move { kEnd, kSlider, kContentsJump, kIdleLayout };

class QuietDialogs : public Qorin::ReaderDialogs {
 public:
  void ShowMessageBox(const std::u16string&) override {}
  bool AskYesNo(const std::u16string&) override { return false; }
  void OpenWebLink(const std::u16string&) override {}
};

QApplication& application() {
  static int argc = 1;
  static char name[] = "move_bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  lumeno::testing::useBuildProgramFolder();  // the skin
  static QApplication* shared = new QApplication(argc, argv);
  return *shared;
}

const lumeno::testing::TemporaryHome& home() {
  static const lumeno::testing::TemporaryHome shared;
  return shared;
}

// The generated book of 10,000 chapters of `paragraphs`, the first of
// `firstChapter` when not 0, written once.
std::string bookFile(int paragraphs, int firstChapter) {
  const auto file =
      home().path() / ("huge-" + std::to_string(paragraphs) + "-" + std::to_string(firstChapter) + ".epub");
  if (std::filesystem::exists(file)) return file.string();
  std::vector<lumeno::bookpackage::Entry> members = lumeno::samples::largeEpubMembers(kChapters, paragraphs);
  if (firstChapter > 0) {
    const auto isFirst = [](const lumeno::bookpackage::Entry& member) {
      return member.name.ends_with("/chapter1.xhtml");
    };
    const std::vector<lumeno::bookpackage::Entry> longOne = lumeno::samples::largeEpubMembers(1, firstChapter);
    std::find_if(members.begin(), members.end(), isFirst)->content =
        std::find_if(longOne.begin(), longOne.end(), isFirst)->content;
  }
  lumeno::testing::writeFile(file, lumeno::bookpackage::makeZipArchive(members));
  return file.string();
}

// The longest time between two turns of the window's event loop.
class LoopProbe {
 public:
  LoopProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    clock_.start();
    timer_.start();
  }
  void Tick() {
    const qint64 now = clock_.nsecsElapsed();
    gaps_.push_back(double(now - last_) / 1e6);
    last_ = now;
  }
  // Starts again from now.
  void Restart() {
    gaps_.clear();
    last_ = clock_.nsecsElapsed();
  }
  double LongestMs() const { return gaps_.empty() ? 0 : *std::max_element(gaps_.begin(), gaps_.end()); }
  // The hold that only one in a hundred passes over: what a loaded
  // machine's preemptions, which stretch a few holds, leave of them.
  double NinetyNinthMs() const {
    std::vector<double> sorted = gaps_;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  }

 private:
  QElapsedTimer clock_;
  QTimer timer_;
  qint64 last_ = 0;
  std::vector<double> gaps_;
};

// A window with the book just opened (its idle layout under way).
struct Reader {
  explicit Reader(const std::string& book) {
    Qorin::RegisterEpubFamilyPlayers(services);
    config.fileArg = lumeno::utf8ToUtf16(book);
    config.windowRect = RECT{0, 0, 750, 1033};
    host = std::make_unique<Qorin::ReaderHost>(config, players, lumeno::ui::WindowPoster(&poster));
    window = std::make_unique<Qorin::CLumenoDlg>(*host, dialogs);
    window->OnInitDialog();
    window->show();
    while (!window->BookOpened()) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(1);
    }
  }
  ~Reader() {
    window.reset();
    host.reset();
  }
  CEpubFamilyPlayer& Player() { return dynamic_cast<CEpubFamilyPlayer&>(*host->CurrentPlayer()); }

  QObject poster;
  QuietDialogs dialogs;
  Qorin::ReaderServices services;
  Qorin::PlayerCache players{services};
  Qorin::ReaderConfig config;
  std::unique_ptr<Qorin::ReaderHost> host;
  std::unique_ptr<Qorin::CLumenoDlg> window;
};

struct Run {
  double longestMs = 0, ninetyNinthMs = 0, wholeMs = 0, cpuMs = 0;
  int32_t page = -1;
};

// The processor time the calling thread has used.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Makes `move` in a fresh window on `book` with slices of `slice`.
Run makeMove(const std::string& book, Move move, std::chrono::microseconds slice) {
  Reader reader(book);
  CEpubFamilyPlayer& player = reader.Player();
  player.SetLayoutSliceTime(slice);
  Qorin::CLumenoDlg& window = *reader.window;
  LoopProbe probe;
  QElapsedTimer whole;
  whole.start();
  const double cpuAtStart = threadCpuMs();
  probe.Restart();
  switch (move) {
    case Move::kEnd: {
      QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
      QApplication::sendEvent(&window, &end);
      break;
    }
    case Move::kSlider: {
      Qorin::PageSlider& slider = *window.Slider();
      slider.show();
      const QPointF point(slider.width() * 3 / 5, slider.height() / 2);
      QMouseEvent press(QEvent::MouseButtonPress, point, slider.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(&slider, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, point, slider.mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(&slider, &release);
      break;
    }
    case Move::kContentsJump:
      window.Move(
          Qorin::Destination::ToLink(lumeno::utf8ToUtf16("chapter" + std::to_string(kJumpChapter) + ".xhtml"), u""));
      break;
    case Move::kIdleLayout:
      break;
  }
  const auto done = [&] { return move == Move::kIdleLayout ? !window.LayingOut() : !window.MoveWaiting(); };
  while (!done()) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  probe.Tick();
  return Run{probe.LongestMs(), probe.NinetyNinthMs(), double(whole.nsecsElapsed()) / 1e6, threadCpuMs() - cpuAtStart,
             player.GetCurrentPage()};
}

void BM_MoveInAHugeBook(benchmark::State& state) {
  application();
  const std::string book = bookFile(int(state.range(0)), int(state.range(2)));
  const auto move = Move(state.range(1));
  std::vector<double> longest, ninetyNinth, whole, oldLongest, oldNinetyNinth, oldWhole, cpu, oldCpu;
  std::vector<double> wholeOverOld, cpuOverOld;
  int32_t page = 0;
  bool anchorFirst = false;
  for (auto _ : state) {
    Run frame, old;
    if (anchorFirst) old = makeMove(book, move, kOldSlice);
    frame = makeMove(book, move, CEpubFamilyPlayer::kFrameSlice);
    if (!anchorFirst) old = makeMove(book, move, kOldSlice);
    anchorFirst = !anchorFirst;
    // A slider click asks for a page of the count estimated at the click,
    // which the idle layout before it moves.
    if (move != Move::kSlider && frame.page != old.page)
      return state.SkipWithError("the two moves ended on different pages");
    state.SetIterationTime(frame.wholeMs / 1000);
    longest.push_back(frame.longestMs);
    ninetyNinth.push_back(frame.ninetyNinthMs);
    oldNinetyNinth.push_back(old.ninetyNinthMs);
    whole.push_back(frame.wholeMs);
    oldLongest.push_back(old.longestMs);
    oldWhole.push_back(old.wholeMs);
    cpu.push_back(frame.cpuMs);
    oldCpu.push_back(old.cpuMs);
    wholeOverOld.push_back(frame.wholeMs / old.wholeMs);
    cpuOverOld.push_back(frame.cpuMs / old.cpuMs);
    page = frame.page;
  }
  state.counters["page"] = page;
  state.counters["longest_hold_ms"] = *std::max_element(longest.begin(), longest.end());
  state.counters["p99_hold_ms"] = median(ninetyNinth);
  state.counters["whole_ms"] = median(whole);
  state.counters["old_longest_hold_ms"] = *std::max_element(oldLongest.begin(), oldLongest.end());
  state.counters["old_p99_hold_ms"] = median(oldNinetyNinth);
  state.counters["old_whole_ms"] = median(oldWhole);
  state.counters["cpu_ms"] = median(cpu);
  state.counters["old_cpu_ms"] = median(oldCpu);
  lumeno::testing::reportMedianAndQuartiles(state, "whole_over_old", wholeOverOld);
  lumeno::testing::reportMedianAndQuartiles(state, "cpu_over_old", cpuOverOld);
}
BENCHMARK(BM_MoveInAHugeBook)
    ->ArgsProduct({{2, 20},
                   {int(Move::kEnd), int(Move::kSlider), int(Move::kContentsJump), int(Move::kIdleLayout)},
                   {0}})
    ->Args({20, int(Move::kIdleLayout), 500})
    ->ArgNames({"paragraphs", "move", "first_chapter"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
