// The toast's timing, lines and place, the popup's answers and layout, the
// drawn frame's boxes, the strip and back-to-list buttons' looks, and text
// fitting in the interface font.
#include <gtest/gtest.h>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "framed_dialog.h"
#include "list_buttons.h"
#include "popup_dlg.h"
#include "shelf_list_ctrl.h"
#include "shelf_fixture.h"
#include "shelf_skin.h"
#include "shelfapp/library_writes.h"
#include "shelfapp/text_fitting.h"
#include "toast.h"
#include "ui/qt_text.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp {
namespace {

using testing::shelfApplication;

class ControlsTest : public ::testing::Test {
 protected:
  ControlsTest() {
    owner_.setWindowTitle(QStringLiteral("owner"));
    owner_.setGeometry(100, 100, 600, 400);
    owner_.show();
  }
  // Made before any widget.
  QApplication& application_ = shelfApplication();
  QWidget owner_;
};

TEST_F(ControlsTest, ToastKeepsItsDurationUntilItHides) {
  CToast* toast = nullptr;
  CToast::showNotice(toast, &owner_, QStringLiteral("로그인 중입니다.\r\n잠시만 기다려 주세요."), 2500);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->height(), 60);
  EXPECT_EQ(toast->width(), 342);
  EXPECT_EQ(toast->duration(), 2500);
  // A second notice with 0 before it hid keeps the 2500.
  CToast::showNotice(toast, &owner_, QStringLiteral("아이디를 입력해 주세요"), 0);
  EXPECT_EQ(toast->duration(), 2500);
  EXPECT_EQ(toast->height(), 41);
  ASSERT_TRUE(testing::waitUntil([&] { return toast->timerActive(); })) << "painting starts the timer";
  ASSERT_TRUE(testing::waitUntil([&] { return !toast->isVisible(); }));
  // Once hidden, a notice with 0 stays the default second.
  EXPECT_EQ(toast->duration(), CToast::kDefaultDuration);
  CToast::showNotice(toast, &owner_, QStringLiteral("한 줄\n"), 0);
  EXPECT_EQ(toast->duration(), 1000);
  EXPECT_EQ(toast->lines().size(), 2u);
  EXPECT_EQ(toast->height(), 60);
  delete toast;
}

TEST_F(ControlsTest, ToastStaysWhereItWasMadeAndAboveItsOwner) {
  CToast* toast = nullptr;
  CToast::showNotice(toast, &owner_, QStringLiteral("책파일 다운로드 중입니다."), 2500);
  const QPoint place = toast->pos();
  EXPECT_NEAR(toast->geometry().center().x(), owner_.frameGeometry().center().x(), 1);
  // A window of its own, owned by the owner: it stacks above it.
  EXPECT_TRUE(toast->isWindow());
  EXPECT_EQ(toast->parentWidget(), &owner_);
  testing::saveScreenshot(owner_, QStringLiteral("toast"));
  owner_.move(300, 300);
  CToast::showNotice(toast, &owner_, QStringLiteral("다시"), 0);
  EXPECT_EQ(toast->pos(), place);
  // Any repaint restarts the timer.
  ASSERT_TRUE(testing::waitUntil([&] { return toast->timerActive() && toast->timerRemaining() < 2000; }));
  toast->update();
  ASSERT_TRUE(testing::waitUntil([&] { return toast->timerRemaining() > 2000; }));
  delete toast;
}

// A view's toast (the library's, the order list's) is centred over the view
// where it is on the screen, not where it sits inside its window.
TEST_F(ControlsTest, ToastOverAViewIsCentredOverItOnTheScreen) {
  QWidget view(&owner_);
  view.setGeometry(220, 50, 380, 350);
  view.show();
  CToast* toast = nullptr;
  CToast::showNotice(toast, &view, QStringLiteral("이 파일 형식은 열 수 없습니다."), 2000);
  const QPoint centre = QRect(view.mapToGlobal(QPoint(0, 0)), view.size()).center();
  EXPECT_NEAR(toast->geometry().center().x(), centre.x(), 1);
  EXPECT_NEAR(toast->geometry().center().y(), centre.y(), 1);
  EXPECT_TRUE(owner_.frameGeometry().contains(toast->frameGeometry())) << "the toast sticks out of the window";
  delete toast;
}

