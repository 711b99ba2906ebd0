// The reader's start-up (lumeno_app.h).
#include "reader_app/lumeno_app.h"

#include <fontconfig/fontconfig.h>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <system_error>
#include <thread>

#include "afterservice/parvo_after_service.h"
#include "platform/command_line.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "program_dialogs.h"
#include "reader/aud_player.h"
#include "reader/book_types.h"
#include "reader/open_gate.h"
#include "reader/reader_config.h"
#include "reader/reader_host.h"
#include "reader/reader_startup.h"
#include "reader_app/annotate_dlg.h"
#include "reader_app/http_download_dlg.h"
#include "reader_app/lumeno_dlg.h"
#include "reader_app/note_marks.h"
#include "reader_app/purchase_window.h"
#include "reader_app/reading_dialog_window_host.h"
#include "reader_app/shown_window_png.h"
#include "reader_epub/register_players.h"
#include "reader_flash/flash_web_module.h"
#include "reader_notes/shelvane_library.h"
#include "reader_pdf_module/pdf_player_module.h"
#include "reader_toolbar/child_dlg.h"
#include "reader_xml/qzx_player.h"
#include "reading_dialogs/reading_dialog_runners.h"
#include "runenv/app_run_env.h"
#include "ui/automation.h"
#include "ui/bitmap_button_trans.h"
#include "ui/close_over_dialogs.h"
#include "ui/interface_font.h"
#include "ui/program_start.h"
#include "ui/qt_text.h"
#include "ui/termination_signals.h"
#include "ui/unattended.h"
#include "ui/web_engine_start.h"
#include "ui/window_tasks.h"

namespace Qorin {
namespace {

using lumeno::ui::ToQString;

bool unattended() { return lumeno::ui::IsUnattendedRun(); }

// A message box with the application's title; in unattended runs the text
// goes to the standard error instead.
void showMessageBox(const std::u16string& text) {
  lumeno::ui::ShowMessageOrReport(nullptr, QStringLiteral("Lumeno"), ToQString(text), QMessageBox::Information);
}

bool askCredentials(std::u16string& user, std::u16string& password) {
  if (unattended()) return false;
  bool ok = false;
  QString name = QInputDialog::getText(nullptr, QStringLiteral("파일 다운로드"), QStringLiteral("사용자 이름"),
                                       QLineEdit::Normal, ToQString(user), &ok);
  if (!ok) return false;
  QString secret = QInputDialog::getText(nullptr, QStringLiteral("파일 다운로드"), QStringLiteral("암호"),
                                         QLineEdit::Password, QString(), &ok);
  if (!ok) return false;
  user = name.toStdU16String();
  password = secret.toStdU16String();
  return true;
}

// Loads, on a thread of its own while Qt starts, what the first book's open
// would otherwise load on its way: fontconfig's configuration (its
// configuration files and the font caches, ~10 ms here) and the log's CP949
// converter (glibc's conversion modules, ~2 ms).  Whatever looks fonts up
// first (the first book's layout, Qt's windows) waits for the configuration
// (WaitForFonts): two threads loading it at once is not safe.  The
// converter needs no waiting for: glibc loads its modules once, under its
// own lock.
class StartUpLoads {
 public:
  StartUpLoads() : fontsLoaded_(fonts_.get_future()) {
    try {
      thread_ = std::thread([this] {
        FcInit();
        fonts_.set_value();
        lumeno::utf16ToCp949(u"");
      });
    } catch (const std::system_error&) {
      FcInit();
      fonts_.set_value();
    }
  }
  ~StartUpLoads() {
    if (thread_.joinable()) thread_.join();
  }
  void WaitForFonts() { fontsLoaded_.wait(); }

 private:
  std::promise<void> fonts_;
  std::future<void> fontsLoaded_;
  std::thread thread_;
};

// How long the program's end, its window gone, waits for the place saved at
// the close to reach the store.
constexpr std::chrono::milliseconds kCloseUploadsLimit{5000};

// Ends the workers the store questions and the library module keep for the
// process (the kept note changes' thread, the uploads of closed books) on
// every way out of Run, before the process's exit destroys what they use;
// the usual end calls End at its place among the others.
class ProcessWorkersEnd {
 public:
  ProcessWorkersEnd() = default;
  ProcessWorkersEnd(const ProcessWorkersEnd&) = delete;
  ProcessWorkersEnd& operator=(const ProcessWorkersEnd&) = delete;
  ~ProcessWorkersEnd() { End(); }
  void End() {
    if (ended_) return;
    ended_ = true;
    ReaderHost::EndStoreQuestions();
    // The place saved at the close goes to the store; a store that does not
    // take it in time finds it at the book's next open.
    EndShelvaneCloseUploads(lumeno::fromNativePath(lumeno::programFolder()), kCloseUploadsLimit);
  }

