// Sonaro, the audio-book player: takes over from a running player, reads
// its command line, runs the after-service step when the launcher asks for
// it, downloads a remote book first, and runs the player window until it
// ends; the exit code is the
// window's (1 after OK, 2 after Cancel), 0 when the program stopped before
// the window ran.
#include <QApplication>

#include "afterservice/after_service_thread.h"
#include "download_dlg.h"
#include "main_dlg.h"
#include "platform/command_line.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sonaro/player_instance.h"
#include "ui/automation.h"
#include "ui/program_start.h"
#include "webbit/http_transfer.h"

using namespace lumeno;

int main(int argc, char** argv) {
  if (const auto answered = ui::AnswerAboutOptions(
          argc, argv, {"Sonaro", "the audio-book player", "Sonaro /file:BOOK.baud\nSonaro /burl:URL"}))
    return *answered;
  // The network library is set up here, before any thread that may make a
  // request starts (its set-up is not safe beside other threads).
  webbit::setUpTransfers();
  std::string desktopFile;
  ui::TakeFileFromDesktop(argc, argv, desktopFile);
  QApplication application(argc, argv);
  ui::UseKoreanQtTexts(application);
  ui::StartAutomationIfRequested();
  auto instance = sonaro::TakeOverPlayerInstance();
  if (!instance) return 0;

  AppRunEnv runEnv(argumentsFromArgv(argc, argv));
  std::u16string parvo;
  if (runEnv.GetValue(u"parvo", parvo) && parvo == u"needAfterService")
    startAfterServiceThread(joinPath(runEnv.GetLumenoFolder(), u"update"));

  // A remote book is downloaded first; an address that names no safe file
  // name has no download path and fails the same way.
  if (runEnv.IsRemote() && (runEnv.GetDownloadPath().empty() ||
                            !sonaro::DownloadWithDialog(nullptr, runEnv.GetBookUrl(), runEnv.GetDownloadPath()))) {
    sonaro::ShowMessageBox(QStringLiteral("오류"), QStringLiteral("책파일 다운로드에 실패 하였습니다."));
    return 0;
  }

  sonaro::CMainDlg window(runEnv, sonaro::DefaultPlayerHost());
  if (!window.OnInitDialog()) return sonaro::kExitCancel;
  window.show();
  return application.exec();
}
