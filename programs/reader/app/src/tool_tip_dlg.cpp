// The selection tool-tip; see tool_tip_dlg.h.
#include "reader_app/tool_tip_dlg.h"

#include <QEvent>
#include <QPainter>

#include "reader_app/lumeno_dlg.h"
#include "reader_app/reader_skin.h"
#include "ui/bitmap_button_trans.h"

namespace Qorin {
namespace {

// Shows a small panel of three buttons over the main window and passes each click on to it. Every
// button takes three consecutive bitmaps, counted from the first: the two for LoadBitmaps, then
// the hover one. The panel moves to point_ whenever it is shown, and the memo button passes on
// start_ and end_, so these must be set beforehand.
lumeno::ui::CBitmapButtonTrans* makeButton(QWidget* parent, int firstBitmap, int y, const QString& name,
                                           const QString& objectName) {
  auto* button = new lumeno::ui::CBitmapButtonTrans(parent, kReaderSkin);
  button->setObjectName(objectName);
  button->LoadBitmaps(firstBitmap, firstBitmap + 1);
  button->SetHoverBitmap(firstBitmap + 2);
  button->setAccessibleName(name);
  button->setGeometry(1, y, 98, 29);
  return button;
}

}  // namespace

CToolTipDlg::CToolTipDlg(CLumenoDlg& main) : QWidget(&main), main_(main) {
  setFocusPolicy(Qt::NoFocus);
  setGeometry(500, 500, 100, 89);
  setObjectName(QStringLiteral("noteTip"));
  // Each button is 29 high and starts where the last one ended, at 1, 30 and 59; the last ends at
  // 88, leaving one pixel of the 89.
  highlight_ = makeButton(this, IDB_TOOLTIP_HIGHLIGHT, 1, QStringLiteral("형광펜"), QStringLiteral("tipHighlight"));
  memo_ = makeButton(this, IDB_TOOLTIP_MEMO, 30, QStringLiteral("메모"), QStringLiteral("tipMemo"));
  search_ = makeButton(this, IDB_TOOLTIP_SEARCH, 59, QStringLiteral("검색"), QStringLiteral("tipSearch"));
  connect(highlight_, &QAbstractButton::clicked, this, [this] { OnHighlight(); });
  connect(memo_, &QAbstractButton::clicked, this, [this] { OnMemo(); });
  connect(search_, &QAbstractButton::clicked, this, [this] { OnSearch(); });
  installEventFilter(this);
  hide();
}

void CToolTipDlg::showEvent(QShowEvent* event) {
  // Replaces the constructor's provisional position; raise() then puts the tip above its sibling
  // widgets.
  setGeometry(point_.x(), point_.y(), 100, 89);
  raise();
  QWidget::showEvent(event);
}

void CToolTipDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(247, 247, 247));
  QPen frame(QColor(180, 180, 180));
  frame.setWidth(4);
  frame.setJoinStyle(Qt::MiterJoin);
  painter.setPen(frame);
  painter.setBrush(Qt::NoBrush);
  // A pen 4 wide is centred on its line, so the inset of 2 keeps the whole frame inside the
  // widget.
  painter.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
}

// Filters the tip's own events, so keys and the wheel still reach the reader while it is up. The
// main window's answer decides whether the event stops here.
bool CToolTipDlg::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) return main_.HandleReaderKey(event);
  return false;
}

void CToolTipDlg::OnHighlight() {
  if (main_.RequireLogin()) main_.AddHighlight();
}

void CToolTipDlg::OnMemo() {
  if (main_.RequireLogin()) main_.RunMemoDialog(start_, end_);
}

// Unlike the highlight and the memo, a search asks for no login.
void CToolTipDlg::OnSearch() { main_.SearchSelectedText(); }

}  // namespace Qorin
