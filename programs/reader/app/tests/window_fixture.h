// The main window's test bench: an offscreen application, a temporary home
// with the reader's configuration and reading host, a recording
// ReaderDialogs, and helpers that open a book and wait for its end, send
// mouse and wheel input, and read back which page the window shows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader_app/lumeno_dlg.h"
#include "numbered_page_player.h"
#include "platform/text.h"
#include "reader/book_types.h"
#include "reader_app/reader_dialogs.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"
#include "ui/window_tasks.h"

namespace Qorin::testing {

inline QApplication& TestApplication() {
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "lumeno_window_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *application;
}

// Handles events until `done` answers yes.
inline bool WaitUntil(const std::function<bool()>& done) {
  return lumeno::testing::waitForState(done, [] {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  });
}

// Records what the window asks of the dialogs it does not own.
class RecordingDialogs : public ReaderDialogs {
 public:
  std::vector<std::string> calls;
  bool answerYes = true;
  bool clipPlays = true;

  void ShowMessageBox(const std::u16string& text) override { calls.push_back("Box " + lumeno::utf16ToUtf8(text)); }
  bool AskYesNo(const std::u16string& text) override {
    calls.push_back("Ask " + lumeno::utf16ToUtf8(text));
    return answerYes;
  }
  void OpenWebLink(const std::u16string& target) override { calls.push_back("Web " + lumeno::utf16ToUtf8(target)); }
  void ShowSettings(CLumenoDlg&) override { calls.push_back("Settings"); }
  void RunMemoDialog(CLumenoDlg&, int32_t start, int32_t end) override {
    calls.push_back("Memo " + std::to_string(start) + "-" + std::to_string(end));
  }
  void AddHighlight(CLumenoDlg&) override { calls.push_back("AddHighlight"); }
  void ReapplyHighlightMarks(CLumenoDlg&) override { calls.push_back("ReapplyHighlightMarks"); }
  void CheckNextVolume(CLumenoDlg&) override { calls.push_back("CheckNextVolume"); }
  void OpenAdjacentVolume(CLumenoDlg&, int32_t direction) override {
    calls.push_back("OpenAdjacentVolume " + std::to_string(direction));
  }
  void ShowFullSizeImage(CLumenoDlg&, const std::u16string& name, const std::vector<uint8_t>&) override {
    calls.push_back("Image " + lumeno::utf16ToUtf8(name));
  }
  bool PlayAudioClip(CLumenoDlg&, const std::u16string&) override {
    calls.push_back("Clip");
    return clipPlays;
  }
  bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    TestApplication();
    RegisterNumberedPagePlayers(services);
    NextNumberedPlayer() = NumberedPlayerAnswers{};
    config = std::make_unique<ReaderConfig>();
    host = std::make_unique<ReaderHost>(*config, players, lumeno::ui::WindowPoster(&poster));
    config->messages.SetMessageBoxFunction([this](const std::u16string& text) { messages.push_back(text); });
  }
  ~WindowTest() override {
    window.reset();
    host.reset();
    players.FreePlayerCache();
    config.reset();
  }

  // One page at a time: the settings and the pending settings the host
  // commits over them.
  void UseOnePageView() {
    config->view.twoPageView = host->pending.twoPageView = false;
    config->view.imageTwoPageView = host->pending.imageTwoPageView = false;
  }

  std::string BookPath(const std::string& name) const { return (home.path() / name).string(); }
  // Shows messages from a table of this text instead of the installed one.
  void UseMessageTable(const std::string& text) {
    lumeno::testing::writeFile(home.path() / "kr.ini", text);
    ASSERT_TRUE(config->messages.SetPrimaryFile(home.path() / "kr.ini"));
  }

  // A window over the host whose set-up opened `book` (none: no file),
  // with the recording dialogs unless `with` names others.
  void StartWindow(const std::string& book, int32_t pages = 12, int32_t viewKind = kViewEpub,
                   ReaderDialogs* with = nullptr) {
    if (!book.empty()) {
      lumeno::testing::writeFile(BookPath(book), "book");
      config->fileArg = lumeno::utf8ToUtf16(BookPath(book));
    }
    NextNumberedPlayer().pages = pages;
    NextNumberedPlayer().viewKind = viewKind;
    window = std::make_unique<CLumenoDlg>(*host, with ? *with : dialogs);
    window->OnInitDialog();
    window->show();
    QApplication::setActiveWindow(window.get());
    FinishOpen();
  }

  // Waits for the running open to end; `player` is then the one it opened.
  void FinishOpen() {
    ASSERT_TRUE(WaitUntil([&] { return !host->IsOpening(); }));
    QApplication::processEvents();
    player = LastNumberedPlayer();
  }

  // What page the window shows now.
  int Shown() {
    QImage image = window->grab().toImage();
    return PageShown(image, window->PageArea().topLeft());
  }

  void Click(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    Press(point, button);
    Release(point, button);
  }
  void Press(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, point, window->mapToGlobal(point), button, button, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &press);
  }
  void Move(QPoint point, bool held = true) {
    QMouseEvent move(QEvent::MouseMove, point, window->mapToGlobal(point), Qt::NoButton,
                     held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &move);
  }
  void Release(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent release(QEvent::MouseButtonRelease, point, window->mapToGlobal(point), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(window.get(), &release);
  }
  void Wheel(QWidget* target, int delta) {
    QWheelEvent wheel(QPointF(300, 300), QPointF(300, 300), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }
  // Lets the press timer count at least one tick.
  void HoldLongEnough() {
    const int ticks = window->PressTicks();
    WaitUntil([&] { return window->PressTicks() > ticks; });
  }

  lumeno::testing::TemporaryHome home;
  QObject poster;
  ReaderServices services;
  PlayerCache players{services};
  std::unique_ptr<ReaderConfig> config;
  std::unique_ptr<ReaderHost> host;
  RecordingDialogs dialogs;
  std::vector<std::u16string> messages;
  std::unique_ptr<CLumenoDlg> window;
  NumberedPagePlayer* player = nullptr;
};

}  // namespace Qorin::testing
