// VantiroShelfProtocolHandler: started by the desktop for a vantiroshelf://
// or vantiroshelfs:// link, which arrives as the one argument.  It hands
// the link's command line to the running shelf or the launcher and ends.
#include <QApplication>
#include <QFont>

#include "linkhandler/system_host.h"
#include "main_dlg.h"
#include "platform/command_line.h"
#include "platform/text.h"
#include "ui/automation.h"
#include "ui/program_start.h"
#include "webbit/http_transfer.h"

int main(int argc, char** argv) {
  using namespace lumeno;
  if (const auto answered =
          ui::AnswerAboutOptions(argc, argv,
                                 {"VantiroShelfProtocolHandler", "the handler of the store's vantiroshelf:// links",
                                  "VantiroShelfProtocolHandler 'vantiroshelf://...'"}))
    return *answered;
  // The network library is set up here, before any thread that may make a
  // request starts (its set-up is not safe beside other threads).
  webbit::setUpTransfers();
  // The desktop passes the link as one argument, exactly as the page wrote
  // it; anything else is rebuilt as the command-line text it stands for.
  const std::u16string link = argc == 2 ? utf8ToUtf16(argv[1]) : commandLineFromArgv(argc, argv);
  // Qt sees no argument: a link is not one of its options.
  int qtArgumentCount = 1;
  QApplication application(qtArgumentCount, argv);
  ui::UseKoreanQtTexts(application);
  application.setFont(QFont(QStringLiteral("NanumGothic"), 9));
  application.setQuitOnLastWindowClosed(false);
  lumeno::ui::StartAutomationIfRequested();

  SystemLinkHandlerHost host;
  linkhandler::CMainDlg window(link, host, StoreHosts::fromSettings());
  window.start();
  return application.exec();
}
