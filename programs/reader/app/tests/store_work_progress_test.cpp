// Store work behind its progress dialog when the reader's window is closed
// meanwhile: the work is cancelled at once, the window takes no input until
// the worker has returned, and the window then closes, saving its place once.
#include "reader_app/store_work_progress.h"

#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "reader/store_activity.h"
#include "window_fixture.h"

namespace Qorin::testing {
namespace {

using StoreWorkProgress = WindowTest;

TEST_F(StoreWorkProgress, ClosingTheWindowCancelsTheWorkBeforeTheWindowTakesInput) {
  StartWindow("store.epub");
  StoreActivity activity;
  std::atomic<bool> cancelSeen{false}, lookedAfterCancel{false};
  // A download telling each block, as the store context's does, until it is
  // cancelled (or has sent every block); then it winds down until the
  // window has been looked at.
  const auto download = [&] {
    for (int32_t block = 0; block < 20000; ++block) {
      if (!activity.Transfer(block, 20000)) {
        cancelSeen = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    lumeno::testing::waitForState([&] { return !cancelSeen || lookedAfterCancel; },
                                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    return true;
  };
  bool closed = false, blockedWhileWindingDown = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!closed && qobject_cast<QProgressDialog*>(modal)) {
      closed = true;
      window->close();  // the ✕, or the window manager's close
    } else if (cancelSeen && !lookedAfterCancel) {
      blockedWhileWindingDown = qobject_cast<QProgressDialog*>(modal) != nullptr;
      lookedAfterCancel = true;
    }
  });
  watcher.start(10);
  RunStoreWorkWithProgress(*window, activity, download);
  watcher.stop();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(cancelSeen);
  EXPECT_TRUE(blockedWhileWindingDown);
  EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
  EXPECT_EQ(std::count(player->actions.begin(), player->actions.end(), "SaveReadPosition"), 1);
}

}  // namespace
}  // namespace Qorin::testing
