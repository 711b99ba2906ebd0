// The dialog tests' application and shots; see dialog_test_app.h.
#include "ui_testing/dialog_test_app.h"

#include <QDir>
#include <cstdlib>

#include "ui/interface_font.h"
#include "ui/widget_png.h"

namespace lumeno::ui::testing {

// Builds the shared application once, on the first call, and saves widget shots as PNG files.
QApplication& OffscreenDialogApplication() {
  static QApplication* application = [] {
    // The final 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to argc and argv, so they must outlive this lambda.
    static int argc = 1;
    static char name[] = "dialog_tests";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    UseInterfaceFont(*app);
    return app;
  }();
  return *application;
}

bool SaveShot(QWidget& widget, const QString& folder, const QString& name) {
  QDir().mkpath(folder);
  return SaveWidgetPng(widget, folder + u'/' + name);
}

}  // namespace lumeno::ui::testing
