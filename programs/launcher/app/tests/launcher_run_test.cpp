// The launcher from start to target over the stand-in update libraries, in
// the offscreen platform: the dialogs shown, the messages, the "AutoRun"
// setting, the command line passed on and the program reached.
#include <gtest/gtest.h>

#include <filesystem>

#include <QLabel>

#include "launch/launch_targets.h"
#include "launcher/testing/launcher_fixture.h"
#include "launcher/update_check.h"
#include "launcher_application.h"
#include "platform/ini_file.h"
#include "platform/window_message_server.h"

namespace lumeno::launcher {
namespace {

using testing::LauncherFolder;
using testing::RecordingDesktop;
using testing::whenUpdateDialog;

class LauncherRun : public ::testing::Test {
 protected:
  LauncherRun() { testing::launcherApplication(); }

  int run(std::u16string_view commandLine) {
    LauncherDesktop shown = desktop.desktop();
    return RunOrvikLoader(commandLine, shown);
  }
  std::u16string autoRun() { return getPrivateProfileString(u"Updater", u"AutoRun", u"(none)", folder.settingsFile()); }
  void setAutoRun(bool on) {
    ASSERT_TRUE(writePrivateProfileString(u"Updater", u"AutoRun", on ? u"1" : u"0", folder.settingsFile()));
  }

  LauncherFolder folder;
  RecordingDesktop desktop;
};

TEST_F(LauncherRun, WithoutUpdateLibrariesStartsTheTargetSilently) {
  folder.addFakeTargets();
  // The schemes are registered only for a link handler that is there.
  std::filesystem::copy_file(folder.path() / "Lumeno", folder.path() / "VantiroShelfProtocolHandler");
  EXPECT_EQ(run(u""), 0);
  EXPECT_TRUE(desktop.messages.empty());
  auto started = folder.started("Lumeno");
  ASSERT_TRUE(started);
  EXPECT_TRUE(started->arguments.empty());
  // The link schemes are registered on every start.
  EXPECT_EQ(desktop.defaultsSet.size(), 2u);
}

TEST_F(LauncherRun, MissingParvoUpdateShowsTheMessageOnce) {
  folder.addFakeTargets();
  folder.addStubPreparo();
  EXPECT_EQ(run(u"/fetchery"), 0);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].first, u"");
  EXPECT_EQ(desktop.messages[0].second, kUpdateStartFailedMessage);
  EXPECT_TRUE(folder.started("Fetchery"));
}

// With auto-run on (the default) a finished update closes the dialog by
// itself and the target starts.
TEST_F(LauncherRun, ChangedFilesAreInstalledAndTheDialogClosesByItself) {
  folder.addFakeTargets();
  folder.addStubPreparo();
  folder.addStubParvoUpdate();
  folder.writeScenario({"files = 2"});
  EXPECT_EQ(run(u"/file:/books/a.epub"), 1);
  EXPECT_EQ(folder.stubInstalled(), (std::vector<int>{0, 1}));
  EXPECT_EQ(autoRun(), u"1");
  auto started = folder.started("Lumeno");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->arguments, std::vector<std::string>{"/file:/books/a.epub"});
}

// Without auto-run the dialog waits with its run button; the result line
// tells the failure, never the completion.
TEST_F(LauncherRun, AFailedUpdateSaysSoAndWaitsForTheRunButton) {
  folder.addFakeTargets();
  folder.addStubPreparo();
  folder.addStubParvoUpdate();
  folder.writeScenario({"files = 3", "fail = 1"});
  setAutoRun(false);
  QString resultLine;
  bool runEnabled = false;
  whenUpdateDialog([](CUpdateDlg& dialog) { return !dialog.resultLine()->text().isEmpty(); },
                   [&](CUpdateDlg& dialog) {
                     resultLine = dialog.resultLine()->text();
                     runEnabled = dialog.runButton()->isEnabled();
                     dialog.runButton()->click();
                   });
  EXPECT_EQ(run(u""), 1);
  EXPECT_EQ(resultLine.toStdU16String(), kUpdateFailedText);
  EXPECT_TRUE(runEnabled);
  EXPECT_EQ(folder.stubInstalled(), std::vector<int>{0});
  EXPECT_EQ(autoRun(), u"0");
  EXPECT_TRUE(folder.started("Lumeno"));
}

TEST_F(LauncherRun, NoticePageIsTheManifestsOrTheFixedOne) {
  folder.addFakeTargets();
  folder.addStubPreparo();
  folder.addStubParvoUpdate();
  folder.writeScenario({"files = 1", "fail = 0"});
  setAutoRun(false);
  QUrl shown;
  whenUpdateDialog([](CUpdateDlg& dialog) { return dialog.runButton()->isEnabled(); },
                   [&](CUpdateDlg& dialog) {
                     shown = dialog.noticeView()->address();
                     dialog.exitButton()->click();
                   });
  run(u"");
  EXPECT_EQ(shown.toString(), QStringLiteral("https://update.lumeno.co.kr/pc/lumeno/notice.htm"));
  EXPECT_TRUE(folder.started("Lumeno"));
}

// The after-service flag is passed on, and a running shelf gets the line
// instead of a second shelf being started.
TEST_F(LauncherRun, AfterServiceIsPassedOnToTheRunningShelf) {
  folder.addFakeTargets();
  folder.addStubPreparo();
  folder.addStubParvoUpdate();
  folder.writeScenario({"files = 1", "afterService = 1"});
  std::vector<std::string> received;
  std::mutex mutex;
  WindowMessageServer shelf(kShelfCaption, [&](WindowMessage, std::string_view payload) {
    std::lock_guard lock(mutex);
    received.emplace_back(payload);
    return 1u;
  });
  ASSERT_TRUE(shelf.listening());
  EXPECT_EQ(run(u"/vantiroshelf /url:x"), 1);
  shelf.stop();
  EXPECT_EQ(received, std::vector<std::string>{"/vantiroshelf /url:x /parvo:needAfterService"});
  EXPECT_TRUE(folder.startedNames().empty());
}

// Exit during a download that never ends: the worker is stopped through the
// library and joined, the result line stays empty, "AutoRun" is saved from
// the check box, and the target still starts.
TEST_F(LauncherRun, ExitDuringAStalledDownloadEndsTheUpdate) {
  folder.addFakeTargets();
  folder.addStubPreparo();
  folder.addStubParvoUpdate();
  folder.writeScenario({"files = 2", "stall = 1"});
  bool workerEnded = false;
  QString resultLine = QStringLiteral("(not closed)");
  whenUpdateDialog([](CUpdateDlg& dialog) { return dialog.fileBar()->value() > 0; },
                   [&](CUpdateDlg& dialog) {
                     dialog.autoRunBox()->setChecked(false);
                     QObject::connect(&dialog, &QDialog::finished, [&] {
                       workerEnded = dialog.workerEnded();
                       resultLine = dialog.resultLine()->text();
                     });
                     dialog.exitButton()->click();
                   });
  EXPECT_EQ(run(u"/file:/books/b.baud"), 1);
  EXPECT_TRUE(workerEnded);
  EXPECT_EQ(resultLine, QString());
  EXPECT_TRUE(folder.stubInstalled().empty());
  EXPECT_EQ(autoRun(), u"0");
  EXPECT_TRUE(folder.started("Sonaro"));
}

}  // namespace
}  // namespace lumeno::launcher
