// The main window with a fake player that draws numbered pages: the first
// book, the end of opens (first and later, success and failure), the key
// table per view kind, the wheel by focus, clicks against drags, text
// selection with the tool-tip, the slider, the players' messages, the
// log-in and save-position gates and the end-of-book hint.
#include <QAbstractButton>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "program_dialogs.h"
#include "reader_app/alert_dlg.h"
#include "reader_app/page_slider.h"
#include "reader_app/reader_events.h"
#include "reader_app/tool_tip_dlg.h"
#include "reader_settings/setting_dlg.h"
#include "reader_testing/store_question_gate.h"
#include "reader_toolbar/child_dlg.h"
#include "ui/bitmap_button_trans.h"
#include "ui/widget_png.h"
#include "window_fixture.h"

namespace Qorin::testing {
namespace {

bool Called(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The alert's text that `action` put up, empty when it showed none.
QString AlertTextDuring(CLumenoDlg& window, const std::function<void()>& action) {
  window.Alert()->hide();
  action();
  return window.Alert()->isVisible() ? window.Alert()->Text() : QString();
}

// The screen as a person sees it: on a display every window with its frame,
// offscreen the main window alone.
void ShotOfTheScreen(const std::string& name) {
  const QString path = QStringLiteral(LUMENO_SHOT_DIR "/") + QString::fromStdString(name);
  QDir().mkpath(QStringLiteral(LUMENO_SHOT_DIR));
  QScreen* screen = QGuiApplication::primaryScreen();
  if (QGuiApplication::platformName() == QLatin1String("xcb") && screen) {
    // Whatever waits to be painted is painted first.
    QApplication::processEvents();
    QGuiApplication::sync();
    screen->grabWindow(0).save(path);
  } else if (QWidget* top = QApplication::activeWindow()) {
    lumeno::ui::SaveWidgetPng(*top, path);
  }
}

bool MovedPage(const std::vector<std::string>& calls) {
  return std::any_of(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("Show ", 0) == 0; });
}

using MainWindowTest = WindowTest;

TEST_F(MainWindowTest, FirstBookOpensWithTheCodeTheCommandLineSelects) {
  struct Case {
    std::u16string pbpage, id;
    std::string expectedGoTo;
  } cases[] = {
      {u"", u"", "Show last read"},
      {u"12", u"", "Show last read"},
      {u"", u"chapter2", "Show anchor 'chapter2'"},
      {u"12", u"chapter2", "Show last read"},
  };
  int index = 0;
  for (const Case& c : cases) {
    config->pbpageArg = c.pbpage;
    config->idArg = c.id;
    const std::string book = "book" + std::to_string(index++) + ".epub";
    StartWindow(book);
    ASSERT_TRUE(window->BookOpened());
    EXPECT_TRUE(Called(player->Calls(), c.expectedGoTo)) << c.expectedGoTo;
    EXPECT_EQ(lumeno::utf16ToUtf8(player->BookPath()), BookPath(book));
    EXPECT_FALSE(window->Progress()->isVisible());
    EXPECT_EQ(Shown(), 0);
    window.reset();
    host->CloseCurrentBook();
  }
}

TEST_F(MainWindowTest, FirstBookFallsBackToTheLastReadBookElseEnds) {
  lumeno::testing::writeFile(BookPath("last.epub"), "book");
  config->lastReadBookFilePath = lumeno::utf8ToUtf16(BookPath("last.epub"));
  StartWindow("");
  ASSERT_TRUE(window->BookOpened());
  EXPECT_EQ(lumeno::utf16ToUtf8(player->BookPath()), BookPath("last.epub"));
  window.reset();
  host->CloseCurrentBook();

  config->lastReadBookFilePath = lumeno::utf8ToUtf16(BookPath("gone.epub"));
  StartWindow("");
  EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
  EXPECT_TRUE(dialogs.Has("Box 책파일이 정상적으로 로드되지 못했습니다."));
  EXPECT_EQ(window->ExitCode(), 2);
}

// The box says what the message table says of a book file that cannot be
// opened (a damaged download, most often), the open's code below it.
TEST_F(MainWindowTest, FailedFirstOpenShowsTheErrorAndEnds) {
  UseMessageTable("[Message]\nmsg8=책 파일이 손상되었습니다.\n");
  NextNumberedPlayer().opens = false;
  StartWindow("broken.epub");
  EXPECT_TRUE(dialogs.Has("Box 책 파일이 손상되었습니다.\r\n오류코드 (MSG:0)"));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->ExitCode(), 2);
  EXPECT_FALSE(window->BookOpened());
}

TEST_F(MainWindowTest, AFirstBookStartedBeforeTheWindowIsShownByItsSetUpAndNeverOpenedTwice) {
  lumeno::testing::writeFile(BookPath("early.epub"), "book");
  config->fileArg = lumeno::utf8ToUtf16(BookPath("early.epub"));
  ASSERT_TRUE(CLumenoDlg::PrepareFirstBook(*host));
  const RECT laidOutOn = host->PageRect();
  window = std::make_unique<CLumenoDlg>(*host, dialogs);
  window->OnInitDialog(true);
  window->show();
  FinishOpen();
  ASSERT_TRUE(window->BookOpened());
  const std::vector<std::string> calls = player->Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "PrepareBook"), 1);
  EXPECT_EQ(host->PageRect().right, laidOutOn.right);
  EXPECT_EQ(host->PageRect().bottom, laidOutOn.bottom);
  EXPECT_FALSE(window->Progress()->isVisible());
  EXPECT_EQ(Shown(), 0);
  window.reset();
  host->CloseCurrentBook();

  // A file no player reads: the host's message and the window's, once each.
  lumeno::testing::writeFile(BookPath("notes.doc"), "text");
  config->fileArg = lumeno::utf8ToUtf16(BookPath("notes.doc"));
  EXPECT_FALSE(CLumenoDlg::PrepareFirstBook(*host));
  window = std::make_unique<CLumenoDlg>(*host, dialogs);
  window->OnInitDialog(false);
  window->show();
  EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
  EXPECT_EQ(std::count(dialogs.calls.begin(), dialogs.calls.end(), "Box 책파일이 정상적으로 로드되지 못했습니다."), 1);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(window->ExitCode(), 2);
}

