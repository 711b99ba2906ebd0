// The reader's small windows: the skinned button's bitmap for each state
// and its transparent magenta, the selection tool-tip's look, and the
// annotation window's page turns by buttons, keys and clicks.
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "reader_app/annotate_dlg.h"
#include "reader_app/reader_events.h"
#include "reader_app/reader_skin.h"
#include "ui/bitmap_button_trans.h"
#include "window_fixture.h"

namespace Qorin::testing {
namespace {

using lumeno::ui::ButtonBitmaps;
using lumeno::ui::ChooseButtonBitmap;

TEST(CBitmapButtonTrans, BitmapForEachState) {
  const ButtonBitmaps all{1, 2, 3, 4, 5};
  const ButtonBitmaps plain{1, 0, 0, 0, 0};
  struct Case {
    ButtonBitmaps bitmaps;
    bool pressed, focused, disabled, hovered;
    int expected;
  } cases[] = {
      {all, false, false, false, false, 1},
      {all, true, true, true, false, 2},   // pressed wins
      {all, false, true, true, false, 3},  // then focused
      {all, false, false, true, false, 4},
      {all, false, false, false, true, 5},   // hovered
      {all, false, true, false, true, 5},    // hover replaces focus
      {all, true, false, false, true, 2},    // pressing a hovered button shows the pressed image
      {plain, false, false, false, true, 1},  // no hover bitmap: the same hovered or not
      {plain, true, true, true, false, 1},    // missing bitmaps fall back to normal
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseButtonBitmap(c.bitmaps, c.pressed, c.focused, c.disabled, c.hovered), c.expected)
        << c.pressed << c.focused << c.disabled << c.hovered;
}

// A parent that paints a known colour behind its children.
class Backdrop : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(10, 200, 30)); }
};

TEST(CBitmapButtonTrans, MagentaShowsWhatLiesBehindAndHoverSwapsTheImage) {
  TestApplication();
  Backdrop backdrop;
  backdrop.resize(120, 40);
  auto* button = new lumeno::ui::CBitmapButtonTrans(&backdrop, kReaderSkin);
  button->LoadBitmaps(IDB_TOOLTIP_SEARCH, IDB_TOOLTIP_SEARCH + 1);
  button->SetHoverBitmap(IDB_TOOLTIP_SEARCH + 2);
  button->setGeometry(10, 5, 98, 29);
  backdrop.show();
  ASSERT_FALSE(ReaderSkin(IDB_TOOLTIP_SEARCH).isNull()) << "the reader's skin was not drawn";
  const QImage art = ReaderSkin(IDB_TOOLTIP_SEARCH).toImage();
  ASSERT_EQ(qAlpha(art.pixel(0, 0)), 0);  // the corner was magenta
  QImage shot = backdrop.grab().toImage();
  EXPECT_EQ(shot.pixelColor(10, 5), QColor(10, 200, 30));  // the corner shows the backdrop
  EXPECT_EQ(shot.pixelColor(59, 10), QColor(Qt::white));   // the face is the button's
  EXPECT_EQ(button->CurrentBitmap(), IDB_TOOLTIP_SEARCH);
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 10), QPointF(15, 10));
  QApplication::sendEvent(button, &enter);
  EXPECT_EQ(button->CurrentBitmap(), IDB_TOOLTIP_SEARCH + 2);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(button->CurrentBitmap(), IDB_TOOLTIP_SEARCH + 1);
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(button->CurrentBitmap(), IDB_TOOLTIP_SEARCH);
}

// An annotation of numbered pages that records the rectangle it is given.
class NumberedAnnotation : public AnnotationLayout {
 public:
  explicit NumberedAnnotation(int32_t pages) : pages_(pages) {}
  bool HasBook() const override { return pages_ > 0; }
  int32_t GetPageCount() const override { return pages_; }
  void SetRect(const RECT& rect) override { this->rect = rect; }
  void DrawPage(HDC dc, int32_t page, POINT origin) override {
    drawn = page;
    dc->fillRect(RECT{origin.x, origin.y, origin.x + 30 * page, origin.y + 20}, RGB(30, 60, 160));
  }
  RECT rect{};
  int32_t drawn = 0;

 private:
  int32_t pages_;
};

TEST(CAnnotateDlg, PageTurnsStayWithinTheAnnotation) {
  TestApplication();
  NumberedAnnotation annotation(4);
  CAnnotateDlg dialog(annotation, nullptr);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(annotation.rect.left, 20);
  EXPECT_EQ(annotation.rect.bottom, dialog.height() - 40);
  auto key = [&](int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
    QApplication::processEvents();
  };
  auto click = [&](int x) {
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(x, 100));
    QApplication::processEvents();
  };
  struct Step {
    std::function<void()> act;
    int32_t expected;
  } steps[] = {
      {[&] { dialog.PreviousButton()->click(); }, 1},  // "<" on page 1 changes nothing
      {[&] { dialog.NextButton()->click(); }, 2},
      {[&] { dialog.LastButton()->click(); }, 4},
      {[&] { dialog.NextButton()->click(); }, 4},  // ">" on the last page changes nothing
      {[&] { key(Qt::Key_Delete); }, 3},           // Delete turns back here
      {[&] { key(Qt::Key_Backspace); }, 2},
      {[&] { key(Qt::Key_Return); }, 3},
      {[&] { key(Qt::Key_Space); }, 4},
      {[&] { click(50); }, 3},                     // the left half turns back
      {[&] { click(dialog.width() - 50); }, 4},
      {[&] { dialog.FirstButton()->click(); }, 1},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].act();
    EXPECT_EQ(dialog.CurrentPage(), steps[i].expected) << "step " << i;
  }
  dialog.grab();
  EXPECT_EQ(annotation.drawn, 1);
  EXPECT_EQ(dialog.minimumSize(), QSize(400, 300));
  dialog.CloseButton()->click();
  EXPECT_FALSE(dialog.isVisible());
}

TEST(CAnnotateDlg, PageMessagesDoNothingWithoutABook) {
  TestApplication();
  NumberedAnnotation empty(0);
  CAnnotateDlg dialog(empty, nullptr);
  SendReaderMessage(&dialog, WM_ANNOTATION_NEXT_PAGE);
  SendReaderMessage(&dialog, WM_ANNOTATION_PREV_PAGE);
  EXPECT_EQ(dialog.CurrentPage(), 1);
}

TEST(AnnotationWindow, PlayersReachTheInstalledWindow) {
  TestApplication();
  NumberedAnnotation annotation(2);
  QWidget owner;
  ReaderServices services;
  services.annotationWindow = AnnotationWindowOver(&owner);
  // Closes the modal window as soon as it runs.
  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
  });
  services.RunAnnotationWindow(annotation);
  EXPECT_EQ(annotation.rect.left, 20);
}

}  // namespace
}  // namespace Qorin::testing