 private:
  bool ended_ = false;
};

// Finishes an update that left files to move once the programs had ended.
void AfterServiceThread(std::u16string programFolder) {
  std::u16string staging = lumeno::joinPath(programFolder, u"update");
  ParvoAsHandle* handle = ParvoAs_new(staging.c_str());
  if (ParvoAs_hasDontMoveFiles(handle)) ParvoAs_process(handle);
  ParvoAs_free(&handle);
}

}  // namespace

int CLumenoApp::Run(int argc, char** argv) {
  StartUpLoads startUpLoads;
  QApplication application(argc, argv);
  startUpLoads.WaitForFonts();
  lumeno::ui::UseKoreanQtTexts(application);
  lumeno::ui::UseInterfaceFont(application);
  lumeno::ui::StartAutomationIfRequested();
  SetTestDriverConnection(&lumeno::ui::AutomationConnected);
  // What the players need from above them; the window's runners follow
  // once the window exists.
  ReaderServices services;
  RegisterEpubFamilyPlayers(services);
  RegisterPurchaseContexts(services);
  RegisterQzxPlayers(services);
  RegisterPdfPlayerOnDemand(services);
  // Without the library module the books open without notes.
  InstallShelvaneNoteContexts(services, lumeno::fromNativePath(lumeno::programFolder()));
  const auto library = OpenShelvaneLibrary(lumeno::fromNativePath(lumeno::programFolder()));
  ProcessWorkersEnd workersEnd;
  services.RegisterPlayerMaker(PlayerFamily::kAudio, &MakeAudPlayer);

  lumeno::AppRunEnv runEnv(lumeno::argumentsFromArgv(argc, argv));
  StartupArgs args = ReadStartupArgs(runEnv);
  std::u16string screenshot;
  runEnv.GetValue(u"screenshot", screenshot);

  // The after-service thread shares nothing with the reader; it is joined
  // before the program ends so it never outlives what it uses.
  std::thread afterService;
  if (args.parvo == u"needAfterService") afterService = std::thread(AfterServiceThread, runEnv.GetLumenoFolder());
  auto joinAfterService = [&] {
    if (afterService.joinable()) afterService.join();
  };

  QObject windowThread;
  auto config = std::make_unique<ReaderConfig>();
  PlayerCache players(services);
  auto host = std::make_unique<ReaderHost>(*config, players, lumeno::ui::WindowPoster(&windowThread));
  // The session's end closes the window (CloseOnTerminationSignals below),
  // which a layout step on the window's thread keeps from being read until
  // the step ends: the step ends at once instead.
  host->SetEndingQuestion(lumeno::ui::TerminationSignalled);
  // Every message shown is also kept in the log.
  auto showAndLog = [&](const std::u16string& text) {
    host->Log().Write(u"Message : " + text);
    showMessageBox(text);
  };
  config->messages.SetMessageBoxFunction(showAndLog);
  auto showMessage = [&](int32_t extra, int32_t id) { config->messages.ShowMessage(extra, id); };

  if (!args.alert.empty()) showMessageBox(args.alert);
  if (!runEnv.GetCommandLine().empty()) {
    auto download = [&](const std::u16string& url, const std::u16string& target) {
      host->Log().Write(u"Download S : " + url);
      CHttpDownloadDlg dialog(showAndLog, &askCredentials);
      dialog.url = url;
      dialog.targetPath = target;
      bool done = dialog.exec() == QDialog::Accepted;
      host->Log().Write(done ? u"Download E : " + target : std::u16string(u"Download F"));
      return done;
    };
    const bool downloaded =
        DownloadCommandLineBook(args, lumeno::fromNativePath(config->defaultShelfFolder), download, showMessage);
    // A book that cannot be named ends the run as a book that did not open.
    if (!downloaded || !CheckCommandLineBookName(args, showMessage)) {
      host.reset();
      config.reset();
      joinAfterService();
      return downloaded ? 2 : 1;
    }
  }

  ApplyStartupArgs(args, *config, *host);
  const bool firstBookStarted = CLumenoDlg::PrepareFirstBook(*host);

  ProgramDialogs dialogs(showAndLog, unattended());
  auto window = std::make_unique<CLumenoDlg>(*host, dialogs);
  services.annotationWindow = AnnotationWindowOver(window.get());
  services.noteList = [shown = window.get(), &dialogs](const NoteListRequest& request) {
    RunNoteListDialog(*shown, dialogs, request);
  };
  ReadingDialogWindowHost readingHost(*window, dialogs);
  services.dialogs = MakeReadingDialogRunners(window.get(), readingHost);
  if (!screenshot.empty()) {
    // The first page drawn is written to the file and the run ends, once
    // that paint has reached the window.  The paint the page asked for is
    // made at once rather than at the platform's next update tick, and the
    // pixels it left in the window are what is saved.
    CLumenoDlg* shown = window.get();
    window->SetBookShownFunction([shown, path = ToQString(screenshot)] {
      QTimer::singleShot(0, shown, [shown, path] {
        shown->repaint();
        SaveShownWindowPng(*shown, path);
        shown->OnCancel();
      });
    });
  }
  // Movies play over the page where the web engine can start (as root only
  // with its sandbox switched off); elsewhere their pages show no movie.
  if (lumeno::ui::WebEngineCanStart()) {
    CLumenoDlg* shown = window.get();
    services.flashView = FlashWebViewMakerOnDemand(lumeno::fromNativePath(lumeno::programFolder()), shown,
                                                   [shown] { return shown->PageArea().topLeft(); });
  }
  window->OnInitDialog(firstBookStarted);
  // The session ending closes the window as the user would, so the book
  // keeps its place.
  lumeno::ui::CloseOnTerminationSignals(window.get());
  // Its ✕ works while a panel or dialog is open over it.
  lumeno::ui::HonourCloseUnderDialogs(window.get(), window->Toolbar()->Button(IDC_TB_CLOSE));
  window->show();
  application.exec();
  int exitCode = window->ExitCode();

  // The window lets go of the host first; the host's workers end before
  // the players they use are freed, and the players before the services.
  window.reset();
  host.reset();
  players.FreePlayerCache();
  workersEnd.End();
  config.reset();
  joinAfterService();
  return exitCode;
}

}  // namespace Qorin