TEST_F(MainWindowTest, FailedLaterOpenKeepsTheBookOnScreen) {
  UseMessageTable("[Message]\nmsg1=책을 받을 주소가 없습니다.\n");
  StartWindow("first.epub");
  NumberedPagePlayer* first = player;
  window->NextPage();
  NextNumberedPlayer().opens = false;
  lumeno::testing::writeFile(BookPath("second.epub"), "book");
  ASSERT_TRUE(window->OpenBook(lumeno::utf8ToUtf16(BookPath("second.epub")), OpenRequest::AtLastRead()));
  FinishOpen();
  EXPECT_TRUE(dialogs.Has("Box 오류코드 (MSG:0)")) << "a table without the text: the code alone";
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(host->CurrentPlayer(), first);
  EXPECT_EQ(window->ExitCode(), 0);
  EXPECT_EQ(Shown(), 1);
}

TEST_F(MainWindowTest, TheWindowIsNamedAfterTheBookItShows) {
  StartWindow("first.epub");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("fake - Lumeno"));
}

TEST_F(MainWindowTest, LaterOpenSwapsBooksOnTheWindowThread) {
  StartWindow("first.epub");
  NumberedPagePlayer* first = player;
  lumeno::testing::writeFile(BookPath("second.epub"), "book");
  ASSERT_TRUE(window->OpenBook(lumeno::utf8ToUtf16(BookPath("second.epub")), OpenRequest::AtLastRead()));
  FinishOpen();
  EXPECT_NE(player, first);
  EXPECT_EQ(host->CurrentPlayer(), player);
  EXPECT_TRUE(Called(first->Calls(), "CloseBook"));
  EXPECT_EQ(Shown(), 0);
}

TEST_F(MainWindowTest, RightToLeftBookIsAnnouncedAndReversesTheSlider) {
  NextNumberedPlayer().readerType = u'R';
  // Watched while the window opens: a slow machine must not decide whether
  // the moment of looking falls inside the alert's 1.5 seconds.
  QString alert;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (window && window->Alert()->isVisible()) alert = window->Alert()->Text();
  });
  watch.start(10);
  StartWindow("manga.epub", 20);
  WaitUntil([&] { return !alert.isEmpty(); });
  watch.stop();
  EXPECT_EQ(alert, QStringLiteral("이 책은 반대 방향(←)으로 보는 책입니다."));
  EXPECT_TRUE(window->IsReversed());
  EXPECT_EQ(config->view.pageDirection, 1);
  EXPECT_EQ(config->view.whichSideIsFirst, 1);
  EXPECT_EQ(window->Slider()->value(), 20);
  window->NextPage();
  EXPECT_EQ(window->Slider()->value(), 19);
}

