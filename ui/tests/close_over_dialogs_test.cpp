// A main window's close while a dialog runs over it: every close that comes
// while the dialog's event loop is below it (the close button's click told
// twice, the window manager's close beside it) waits for that loop, a
// message box counting as a dialog, and the window's closing work runs once,
// after the loop has returned.
#include "ui/close_over_dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

#include "testing/state_wait.h"

namespace lumeno::ui {
namespace {

class MainWindow : public QWidget {
 public:
  int closingWork = 0;
  int workOverALoop = 0;  // closing work done while a dialog's loop ran below it
  int loopsBelow = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (PutCloseAfterDialogs(*this, *event)) return;
    ++closingWork;
    if (loopsBelow > 0) ++workOverALoop;
    event->accept();
  }
};

TEST(CloseOverDialogs, EveryCloseWaitsForTheDialogsLoopAndTheClosingWorkRunsOnce) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "ui_widget_tests";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  const struct {
    const char* what;
    std::function<std::unique_ptr<QDialog>(QWidget*)> make;
  } cases[] = {
      {"a dialog", [](QWidget* owner) { return std::make_unique<QDialog>(owner); }},
      {"a message box",
       [](QWidget* owner) {
         return std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Lumeno"), QStringLiteral("?"),
                                              QMessageBox::Yes | QMessageBox::No, owner);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MainWindow window;
    window.show();
    std::unique_ptr<QDialog> dialog = c.make(&window);
    bool openBetweenCloses = false, openAfterCloses = false;
    QTimer::singleShot(0, dialog.get(), [&] {
      window.close();
      openBetweenCloses = ModalDialogsOpen();
      window.close();
      openAfterCloses = ModalDialogsOpen();
    });
    ++window.loopsBelow;
    dialog->exec();
    --window.loopsBelow;
    EXPECT_TRUE(openBetweenCloses);
    EXPECT_TRUE(openAfterCloses);
    EXPECT_TRUE(lumeno::testing::waitForState(
        [&] { return !window.isVisible(); }, [] { QApplication::processEvents(QEventLoop::AllEvents, 10); }));
    EXPECT_EQ(window.closingWork, 1);
    EXPECT_EQ(window.workOverALoop, 0);
    EXPECT_FALSE(ModalDialogsOpen());
  }
}

}  // namespace
}  // namespace lumeno::ui
