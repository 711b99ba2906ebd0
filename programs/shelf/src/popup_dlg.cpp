// The shelf's message box; see popup_dlg.h.
#include "popup_dlg.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "shelf_skin.h"
#include "shelfapp/text_fitting.h"
#include "ui/strip_button.h"
#include "ui/unattended.h"

namespace lumeno::shelfapp {

CPopupDlg::CPopupDlg(QWidget* owner) : FramedDialog(owner, PopupFrameLook()) {
  okButton_ = new ui::StripButton(this, kSkinProgram, 261, 3);
  cancelButton_ = new ui::StripButton(this, kSkinProgram, 260, 3);
  okButton_->setText(QStringLiteral("확인"));
  cancelButton_->setText(QStringLiteral("취소"));
  connect(okButton_, &QAbstractButton::clicked, this, [this] { done(1); });
  connect(cancelButton_, &QAbstractButton::clicked, this, [this] { done(2); });
  placeButtons();
}

void CPopupDlg::setMessage(const QString& message) {
  message_ = message;
  update();
}

void CPopupDlg::setSingleButton(bool single) {
  singleButton_ = single;
  placeButtons();
}

void CPopupDlg::placeButtons() {
  cancelButton_->setVisible(!singleButton_);
  if (singleButton_) {
    okButton_->setGeometry(clientRectAt(125, 95, 125 + 91, 95 + 30));
  } else {
    okButton_->setGeometry(clientRectAt(91, 95, 146, 125));
    cancelButton_->setGeometry(clientRectAt(153, 95, 208, 125));
  }
}

void CPopupDlg::showEvent(QShowEvent* event) {
  placeCentred(false);
  FramedDialog::showEvent(event);
}

namespace {

// A line wider than the message box breaks between words rather than
// running past the box's edges.
constexpr int kMessageFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

QRect CPopupDlg::messageRect() const {
  const QFontMetrics metrics(ShelfFont(13, false));
  const TextBox widest = popupMessageBox(10000, 0);
  const QRect measured = metrics.boundingRect(QRect(0, 0, widest.right - widest.left, 10000), kMessageFlags, message_);
  const TextBox box = popupMessageBox(measured.width(), measured.height());
  // The message is centred across the box and drawn from its top, so a
  // short one sits in the middle of the box's 86 pixels.
  return clientRectAt(box.left, box.top, box.right, box.top + std::max(measured.height(), box.bottom - box.top));
}

void CPopupDlg::paintClient(QPainter& painter) {
  painter.setFont(ShelfFont(13, false));
  painter.setPen(QColor(60, 60, 60));
  painter.drawText(messageRect(), kMessageFlags, message_);
}

void ShowNotice(QWidget* owner, const QString& title, const QString& message) {
  if (ui::ReportWhenUnattended(title, message)) return;
  CPopupDlg popup(owner);
  popup.setTitle(title);
  popup.setMessage(message);
  popup.setSingleButton(true);
  popup.exec();
}

}  // namespace lumeno::shelfapp