TEST_F(MainWindowTest, KeyTableByViewKind) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    int32_t viewKind;
    std::string action;  // what reached the player, empty for nothing
    bool consumed;
  } cases[] = {
      {Qt::Key_Right, Qt::NoModifier, kViewEpub, "Show turn 1", true},
      {Qt::Key_Return, Qt::NoModifier, kViewEpub, "Show turn 1", true},
      {Qt::Key_Space, Qt::NoModifier, kViewEpub, "Show turn 1", true},
      {Qt::Key_PageDown, Qt::NoModifier, kViewEpub, "Show turn 1", true},
      {Qt::Key_Clear, Qt::NoModifier, kViewEpub, "Show turn 1", true},
      {Qt::Key_Left, Qt::NoModifier, kViewEpub, "Show turn -1", true},
      {Qt::Key_Insert, Qt::NoModifier, kViewEpub, "Show turn -1", true},
      {Qt::Key_Backspace, Qt::NoModifier, kViewEpub, "Show turn -1", true},
      {Qt::Key_Home, Qt::NoModifier, kViewEpub, "Show first page", true},
      {Qt::Key_End, Qt::NoModifier, kViewEpub, "Show last page", true},
      {Qt::Key_Delete, Qt::NoModifier, kViewEpub, "", true},
      {Qt::Key_Up, Qt::NoModifier, kViewEpub, "", true},
      {Qt::Key_Down, Qt::NoModifier, kViewQzxText, "", true},
      {Qt::Key_Up, Qt::NoModifier, kViewPdf, "ScrollBy 0,-100", true},
      {Qt::Key_Down, Qt::ControlModifier, kViewQzxImage, "ScrollBy 0,10", true},
      {Qt::Key_M, Qt::ControlModifier, kViewEpub, "ShowContents", true},
      {Qt::Key_M, Qt::NoModifier, kViewEpub, "", false},
      {Qt::Key_Plus, Qt::KeypadModifier, kViewPdf, "SetZoom", true},
      {Qt::Key_Equal, Qt::NoModifier, kViewPdf, "SetZoom", true},
      {Qt::Key_Asterisk, Qt::KeypadModifier, kViewPdf, "SetZoom", true},
      {Qt::Key_Minus, Qt::NoModifier, kViewPdf, "SetZoom", true},
      {Qt::Key_Slash, Qt::KeypadModifier, kViewPdf, "SetZoom", true},
      {Qt::Key_Plus, Qt::NoModifier, kViewEpub, "", true},  // zoom is for image and PDF pages only
  };
  int index = 0;
  for (const Case& c : cases) {
    StartWindow("keys" + std::to_string(index++) + ".epub", 12, c.viewKind);
    window->NextPage();  // away from the first page, so both directions can turn
    player->ClearCalls();
    player->actions.clear();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    const bool consumed = window->HandleReaderKey(&press);
    EXPECT_EQ(consumed, c.consumed) << c.key;
    std::vector<std::string> reached = player->Calls();
    reached.insert(reached.end(), player->actions.begin(), player->actions.end());
    if (c.action.empty()) {
      EXPECT_FALSE(std::any_of(reached.begin(), reached.end(), [](const std::string& call) {
        return call.rfind("Show ", 0) == 0 || call.rfind("ScrollBy", 0) == 0 || call == "SetZoom";
      })) << c.key;
    } else {
      EXPECT_TRUE(Called(reached, c.action)) << c.key << " " << c.action;
    }
    window.reset();
    host->CloseCurrentBook();
  }
}

TEST_F(MainWindowTest, RightAtTheLastPageAsksForTheNextVolumeButTheWindowsWheelDoesNot) {
  StartWindow("series.epub", 3);
  window->LastPage();
  Wheel(window.get(), -120);
  EXPECT_FALSE(dialogs.Has("OpenAdjacentVolume 1"));
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  window->HandleReaderKey(&right);
  EXPECT_TRUE(dialogs.Has("OpenAdjacentVolume 1"));
  window->FirstPage();
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  window->HandleReaderKey(&left);
  EXPECT_TRUE(dialogs.Has("OpenAdjacentVolume 0"));
}

TEST_F(MainWindowTest, WheelFollowsTheFocus) {
  StartWindow("images.epub", 5, kViewQzxImage);
  // On the window itself an image book that is not zoomed in turns pages.
  Wheel(window.get(), -120);
  EXPECT_EQ(player->GetCurrentPage(), 1);
  // With one of the reader's panels focused it does nothing, as the panel's own wheel.
  window->ToolTip()->setFocusPolicy(Qt::StrongFocus);
  window->ToolTip()->show();
  window->ToolTip()->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), window->ToolTip());
  Wheel(window.get(), -120);
  EXPECT_EQ(player->GetCurrentPage(), 1);
  // Zoomed in, that wheel scrolls.
  player->zoomedIn = true;
  Wheel(window.get(), 120);
  EXPECT_TRUE(Called(player->actions, "ScrollBy 0,-100"));
}

