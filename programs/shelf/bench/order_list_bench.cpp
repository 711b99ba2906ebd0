// The order list's drawing costs, offscreen: a page of 50 purchase rows
// shown (rows handed to the card list, which lays itself out and draws
// every visible card) and one scroll step over 1,000 loaded rows redrawn.
// Targets: the page within 200 ms of the reply, each scroll repaint within
// 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "order_list_ctrl.h"
#include "shelf/shelf_time.h"
#include "testing/bench_program_folder.h"
#include "ui/interface_font.h"

namespace {

using lumeno::shelfapp::COrderListCtrl;

// Built on the first call and kept until the process ends, so both benchmarks share one
// application. argc and argv are static because QApplication keeps references to them for its
// whole life.
QApplication& application() {
  static int argc = 1;
  static char name[] = "shelf_order_list_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* made = [] {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lumeno::testing::useBuildProgramFolder();  // the skin
    auto* app = new QApplication(argc, argv);
    lumeno::ui::UseInterfaceFont(*app);
    return app;
  }();
  return *made;
}

// The row kinds overlap: of 50 rows, 10 are serial entries (i % 5), 17 have a file list (i % 3),
// and rows 0, 15, 30 and 45 are both.
DTOList<OrderDTO> purchaseRows(int count) {
  DTOList<OrderDTO> rows;
  for (int i = 0; i < count; ++i) {
    auto row = OrderDTO::create();
    row->setKind(i % 5 == 0 ? OrderDTO::kSerialEntry : OrderDTO::kBook);
    row->setTitle(u"긴 제목의 전자책 시리즈 제" + std::u16string(1, char16_t(u'0' + i % 10)) +
                  u"권 — 바람과 별과 시의 노래를 담은 이야기");
    row->setAuthor(u"루메노 작가");
    row->setPublisher(u"루메노 출판");
    row->setFileType(i % 2 ? u"A" : u"D");
    row->setOrderTime(shelf::parseTime64(u"2026-11-01 10:00:00"));
    if (i % 3 == 0) {
      row->setFileListUrl(u"/xml/shelvane_file_list.asp");
      row->setFileCount(u"12");
    }
    if (i % 5 == 0) {
      row->setSerialNum(u"se0001");
      row->setSerialCount(u"3");
      row->setSplitName(u"제3화");
    }
    rows.push_back(row);
  }
  return rows;
}

// Draws synchronously into the image, so the timed loops need neither a shown window nor the event
// loop. The painter ends on return, before the caller touches the pixels.
void renderViewport(COrderListCtrl& list, QImage& target) {
  QPainter painter(&target);
  list.viewport()->render(&painter);
}

void BM_ShowPageOfFifty(benchmark::State& state) {
  // A widget can't be constructed before the application exists.
  application();
  COrderListCtrl list(nullptr);
  list.setMoreButton(true);
  list.resize(801, 555);
  QImage target(list.size(), QImage::Format_ARGB32_Premultiplied);
  // Built outside the loop, so the time covers handing over and drawing the rows, not making them.
  const DTOList<OrderDTO> rows = purchaseRows(50);
  for (auto _ : state) {
    list.setRows(rows);
    renderViewport(list, target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_ShowPageOfFifty)->Unit(benchmark::kMillisecond);

void BM_ScrollThousandRows(benchmark::State& state) {
  application();
  COrderListCtrl list(nullptr);
  list.setMoreButton(true);
  list.resize(801, 555);
  list.setRows(purchaseRows(1000));
  QImage target(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = list.verticalScrollBar();
  for (auto _ : state) {
    const int next = bar->value() + 37;
    // Wraps to the top past the end: with a maximum of 100 the values run 0, 37, 74, then 0, since
    // 111 is too far.
    bar->setValue(next > bar->maximum() ? 0 : next);
    renderViewport(list, target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_ScrollThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