TEST_F(ControlsTest, ToastOverTheNarrowLogInWindowStaysInsideIt) {
  QWidget narrow;
  narrow.setGeometry(200, 200, 320, 577);
  narrow.show();
  CToast* toast = nullptr;
  CToast::showNotice(toast, &narrow, QStringLiteral("로그인 실패 하였습니다."), 2000);
  EXPECT_TRUE(narrow.frameGeometry().contains(toast->frameGeometry())) << "the toast sticks out of its owner";
  EXPECT_EQ(toast->width(), 300);
  delete toast;
}

// Every line of a notice lies inside its box: as many lines as it has, and
// a line wider than the box's usual width widens it (within the owner),
// whether the notice is the first or replaces a shown one of fewer lines.
TEST_F(ControlsTest, ToastBoxHoldsEveryLineOfItsText) {
  const QFontMetrics metrics(ShelfFont(13, false));
  const auto widest = [&](const QString& text) {
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) width = std::max(width, metrics.horizontalAdvance(line));
    return width;
  };
  const QString notRead = QString::fromStdU16String(LibraryReadFailureText(SQLiteFailure::Busy));
  const QString notMoved = QString::fromStdU16String(
      LibraryWriteFailureText(u"책을 옮기지 못하였습니다.", SQLiteFailure::Busy,
                              u"옮기지 못한 책: 한겨울 숲의 긴 이야기 첫째 권, 소리 이야기 둘째 권, It's 외 3권"));
  struct Case {
    const char* name;
    QString before;  // a notice shown first, or none
    QString text;
  };
  const Case cases[] = {
      {"alone", {}, notMoved},
      {"after a shorter one", notRead, notMoved},
      {"after a longer one", notMoved, notRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CToast* toast = nullptr;
    if (!c.before.isEmpty()) {
      CToast::showNotice(toast, &owner_, c.before, 2000);
      ASSERT_TRUE(testing::waitUntil([&] { return toast->timerActive(); }));
    }
    CToast::showNotice(toast, &owner_, c.text, 2000);
    const int lines = static_cast<int>(c.text.count(QLatin1Char('\n'))) + 1;
    ASSERT_EQ(toast->lines().size(), size_t(lines));
    // The last line's text, 15 pixels from its top, and the bottom margin.
    EXPECT_GE(toast->height(), 14 + 19 * (lines - 1) + 15 + 12);
    EXPECT_GE(toast->width(), widest(c.text) + 2 * 21) << "a line is cut";
    EXPECT_TRUE(owner_.frameGeometry().contains(toast->frameGeometry())) << "the toast sticks out of the window";
    EXPECT_TRUE(toast->isVisible());
    if (std::string_view(c.name) == "after a shorter one") testing::saveScreenshot(owner_, QStringLiteral("toast-four-lines"));
    delete toast;
  }
}

// A notice told while its window is starting (a read that failed before the
// window showed) waits for the window and is then drawn over its owner,
// inside the window and as wide as its lines, not at the screen's corner at
// the size of an owner not laid out yet.
TEST_F(ControlsTest, ToastToldBeforeItsWindowShowsIsDrawnInsideIt) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("starting"));
  auto* view = new QWidget(&window);
  CToast* toast = nullptr;
  const QString notRead = QString::fromStdU16String(LibraryReadFailureText(SQLiteFailure::Busy));
  CToast::showNotice(toast, view, notRead, 2000);
  EXPECT_FALSE(toast->isVisible()) << "shown before its window";
  window.setGeometry(150, 120, 1022, 753);
  view->setGeometry(220, 87, 802, 666);
  window.show();
  ASSERT_TRUE(testing::waitUntil([&] { return toast->isVisible(); })) << "never shown";
  EXPECT_TRUE(window.frameGeometry().contains(toast->frameGeometry())) << "the notice stands outside its window";
  const QPoint centre = QRect(view->mapToGlobal(QPoint(0, 0)), view->size()).center();
  EXPECT_NEAR(toast->geometry().center().x(), centre.x(), 1);
  EXPECT_NEAR(toast->geometry().center().y(), centre.y(), 20);
  EXPECT_EQ(toast->height(), 79);
  EXPECT_GE(toast->width(), 342);
  testing::saveScreenshot(window, QStringLiteral("toast-told-while-starting"));
}