TEST_F(MainWindowTest, ClicksInTheTurnZonesTurnPages) {
  StartWindow("clicks.epub", 12);
  const int h = window->height(), w = window->width();
  Click({w - 20, h / 2});
  EXPECT_EQ(Shown(), 1);
  Click({w - 20, h / 2});
  Click({20, h / 2});
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(window->Slider()->value(), 1);
  // Home and End move the slider with the page.
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  window->HandleReaderKey(&end);
  EXPECT_EQ(Shown(), 11);
  EXPECT_EQ(window->Slider()->value(), 11);
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
  window->HandleReaderKey(&home);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(window->Slider()->value(), 0);
}

TEST_F(MainWindowTest, PdfTurnZonesFollowTheReadingDirection) {
  NextNumberedPlayer().readerType = u'R';
  StartWindow("comic.bpdf", 4, kViewPdf);
  Click({20, window->height() / 2});
  EXPECT_TRUE(dialogs.Has("OpenAdjacentVolume 1"));
}

TEST_F(MainWindowTest, ObjectsUnderAClick) {
  StartWindow("links.epub", 30);
  player->hitAreas = {{QRect(100, 200, 50, 20), 3}, {QRect(100, 300, 50, 20), 33}, {QRect(100, 400, 50, 20), 17},
                      {QRect(300, 200, 50, 50), 4}, {QRect(300, 300, 50, 50), 9}};
  player->link = LinkTarget{17, u"https://example.com/page"};
  Click({110, 205});  // an internal link goes to its page
  EXPECT_EQ(Shown(), 17);
  EXPECT_EQ(window->Slider()->value(), 17);
  Click({110, 305});  // a web link goes to the desktop
  EXPECT_TRUE(dialogs.Has("Web https://example.com/page"));
  Click({110, 405});
  EXPECT_TRUE(Called(player->actions, "ClickObject 110,405"));
  Click({310, 210}, Qt::RightButton);
  EXPECT_TRUE(dialogs.Has("Image figure.png"));
  dialogs.clipPlays = false;
  Click({310, 310});
  EXPECT_TRUE(dialogs.Has("Clip"));
  EXPECT_FALSE(messages.empty());
}

TEST_F(MainWindowTest, DragSelectsTextAndShowsTheToolTipOnRelease) {
  StartWindow("select.epub");
  player->hitAreas = {{QRect(0, 0, 2000, 2000), 2}};
  Press({150, 400});
  HoldLongEnough();
  Move({200, 400});
  Move({320, 410});
  EXPECT_TRUE(Called(player->actions, "DrawSelectionBox 200-321"));
  Release({320, 410});
  EXPECT_EQ(window->SelectionStart(), 200);
  EXPECT_EQ(window->SelectionEnd(), 321);
  EXPECT_EQ(window->SelectedText(), u"text 200-321");
  ASSERT_TRUE(window->ToolTip()->isVisible());
  // Beside the selection, never over it: below the lines from the anchor
  // (y 400) to the release (y 410), each 20 high, 20 pixels right of the
  // release.
  EXPECT_EQ(window->ToolTip()->geometry(), QRect(340, 434, 100, 89));
  EXPECT_EQ(window->ToolTip()->SelectionStart(), 200);
  // The tool-tip's search button searches for the selected text.
  window->ToolTip()->SearchButton()->click();
  EXPECT_TRUE(Called(player->actions, "ShowSearch 'text 200-321'"));
  // A new click hides it.
  Click({500, 500});
  EXPECT_FALSE(window->ToolTip()->isVisible());
}

TEST_F(MainWindowTest, DragInAPdfScrollsInsteadOfSelecting) {
  StartWindow("scroll.bpdf", 5, kViewPdf);
  Press({300, 300});
  HoldLongEnough();
  Move({300, 300});
  Move({280, 250});
  Release({280, 250});
  EXPECT_TRUE(Called(player->actions, "ScrollBy 20,50"));
  EXPECT_FALSE(window->ToolTip()->isVisible());
}

TEST_F(MainWindowTest, ShortPressOnANoteOpensItsToolTipOrMemo) {
  StartWindow("notes.epub");
  CScrap highlight;
  highlight.kind = kNoteHighlight;
  highlight.start = {100};
  highlight.end = {200};
  CScrap memo = highlight;
  memo.kind = kNoteMemo;
  memo.start = {300};
  memo.end = {400};
  player->scraps = {highlight, memo};
  Click({150, 500});
  ASSERT_TRUE(window->ToolTip()->isVisible());
  EXPECT_EQ(window->SelectedText(), u"text 100-200");
  EXPECT_EQ(window->ToolTip()->SelectionEnd(), 200);
  Click({350, 500});
  EXPECT_TRUE(dialogs.Has("Memo 300-400"));
}

