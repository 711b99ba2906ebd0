// The link handler's window with scripted surroundings: hidden and ended
// with 0 after a plain link, messages shown for a refused one, and the
// debug report shown until OK.  Screenshots of the report window and of a
// message go to the test scratch folder for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "linkhandler/scripted_host.h"
#include "main_dlg.h"
#include "platform/text.h"

namespace lumeno::linkhandler {
namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "linkhandler_program_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
  }();
  return *instance;
}

std::filesystem::path screenshotFolder() {
  const char* scratch = std::getenv("LUMENO_TEST_SCRATCH");
  std::filesystem::path folder = std::filesystem::path(scratch ? scratch : "/tmp") / "linkhandler-screens";
  std::filesystem::create_directories(folder);
  return folder;
}

const StoreHosts kHosts({u"www.store.example"}, {u"xml.store.example"});

struct WindowRun {
  int exitCode = -1;
  std::vector<QString> messages;
  bool shown = false;
};

// Runs the window on `link` until the event loop ends; `whenShown` runs
// once the window is visible and must close it.
WindowRun runWindow(LinkHandlerHost& host, const std::u16string& link, const std::function<void(CMainDlg&)>& whenShown = {}) {
  application();
  WindowRun run;
  CMainDlg window(link, host, kHosts, [&](QWidget*, const QString& text) { run.messages.push_back(text); });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!window.isVisible() || run.shown) return;
    run.shown = true;
    if (whenShown) whenShown(window);
  });
  watch.start(10);
  window.start();
  run.exitCode = QApplication::exec();
  return run;
}

TEST(MainDlgTest, HandsTheLinkOnAndEndsWithoutShowing) {
  testing::ScriptedLinkHandlerHost host;
  const WindowRun run = runWindow(host, u"vantiroshelf://vantiroshelf/orderlist");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.shown);
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(host.toLauncher, std::vector<std::u16string>{u"/vantiroshelf /url:vantiroshelf://vantiroshelf/orderlist"});
}

TEST(MainDlgTest, RefusedLinkIsToldAndNothingStarts) {
  testing::ScriptedLinkHandlerHost host;
  const WindowRun run = runWindow(host, u"vantiroshelf://evil.example/x?h=www.store.example");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.shown);
  EXPECT_EQ(run.messages, std::vector<QString>{QString::fromUtf16(kRefusedLinkMessage)});
  EXPECT_TRUE(host.toLauncher.empty());
}

TEST(MainDlgTest, DebugRequestShowsTheReportUntilOk) {
  testing::ScriptedLinkHandlerHost host;
  host.replies[u"https://xml.store.example/info.asp?booknum=100000001010&op=debug"] =
      u"<?xml version=\"1.0\" encoding=\"utf-8\"?><lumeno><download url=\"https://xml.store.example/files/"
      u"100000001010.qzb\"/><error num=\"0\" message=\"\"/></lumeno>";
  QString reportText;
  const WindowRun run = runWindow(host, u"vantiroshelf://xml.store.example/info.asp?booknum=100000001010&op=debug",
                            [&](CMainDlg& window) {
                              reportText = window.reportControl()->toPlainText();
                              window.grab().save(QString::fromStdString(
                                  (screenshotFolder() / "debug-report.png").string()));
                              window.findChild<QPushButton*>()->click();
                            });
  EXPECT_TRUE(run.shown);
  EXPECT_EQ(run.exitCode, CMainDlg::IDOK);
  EXPECT_TRUE(run.messages.empty());
  EXPECT_TRUE(reportText.startsWith(QStringLiteral("vantiroshelf://xml.store.example/info.asp?booknum=100000001010&op=debug\n접속\n<?xml")));
  EXPECT_TRUE(reportText.contains(QStringLiteral("\n\ndownload:https://xml.store.example/files/100000001010.qzb\n/open:")));
  EXPECT_EQ(host.toLauncher.size(), 1u);
}

// The message box as the program shows it (empty caption, OK), for a look.
TEST(MainDlgTest, MessageBoxScreenshot) {
  application();
  QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromUtf16(kLauncherNotFoundMessage), QMessageBox::Ok);
  box.show();
  QApplication::processEvents();
  EXPECT_TRUE(box.grab().save(QString::fromStdString((screenshotFolder() / "message.png").string())));
}

}  // namespace
}  // namespace lumeno::linkhandler