TEST_F(ControlsTest, AListsScrollBarThumbIsDarkerThanItsTrack) {
  CShelfListCtrl list(&owner_);
  list.setGeometry(0, 0, 220, 200);
  std::vector<FW::RefPtr<BookshelfDTO>> rows;
  for (int i = 0; i < 30; ++i) {
    auto row = BookshelfDTO::create();
    row->setName(u"책장");
    rows.push_back(row);
  }
  list.setRows(std::move(rows));
  list.show();
  QScrollBar& bar = *list.verticalScrollBar();
  ASSERT_TRUE(testing::waitUntil([&] { return bar.isVisible(); }));
  const QImage drawn = bar.grab().toImage();
  // At the top the thumb fills the bar's upper part; its lower end is track.
  const QColor thumb = drawn.pixelColor(drawn.width() / 2, 20);
  const QColor track = drawn.pixelColor(drawn.width() / 2, drawn.height() - 3);
  EXPECT_LT(thumb.lightness() + 30, track.lightness()) << "thumb " << thumb.name().toStdString() << ", track "
                                                       << track.name().toStdString();
}

TEST_F(ControlsTest, PopupAnswersByButton) {
  struct Case {
    bool single;
    int button;  // 1 ok, 2 cancel, 0 close box
    int expected;
  };
  const Case cases[] = {{false, 1, 1}, {false, 2, 2}, {false, 0, 0}, {true, 1, 1}, {true, 0, 0}};
  for (const Case& c : cases) {
    CPopupDlg popup(&owner_);
    popup.setTitle(QStringLiteral("파일 경로 초기화"));
    popup.setMessage(QStringLiteral("경로설정을 기본으로 초기화 하시겠습니까?"));
    popup.setSingleButton(c.single);
    testing::whenShown<CPopupDlg>([](CPopupDlg&) { return true; },
                                  [&](CPopupDlg& shown) {
                                    if (c.button == 1) QTest::mouseClick(shown.okButton(), Qt::LeftButton);
                                    if (c.button == 2) QTest::mouseClick(shown.cancelButton(), Qt::LeftButton);
                                    if (c.button == 0) {
                                      const QPoint box(288, 19);
                                      QTest::mousePress(&shown, Qt::LeftButton, {}, box);
                                      QTest::mouseRelease(&shown, Qt::LeftButton, {}, box);
                                    }
                                  });
    EXPECT_EQ(popup.exec(), c.expected);
    EXPECT_EQ(popup.cancelButton()->isVisibleTo(&popup), !c.single);
  }
}

TEST_F(ControlsTest, PopupLaysOutItsButtonsAndCentresItsMessage) {
  CPopupDlg popup(&owner_);
  popup.setTitle(QStringLiteral("알림"));
  popup.setMessage(QStringLiteral("확인"));
  EXPECT_EQ(popup.size(), QSize(306, 207));
  EXPECT_EQ(popup.okButton()->geometry(), QRect(3 + 91, 47 + 95, 55, 30));
  EXPECT_EQ(popup.cancelButton()->geometry(), QRect(3 + 153, 47 + 95, 55, 30));
  // The text's own height, drawn from the box's top, centred in 86 pixels.
  const QRect message = popup.messageRect();
  const int textHeight = QFontMetrics(ShelfFont(13, false)).height();
  EXPECT_NEAR(message.center().x(), 3 + 151, 1);
  EXPECT_NEAR(message.top() + textHeight / 2, 47 + 43, 1);
  popup.setSingleButton(true);
  EXPECT_EQ(popup.okButton()->geometry(), QRect(3 + 125, 47 + 95, 91, 30));
  popup.setSingleButton(false);
  popup.setMessage(QStringLiteral("경로설정을 기본으로 초기화 하시겠습니까?"));
  popup.show();
  testing::saveScreenshot(popup, QStringLiteral("popup"));
}