// One move per click, to the page under the cursor, and the knob then
// stands on the page shown, whether the player numbers its pages from 0 or
// from 1: a click on the knob stays on its page.
TEST_F(MainWindowTest, SliderAsksForThePageUnderTheCursorWithinTheBook) {
  for (const int32_t firstNumber : {0, 1}) {
    SCOPED_TRACE(firstNumber);
    NextNumberedPlayer().firstPageNumber = firstNumber;
    StartWindow("slider" + std::to_string(firstNumber) + ".epub", 120);
    PageSlider* slider = window->Slider();
    slider->show();
    const int left = slider->geometry().left(), width = slider->width();
    auto clickSlider = [&](int windowX) {
      player->ClearCalls();
      QPoint local(windowX - left, 10);
      QMouseEvent press(QEvent::MouseButtonPress, local, slider->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(slider, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, local, slider->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(slider, &release);
      QApplication::processEvents();
      const std::vector<std::string> calls = player->Calls();
      EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                              [](const std::string& call) { return call.rfind("Show ", 0) == 0; }),
                1);
    };
    const int middle = left + width / 2;
    const struct Click {
      int x;
      int32_t page;
    } clicks[] = {{left + width - 1, 119}, {middle, 60}, {middle, 60}, {left - 10, 0}};
    for (const Click& click : clicks) {
      clickSlider(click.x);
      EXPECT_EQ(Shown(), click.page) << click.x;
      EXPECT_EQ(slider->value(), click.page) << click.x;
    }
    // A wheel turned over the slider turns the page as over the page, and
    // the slider follows: its knob never moves alone.
    const QPoint over(width / 2, 10);
    QWheelEvent wheel(over, slider->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(slider->value(), Shown());
    window.reset();
    host->CloseCurrentBook();
  }
}

TEST_F(MainWindowTest, NavigateMessagesMoveOrOnlyRefresh) {
  StartWindow("navigate.epub", 40);
  PostNavigateEvent(window.get(), Destination::AtPage(PageIndex{25}));
  QApplication::processEvents();
  EXPECT_EQ(Shown(), 25);
  EXPECT_EQ(window->Slider()->value(), 25);
  player->bookmarked = true;
  for (const Destination& destination : {Destination::LastReadPlace(), Destination::AtAnchor(u"")}) {
    player->ClearCalls();
    PostNavigateEvent(window.get(), destination);
    QApplication::processEvents();
    EXPECT_FALSE(MovedPage(player->Calls()));
    EXPECT_EQ(Shown(), 25);
    EXPECT_TRUE(window->BookmarkMark()->isVisibleTo(window.get()));
  }
  PostNavigateEvent(window.get(), Destination::Last());
  QApplication::processEvents();
  EXPECT_EQ(Shown(), 39);
}

TEST_F(MainWindowTest, ServerPageQuestionMovesOnYes) {
  StartWindow("device.epub", 10);
  window->LastPage();
  dialogs.answerYes = true;
  PostReaderMessage(window.get(), WM_SERVER_PAGE_FOUND, host->ShownOpen());
  QApplication::processEvents();
  EXPECT_TRUE(dialogs.Has("Ask 다른 기기에서 읽던 페이지로 이동 하겠습니까?"));
  EXPECT_TRUE(Called(player->actions, "SaveServerReadPage"));
  EXPECT_TRUE(Called(player->Calls(), "Show last read"));
  EXPECT_EQ(window->Slider()->value(), Shown());
}

// The session's end (or a test driver) closes the window while the
// question waits: nobody answered, so neither the store's place is taken
// nor this device's kept over it; the window closes after the question,
// and the program can end.
TEST_F(MainWindowTest, AQuestionStillOpenWhenTheWindowClosesAnswersNothing) {
  ProgramDialogs programDialogs([](const std::u16string&) {}, false);
  StartWindow("device.epub", 10, kViewEpub, &programDialogs);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* question = QApplication::activeModalWidget();
    if (!question || question->objectName() != QLatin1String("question")) return;
    // A question that outlived the window would keep the program waiting:
    // it is answered Yes here, so that the test fails instead.
    if (!window->isVisible()) return question->findChild<QAbstractButton*>("yesButton")->click();
    window->close();
  });
  closer.start(10);
  PostReaderMessage(window.get(), WM_SERVER_PAGE_FOUND, host->ShownOpen());
  QApplication::processEvents();
  // The window closes once the question's loop has returned.
  EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(Called(player->actions, "SaveServerReadPage"));
  EXPECT_FALSE(Called(player->actions, "DeclineServerReadPage"));
}

