// A termination signal closes the main window through its own close, as
// the session ending must, rather than ending the program on the spot.
#include "ui/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

#include "testing/state_wait.h"

namespace lumeno::ui {
namespace {

class ClosingWindow : public QWidget {
 public:
  int closes = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++closes;
    event->accept();
  }
};

TEST(TerminationSignals, SigtermClosesTheWindowOnItsThread) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "ui_widget_tests";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ClosingWindow window;
  window.show();
  CloseOnTerminationSignals(&window);
  raise(SIGTERM);
  lumeno::testing::waitForState([&] { return window.closes != 0; },
                                [] { QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100); });
  EXPECT_EQ(window.closes, 1);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace lumeno::ui
