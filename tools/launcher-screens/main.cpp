// launcher-screens OUT_FOLDER: draws the launcher's windows in their main
// states into PNGs, for the developer to look at: the splash, and the
// update dialog with the notice page and a download half-way, after a
// finished update, after a failed one, and with the notice page as a link.
//
// It runs the windows over the stand-in update libraries in a temporary
// program folder, with the store simulator serving the notice page over
// HTTPS.  Run it under Xvfb (scripts/launcher-screens), where the web
// engine draws; as root the engine needs QTWEBENGINE_DISABLE_SANDBOX=1.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QWebEngineView>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "launcher/main_dlg.h"
#include "launcher/testing/launcher_fixture.h"
#include "launcher/update_check.h"
#include "launcher/update_dlg.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "runenv/app_run_env.h"
#include "runenv/system_info.h"
#include "testing/store_simulator.h"

using namespace lumeno;
using namespace lumeno::launcher;

namespace {

class NoMessages : public MessageBoxPresenter {
 public:
  void showMessage(std::u16string_view, std::u16string_view) override {}
};

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > milliseconds) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void settle(int milliseconds) {
  waitFor([] { return false; }, milliseconds);
}

// The screen's pixels where a web page shows (the engine draws it, not the
// widget), else the widget's own drawing.
void save(QWidget& window, const QString& file) {
  QPixmap picture;
  if (window.findChild<QWebEngineView*>() && window.windowHandle())
    picture = window.screen()->grabWindow(window.winId());
  if (picture.isNull()) picture = window.grab();
  if (!picture.save(file)) std::fprintf(stderr, "launcher-screens: cannot write %s\n", qPrintable(file));
  std::printf("%s\n", qPrintable(file));
}

// One update dialog over a scenario of the stand-in libraries.
void dialogShot(launcher::testing::LauncherFolder& folder, const std::vector<std::string>& scenario,
                NoticeViewKind kind, const std::function<bool(CUpdateDlg&)>& ready, const QString& file) {
  folder.writeScenario(scenario);
  AppRunEnv env(u"");
  UpdateCheckResult check = RunUpdateCheck(env.GetLumenoFolder());
  if (!check.binding) return;
  CUpdateDlg dialog(env, *check.binding, kind);
  dialog.show();
  bool pageSettled = kind == NoticeViewKind::Link;
  QObject::connect(dialog.noticeView(), &NoticeView::pageSettled, [&] { pageSettled = true; });
  if (!waitFor([&] { return pageSettled && ready(dialog); }, 20000))
    std::fprintf(stderr, "launcher-screens: %s not ready in time\n", qPrintable(file));
  settle(300);
  save(dialog, file);
  std::fprintf(stderr, "launcher-screens: closing %s\n", qPrintable(file));
  dialog.onExit();
  std::fprintf(stderr, "launcher-screens: closed %s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launcher-screens OUT_FOLDER\n");
    return 2;
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);

  lumeno::testing::StoreSimulatorOptions options;
  options.tls = true;
  lumeno::testing::StoreSimulatorProcess simulator(options);
  launcher::testing::LauncherFolder folder;
  folder.addStubPreparo();
  folder.addStubParvoUpdate();
  setenv("LUMENO_CA_FILE", simulator.certificateFile().c_str(), 1);
  writePrivateProfileString(u"Updater", u"Server", utf8ToUtf16(simulator.host()), folder.settingsFile());
  writePrivateProfileString(u"Updater", u"AutoRun", u"0", folder.settingsFile());
  const std::string notice = "notice = " + simulator.url("/pc/lumeno/notice.htm");

  {
    AppRunEnv env(u"");
    NoMessages messages;
    CMainDlg splash(env, messages);
    splash.show();
    settle(150);
    save(splash, out + QStringLiteral("/splash.png"));
  }
  const NoticeViewKind kind = usableNoticeViewKind();
  dialogShot(
      folder, {notice, "files = 2", "stall = 1", "size = 300000"}, kind,
      [](CUpdateDlg& dialog) { return dialog.fileBar()->value() > 0; }, out + QStringLiteral("/update-progress.png"));
  dialogShot(
      folder, {notice, "files = 2"}, kind, [](CUpdateDlg& dialog) { return !dialog.resultLine()->text().isEmpty(); },
      out + QStringLiteral("/update-done.png"));
  dialogShot(
      folder, {notice, "files = 3", "fail = 1"}, kind,
      [](CUpdateDlg& dialog) { return !dialog.resultLine()->text().isEmpty(); },
      out + QStringLiteral("/update-failed.png"));
  dialogShot(
      folder, {notice, "files = 2", "stall = 1"}, NoticeViewKind::Link,
      [](CUpdateDlg& dialog) { return dialog.fileBar()->value() > 0; }, out + QStringLiteral("/update-link.png"));
  return 0;
}