TEST_F(MainWindowTest, TheServerPageQuestionWaitsForTheDialogShownBeforeIt) {
  StartWindow("device.epub", 10);
  QProgressDialog storeWork(window.get());
  storeWork.setWindowModality(Qt::ApplicationModal);
  storeWork.show();
  PostReaderMessage(window.get(), WM_SERVER_PAGE_FOUND, host->ShownOpen());
  QApplication::processEvents();
  EXPECT_FALSE(dialogs.Has("Ask 다른 기기에서 읽던 페이지로 이동 하겠습니까?"));
  storeWork.hide();
  EXPECT_TRUE(WaitUntil([&] { return dialogs.Has("Ask 다른 기기에서 읽던 페이지로 이동 하겠습니까?"); }));
}

// The reader closed while a memo is being written (its ✕, the window
// manager and a termination signal all close the window): the memo typed
// is saved, and the window still closes.
TEST_F(MainWindowTest, AMemoBeingTypedIsSavedWhenTheWindowClosesOverIt) {
  ProgramDialogs programDialogs([](const std::u16string&) {}, false);
  StartWindow("device.epub", 10, kViewEpub, &programDialogs);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* memo = QApplication::activeModalWidget();
    if (!memo || memo->objectName() != QLatin1String("memoDialog") || !window->isVisible()) return;
    memo->findChild<QPlainTextEdit*>("memoText")->insertPlainText(QStringLiteral("닫기 전에 쓴 메모"));
    window->close();
  });
  closer.start(10);
  window->RunMemoDialog(120, 140);
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(player->stored.size(), 1u);
  EXPECT_EQ(player->stored[0].kind, kNoteMemo);
  EXPECT_EQ(player->stored[0].memo, u"닫기 전에 쓴 메모");
}

// No keeps the place read here and settles the store's place, so that it
// is not offered again.
TEST_F(MainWindowTest, ServerPageQuestionAnsweredNoKeepsThePlaceReadHereOverTheStores) {
  StartWindow("device.epub", 10);
  window->LastPage();
  dialogs.answerYes = false;
  player->actions.clear();
  PostReaderMessage(window.get(), WM_SERVER_PAGE_FOUND, host->ShownOpen());
  QApplication::processEvents();
  EXPECT_TRUE(dialogs.Has("Ask 다른 기기에서 읽던 페이지로 이동 하겠습니까?"));
  EXPECT_EQ(player->actions, (std::vector<std::string>{"SaveReadPosition", "DeclineServerReadPage"}));
}

// The store's notes of a book first opened on this device arrive after its
// notes were read at the open: they are read again and drawn then, without
// another open.
TEST_F(MainWindowTest, StoreNotesThatArriveAfterTheOpenAreReadAgainAndDrawn) {
  StoreQuestionGate store;
  NextNumberedPlayer().storeNotes = store.Question();
  StartWindow("device.epub", 10);
  NextNumberedPlayer().storeNotes = nullptr;
  ASSERT_TRUE(store.WaitAsked());
  EXPECT_FALSE(dialogs.Has("ReapplyHighlightMarks"));
  store.Answer();
  EXPECT_TRUE(WaitUntil([&] { return dialogs.Has("ReapplyHighlightMarks"); }));
}

TEST_F(MainWindowTest, ServerPlaceOnTheLastReadPageIsNotAsked) {
  StartWindow("device.epub", 10);
  player->serverPageDiffers = false;
  player->ClearCalls();
  PostReaderMessage(window.get(), WM_SERVER_PAGE_FOUND, host->ShownOpen());
  QApplication::processEvents();
  EXPECT_FALSE(dialogs.Has("Ask 다른 기기에서 읽던 페이지로 이동 하겠습니까?"));
  EXPECT_FALSE(Called(player->actions, "SaveServerReadPage"));
  EXPECT_FALSE(Called(player->Calls(), "Show last read"));
}

// A store that takes the question for the place read on another device and
// never answers: the window's close returns while the question still
// waits, and so does the program's end after it (the window, the host and
// the players going).
TEST_F(MainWindowTest, AStoreThatNeverAnswersHoldsNeitherTheCloseNorTheProgramsEnd) {
  StoreQuestionGate store;
  NextNumberedPlayer().storeQuestion = store.Question();
  StartWindow("device.epub", 10);
  NextNumberedPlayer().storeQuestion = nullptr;
  ASSERT_TRUE(store.WaitAsked());

  window->close();
  EXPECT_FALSE(store.Returned()) << "the close waited for the question";
  EXPECT_FALSE(window->isVisible());
  window.reset();
  host.reset();
  players.FreePlayerCache();
  EXPECT_FALSE(store.Returned()) << "the end waited for the question";

  // The store answers at last: the question ends and posts nothing.
  store.Answer();
  EXPECT_TRUE(WaitUntil([&] { return store.QuestionsAtMost(0); }));
}

