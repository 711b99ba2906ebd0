// The launcher's window tests' shared pieces (see launcher_application.h).
#include "launcher_application.h"

#include <QTimer>

namespace lumeno::launcher::testing {

// Builds one process-wide QApplication on first call and polls its top-level windows from a timer,
// so tests can act while a dialog blocks.
QApplication& launcherApplication() {
  // QApplication keeps a reference to argc and uses argv throughout its life, so both are static.
  static int argc = 1;
  static char name[] = "launcher_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return new QApplication(argc, argv);
  }();
  return *application;
}

void whenUpdateDialog(std::function<bool(CUpdateDlg&)> ready, std::function<void(CUpdateDlg&)> act) {
  auto* timer = new QTimer(&launcherApplication());
  QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, act] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<CUpdateDlg*>(widget);
      if (!dialog || !dialog->isVisible() || !ready(*dialog)) continue;
      // Stopped before act runs, since act may spin a nested event loop in which another tick
      // would call it again.
      timer->stop();
      timer->deleteLater();
      act(*dialog);
      return;
    }
  });
  timer->start(20);
}

}  // namespace lumeno::launcher::testing
