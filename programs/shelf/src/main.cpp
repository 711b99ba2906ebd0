// VantiroShelf, the library shelf: one per user.  A second start hands its
// command line to the running shelf and ends with 0.  The first runs the
// update's after-service when the launcher asks for it and then the main
// window until it closes.  `/screenshot:FILE` writes the main window, once
// its start-up work has ended, to a PNG and ends the run.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "afterservice/after_service_thread.h"
#include "db/sqlite.h"
#include "kept_note_changes_writer.h"
#include "main_dlg.h"
#include "platform/command_line.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "platform/window_messages.h"
#include "runenv/app_run_env.h"
#include "runenv/running_programs.h"
#include "ui/automation.h"
#include "ui/interface_font.h"
#include "ui/program_start.h"
#include "ui/widget_png.h"
#include "webbit/http_transfer.h"

namespace {

using namespace lumeno;

constexpr std::u16string_view kShelfInstance = u"Global\\Vantiro Shelf";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered =
          ui::AnswerAboutOptions(argc, argv,
                                 {"VantiroShelf", "the e-book library shelf of the Vantiro store",
                                  "VantiroShelf [/vantiroshelf] [/url:STORE-LINK]\nVantiroShelf /screenshot:FILE.png"}))
    return *answered;
  // The network library is set up here, before any thread that may make a
  // request starts (its set-up is not safe beside other threads).
  webbit::setUpTransfers();
  const std::u16string commandLine = commandLineFromArgv(argc, argv);
  // The lock is the user's own: another user's shelf never blocks this one.
  auto instance = SingleInstance::acquire(kShelfInstance);
  if (!instance) {
    // The running shelf may still be starting (its first start migrates the
    // old book folders before its window serves): wait a little for it.
    const auto deadline = std::chrono::steady_clock::now() + kWindowMessageTimeout;
    while (!windowExists(kShelfCaption) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sendCommandLine(kShelfCaption, commandLine);
    return 0;
  }
  QApplication application(argc, argv);
  ui::UseKoreanQtTexts(application);
  ui::UseInterfaceFont(application);
  ui::StartAutomationIfRequested();

  AppRunEnv runEnv(commandLine);
  std::u16string value;
  if (runEnv.GetValue(u"parvo", value) && value == u"needAfterService")
    startAfterServiceThread(joinPath(runEnv.GetLumenoFolder(), u"update"));

  // A library file another program holds (a backup, the sqlite3 tool)
  // holds the window's thread for a moment once, not for the busy time-out
  // at each of its reads: what cannot be read then shows as not read.
  const BusyWait windowWait(BusyWait::kWindowWaitMs);
  shelfapp::CMainDlg window;
  window.setCommandLine(commandLine);
  if (!window.onInitDialog()) return 0;
  window.show();
  const shelfapp::KeptNoteChangesWriter keptNoteChanges;

  std::u16string screenshot;
  if (runEnv.GetValue(u"screenshot", screenshot)) {
    QTimer::singleShot(300, &window, [&window, &screenshot] {
      window.waitForListDownloads();
      QCoreApplication::processEvents();
      QTimer::singleShot(300, &window, [&window, &screenshot] {
        const bool written = ui::SaveWidgetPng(window, QString::fromStdU16String(screenshot));
        QCoreApplication::exit(written ? 0 : 1);
      });
    });
  }
  return application.exec();
}