// The answer of the book shown before reaches the window only after the
// next one is shown: no question is asked for it.
TEST_F(MainWindowTest, AnAnswerForTheBookShownBeforeAsksNothing) {
  StartWindow("first.epub", 10);
  const int32_t firstOpen = host->ShownOpen();
  ASSERT_NE(firstOpen, 0);
  ASSERT_TRUE(host->OpenBook(lumeno::utf8ToUtf16(BookPath("device.epub")), OpenRequest::AtLastRead()));
  FinishOpen();
  ASSERT_NE(host->ShownOpen(), firstOpen);
  PostReaderMessage(window.get(), WM_SERVER_PAGE_FOUND, firstOpen);
  QApplication::processEvents();
  EXPECT_FALSE(dialogs.Has("Ask 다른 기기에서 읽던 페이지로 이동 하겠습니까?"));
  EXPECT_FALSE(Called(player->actions, "SaveServerReadPage"));
}

TEST_F(MainWindowTest, LogInGateRefusesNotesAndSkipsSavingThePosition) {
  StartWindow("member.epub");
  EXPECT_TRUE(window->RequireLogin());
  window->ToolTip()->HighlightButton()->click();
  EXPECT_TRUE(dialogs.Has("AddHighlight"));

  window->ClearLoggedIn();
  dialogs.calls.clear();
  const QString refused = AlertTextDuring(*window, [&] { EXPECT_FALSE(window->RequireLogin()); });
  EXPECT_EQ(refused, QStringLiteral("웹에서 로그인 및 책파일 재실행 후 이용 가능합니다."));
  window->ToolTip()->MemoButton()->click();
  EXPECT_FALSE(std::any_of(dialogs.calls.begin(), dialogs.calls.end(),
                           [](const std::string& call) { return call.rfind("Memo", 0) == 0; }));
  window->OnClosing();
  EXPECT_FALSE(Called(player->actions, "SaveReadPosition"));
}

TEST_F(MainWindowTest, ClosingSavesOnceAndIsSafeWithoutABook) {
  StartWindow("close.epub");
  NumberedPagePlayer* shown = player;
  window->move(30, 40);
  window->OnClosing();
  window->OnCancel();  // the toolbar's close button runs both
  EXPECT_EQ(std::count(shown->actions.begin(), shown->actions.end(), "SaveReadPosition"), 1);
  const std::vector<std::string> calls = shown->Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CloseBook"), 1);
  EXPECT_EQ(host->CurrentPlayer(), nullptr);
  window.reset();

  ReaderConfig reread;
  EXPECT_EQ(reread.windowRect.left, 30);
  EXPECT_EQ(reread.windowRect.top, 40);
}

