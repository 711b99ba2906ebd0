// `CPasswordDlg`, the purchase password checked with the store apart from
// the payment, opened from the payment dialog.
#pragma once

#include <QLineEdit>

#include "reader_notes_dialogs/skinned_note_dialog.h"
#include "store_dialogs/pay_dlg.h"
#include "store_dialogs/purchase_dialog_host.h"

namespace Qorin {

class CPasswordDlg : public SkinnedNoteDialog {
 public:
  CPasswordDlg(QWidget* owner, PurchaseDialogHost& host, CPayDlg& payDialog);
  void SetBookInfo(StoreBookInfo sale) { sale_ = std::move(sale); }
  void OnOk();
  void OnClose();
  QLineEdit* PasswordEdit() const { return password_; }

 private:
  PurchaseDialogHost& host_;
  CPayDlg& payDialog_;
  StoreBookInfo sale_;
  QLineEdit* password_;
};

}  // namespace Qorin
