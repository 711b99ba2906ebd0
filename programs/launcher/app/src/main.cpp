// OrvikLoader: the launcher the link handler starts for every store link.
#include <QApplication>
#include <QMessageBox>

#include "launcher/orvik_loader.h"
#include "platform/command_line.h"
#include "runenv/system_info.h"
#include "runenv/url_schemes.h"
#include "ui/automation.h"
#include "ui/program_start.h"
#include "ui/qt_text.h"
#include "webbit/http_transfer.h"

namespace {

class QtMessageBoxes final : public lumeno::MessageBoxPresenter {
 public:
  void showMessage(std::u16string_view caption, std::u16string_view text) override {
    QMessageBox box(QMessageBox::NoIcon, lumeno::ui::ToQString(caption),
                    lumeno::ui::ToQString(text), QMessageBox::Ok);
    box.exec();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = lumeno::ui::AnswerAboutOptions(
          argc, argv,
          {"OrvikLoader", "the launcher: checks for updates, then starts a program",
           "OrvikLoader /vantiroshelf [COMMAND LINE]\nOrvikLoader /fetchery\nOrvikLoader /file:BOOK | /open:URL "
           "/burl:URL"}))
    return *answered;
  // The network library is set up here, before any thread that may make a
  // request starts (its set-up is not safe beside other threads).
  lumeno::webbit::setUpTransfers();
  // The notice page's web engine shares the widgets' graphics context.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  const std::u16string commandLine = lumeno::commandLineFromArgv(argc, argv);
  QApplication app(argc, argv);
  lumeno::ui::UseKoreanQtTexts(app);
  lumeno::ui::StartAutomationIfRequested();
  lumeno::XdgMime mime;
  QtMessageBoxes messages;
  lumeno::launcher::LauncherDesktop desktop{mime, messages, lumeno::launcher::usableNoticeViewKind()};
  return lumeno::launcher::RunOrvikLoader(commandLine, desktop);
}