// A session that ends maximised keeps the normal rectangle beside the
// maximised state, as desktop windows do: the next reader opens maximised
// and its restore button returns to that rectangle, also when the session
// ended in the wide view over the maximised window.
TEST_F(MainWindowTest, TheWindowRectangleOutlastsAMaximisedSession) {
  const QRect normal(30, 40, 700, 400);
  // A new session reads the configuration anew.
  auto nextSession = [&] {
    window.reset();
    host.reset();
    config = std::make_unique<ReaderConfig>();
    host = std::make_unique<ReaderHost>(*config, players, lumeno::ui::WindowPoster(&poster));
  };
  const struct Case {
    const char* ending;
    bool maximised, wide;
  } cases[] = {{"normal", false, false}, {"maximised", true, false}, {"wide over maximised", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    nextSession();
    StartWindow("rect.epub");
    ASSERT_FALSE(window->IsMaximised());
    window->setGeometry(normal);
    if (c.maximised) window->ToggleMaximise();
    if (c.wide) window->ToggleWideView();
    EXPECT_EQ(window->geometry() != normal, c.maximised);
    window->close();

    nextSession();
    EXPECT_EQ(config->windowMaximised, c.maximised);
    StartWindow("rect.epub");
    EXPECT_EQ(window->IsMaximised(), c.maximised);
    EXPECT_EQ(window->Toolbar()->Button(IDC_TB_MAXIMISE)->CurrentBitmap(), c.maximised ? 364 : 140);
    if (c.maximised) {
      const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
      EXPECT_EQ(window->geometry(), QRect(work.topLeft(), work.size() - QSize(1, 1)));
      window->ToggleMaximise();
    }
    EXPECT_EQ(window->geometry(), normal);
    window->close();
    window.reset();
    EXPECT_FALSE(ReaderConfig().windowMaximised);
  }
}

// The notice of a damaged library file comes at the end of an open, here
// over the settings a person opened while a slow book opened.  Answered,
// it lets the open finish although the settings are still up: the book
// shows, the progress bar goes and the notice counts as seen.  Taken away
// by the window's close, it was not seen, and the window closes with both.
TEST_F(MainWindowTest, TheDamageNoticeOverTheSettingsEndsTheOpenAsItWasEnded) {
  ProgramDialogs programDialogs(
      [](const std::u16string& text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Lumeno"), QString::fromStdU16String(text),
                        QMessageBox::Ok);
        box.exec();
      },
      false);
  const struct Case {
    const char* name;
    bool closedOverIt;
  } cases[] = {{"answered", false}, {"closed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string notice = u"독서 기록 파일이 손상되어 다른 이름으로 보관했습니다.";
    int seen = 0;
    services.libraryNotice = [&] { return std::exchange(notice, std::u16string()); };
    services.libraryNoticeSeen = [&] { ++seen; };
    NextNumberedPlayer().heldStep = "BuildBook";
    const std::string book = std::string("slow-") + c.name + ".epub";
    lumeno::testing::writeFile(BookPath(book), "book");
    config->fileArg = lumeno::utf8ToUtf16(BookPath(book));
    window = std::make_unique<CLumenoDlg>(*host, programDialogs);
    window->OnInitDialog();
    window->show();
    NumberedPagePlayer* opening = LastNumberedPlayer();
    opening->WaitAtGate();

    // The person: the open ends under the settings, its notice shows over
    // them and is answered (or the window closed); then the settings are
    // closed.
    bool noticeEnded = false;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      // What is not on the screen yet is not answered yet.
      if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed()) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal); box && !noticeEnded) {
        ShotOfTheScreen(std::string("notice-over-settings-") + c.name + ".png");
        noticeEnded = true;
        if (c.closedOverIt)
          window->close();
        else
          box->button(QMessageBox::Ok)->click();
      } else if (auto* settings = dynamic_cast<CSettingDlg*>(modal); settings && noticeEnded) {
        ShotOfTheScreen("notice-answered-under-settings.png");
        settings->reject();
      }
    });
    person.start(10);
    QTimer::singleShot(0, [opening] { opening->ReleaseStep(); });
    window->ShowSettings();
    person.stop();

    if (c.closedOverIt) {
      EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
      EXPECT_EQ(seen, 0);
    } else {
      EXPECT_TRUE(window->isVisible());
      EXPECT_TRUE(window->BookOpened());
      EXPECT_FALSE(window->Progress()->isVisible());
      EXPECT_EQ(Shown(), 0);
      EXPECT_EQ(seen, 1);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window.reset();
    host->CloseCurrentBook();
    NextNumberedPlayer().heldStep.clear();
  }
}

TEST_F(MainWindowTest, EndOfBookHintWhileTheNextVolumeCanBeRead) {
  UseOnePageView();
  StartWindow("volume1.epub", 3);
  window->SetNextVolumeAvailable(true);
  EXPECT_EQ(AlertTextDuring(*window, [&] { window->NextPage(); }), QString());
  EXPECT_EQ(AlertTextDuring(*window, [&] { window->NextPage(); }),
            QStringLiteral("다음페이지 클릭 시 이어보기가 가능합니다."));
}

TEST_F(MainWindowTest, AlertShowsForItsTimeWithoutHoldingTheWindowsThread) {
  StartWindow("alert.epub", 10);
  PostNavigateEvent(window.get(), Destination::Forward());
  QElapsedTimer clock;
  clock.start();
  window->ShowAlert(u"첫 번째 알림");
  // Back at once: nothing posted was handled inside the call.
  EXPECT_TRUE(window->Alert()->isVisible());
  EXPECT_EQ(player->GetCurrentPage(), 0);
  ASSERT_TRUE(WaitUntil([&] { return player->GetCurrentPage() == 1; }));
  // A newer alert takes the place and the time of the one up.
  clock.restart();
  window->ShowAlert(u"두 번째 알림");
  EXPECT_EQ(window->Alert()->Text(), QStringLiteral("두 번째 알림"));
  ASSERT_TRUE(WaitUntil([&] { return !window->Alert()->isVisible(); }));
  EXPECT_GE(clock.elapsed(), kAlertMs);
  // A key that reaches the alert turns the page in the main window.
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(window->Alert(), &right);
  EXPECT_EQ(player->GetCurrentPage(), 2);
}

}  // namespace
}  // namespace Qorin::testing
