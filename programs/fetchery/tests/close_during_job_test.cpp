// Closing the bulk downloader's window while a download runs: the job's
// transfer is cancelled and its worker joined before the window goes, and
// nothing it posts reaches the window afterwards (also run under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>

#include "catalogue_fixture.h"
#include "main_dlg.h"
#include "testing/state_wait.h"

// Qt is not built for ThreadSanitizer, so its own synchronisation is
// invisible to it (its image code splits work over its thread pool and
// waits on futexes): reports with Qt code on a stack are left out.  The
// job's and the request thread's own code has none.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:libQt6Core.so.6\nrace:libQt6Gui.so.6\nrace:libQt6Widgets.so.6\n";
}

namespace lumeno::fetchery {
namespace {

TEST(CloseDuringJob, ClosingTheWindowStopsAndJoinsTheRunningDownloads) {
  static int argc = 1;
  static char name[] = "fetchery_close_tests";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  tests::CatalogueStore store({"stall:shelf.book_file=60000"});
  auto window = std::make_unique<CMainDlg>(PanelHost{[](const QString&, const QString&) {}, [](const QString&) {}});
  window->show();
  auto fields = window->findChildren<QLineEdit*>();
  fields[0]->setText("reader");
  fields[1]->setText("reader-pass");
  window->panel().onAction();
  auto ready = [&] { return !window->panel().busy() && window->panel().view() == PanelView::List; };
  ASSERT_TRUE(lumeno::testing::waitForState(ready, [] { QTest::qWait(10); }));
  window->panel().selectAll();
  window->panel().startDownload();
  auto downloading = [&] { return window->panel().logText().contains("바람의 노래"); };
  ASSERT_TRUE(lumeno::testing::waitForState(downloading, [] { QTest::qWait(10); }));
  window->close();
  window.reset();
  QTest::qWait(50);  // posted reports of the ended job find no window
  const auto shelf = store.documents() / "Book" / "기본책꽂이";
  EXPECT_TRUE(std::filesystem::is_empty(shelf));
}

}  // namespace
}  // namespace lumeno::fetchery