TEST_F(ControlsTest, FrameHitTestsAndBoxStates) {
  CPopupDlg popup(&owner_);
  popup.show();
  struct Case {
    QPoint point;
    FrameHit hit;
  };
  const Case cases[] = {{{280, 15}, FrameHit::Close},
                        {{100, 20}, FrameHit::Caption},
                        {{100, 100}, FrameHit::Client},
                        {{303, 100}, FrameHit::Border},
                        {{400, 20}, FrameHit::Nowhere}};
  for (const Case& c : cases) EXPECT_EQ(popup.frameHit(c.point), c.hit);
  QTest::mouseMove(&popup, QPoint(280, 15));
  EXPECT_EQ(popup.closeState(), 1);
  QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(280, 15));
  EXPECT_EQ(popup.closeState(), 2);
  QTest::mouseMove(&popup, QPoint(100, 100));
}

TEST_F(ControlsTest, StripButtonShowsItsStates) {
  ui::StripButton button(&owner_, kSkinProgram, 245, 3);
  button.setGeometry(0, 0, 80, 30);
  button.show();
  EXPECT_EQ(button.shownImage(), 0);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(button.shownImage(), 2);
  button.setDown(true);
  EXPECT_EQ(button.shownImage(), 1);
  button.setDown(false);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.shownImage(), 0);
  button.pinImage(1);
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(button.shownImage(), 1) << "the current tab shows its pressed image in every state";
  button.pinImage(-1);
  button.setCheckable(true);
  button.setChecked(true);
  EXPECT_EQ(button.shownImage(), 1) << "a ticked box shows its pressed image";
}

TEST_F(ControlsTest, GoListButtonLooksAndCutsItsLabel) {
  CGoListBtn button(&owner_);
  button.setText(QStringLiteral("목록으로 돌아가기 — 아주 긴 이름의 책꽂이"));
  button.setGeometry(0, 0, 120, 16);
  button.show();
  EXPECT_EQ(button.currentLook(), CGoListBtn::Look::Normal);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(button.currentLook(), CGoListBtn::Look::Hover);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.currentLook(), CGoListBtn::Look::Normal);
  button.setDown(true);
  EXPECT_EQ(button.currentLook(), CGoListBtn::Look::Pressed);
  button.setDown(false);
  button.setEnabled(false);
  EXPECT_EQ(button.currentLook(), CGoListBtn::Look::Disabled);
  // A double click counts as two clicks.
  button.setEnabled(true);
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 8));
  QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(20, 8), button.mapToGlobal(QPointF(20, 8)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&button, &second);
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 8));
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, EllipsisInTheInterfaceFontFitsHangul) {
  const QFontMetrics metrics(ShelfFont(13, true));
  const auto measure = [&](std::u16string_view text) {
    return metrics.horizontalAdvance(ui::ToQString(text));
  };
  const std::u16string title = u"최근에 읽은 도서가 최대 10권까지 자동 보관됩니다.";
  const int whole = measure(title);
  EXPECT_EQ(ellipsizeText(title, whole, measure), title);
  for (int width : {whole - 1, whole / 2, 60}) {
    const std::u16string fitted = ellipsizeText(title, width, measure);
    ASSERT_TRUE(fitted.ends_with(u"...")) << width;
    EXPECT_LE(measure(fitted), width) << "the cut text fits its box";
  }
  // Every glyph drawn, none a missing-glyph box.
  const QFont font = ShelfFont(13, true);
  EXPECT_TRUE(QFontMetrics(font).inFont(QChar(u'내')));
}

}  // namespace
}  // namespace lumeno::shelfapp
