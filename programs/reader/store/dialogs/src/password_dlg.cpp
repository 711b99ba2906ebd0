// The password dialog: see password_dlg.h.  It confirms the purchase
// password with the store apart from the payment; the payment dialog then
// knows the password is confirmed.
#include <QAbstractButton>

#include "purchase_controls.h"
#include "store_dialogs/password_dlg.h"

namespace Qorin {

CPasswordDlg::CPasswordDlg(QWidget* owner, PurchaseDialogHost& host, CPayDlg& payDialog)
    : SkinnedNoteDialog(owner, IDB_PASSWORD_BG, 306, 245, QPoint(30, 300)), host_(host), payDialog_(payDialog) {
  SetDragBand(QRect(QPoint(1, 1), QPoint(329, 45)));
  auto* close = AddButton(273, 14, 16, 16, IDB_PURCHASE_CLOSE, IDB_PURCHASE_CLOSE + 1, 0, IDB_PURCHASE_CLOSE + 2);
  auto* ok = AddButton(126, 192, 55, 30, IDB_PURCHASE_OK, IDB_PURCHASE_OK + 1, 0, IDB_PURCHASE_OK + 2);
  password_ = new QLineEdit(this);
  password_->setGeometry(27, 143, 253, 27);
  password_->setEchoMode(QLineEdit::Password);
  password_->setFont(PurchaseFont(16, 900));
  password_->setFocus();
  connect(close, &QAbstractButton::clicked, this, [this] { OnClose(); });
  connect(ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
  connect(password_, &QLineEdit::returnPressed, this, [this] { OnOk(); });
}

void CPasswordDlg::OnOk() {
  if (host_.ValidatePassword(password_->text().toStdU16String(), u"N")) {
    payDialog_.ConfirmPassword();
    accept();
    return;
  }
  host_.ShowMessage(kWrongPassword);
}

void CPasswordDlg::OnClose() {
  payDialog_.SyncPasswordControls();
  reject();
}

}  // namespace Qorin
