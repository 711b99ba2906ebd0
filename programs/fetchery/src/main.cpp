// Fetchery, the bulk downloader: one instance per user (a second start ends
// at once, unseen), one window until it is closed.
#include <QApplication>

#include "main_dlg.h"
#include "platform/sync.h"
#include "ui/automation.h"
#include "ui/interface_font.h"
#include "ui/program_start.h"
#include "webbit/http_transfer.h"

int main(int argc, char** argv) {
  if (const auto answered = lumeno::ui::AnswerAboutOptions(
          argc, argv, {"Fetchery", "the bulk downloader of the Vantiro store", "Fetchery"}))
    return *answered;
  // The network library is set up here, before any thread that may make a
  // request starts (its set-up is not safe beside other threads).
  lumeno::webbit::setUpTransfers();
  auto instance = lumeno::SingleInstance::acquire(u"Global\\Lumeno Fetchery");
  if (!instance) return 0;
  QApplication application(argc, argv);
  lumeno::ui::UseKoreanQtTexts(application);
  lumeno::ui::UseInterfaceFont(application);
  lumeno::ui::StartAutomationIfRequested();
  lumeno::fetchery::CMainDlg window;
  window.show();
  return application.exec();
}
