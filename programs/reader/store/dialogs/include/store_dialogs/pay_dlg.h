// `CPayDlg`, the payment dialog: what the chosen service costs, the
// member's balances and coupons, the pay method and (when the store asks
// for it) the purchase password; it places the paid order before it ends
// with OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <string>
#include <vector>

#include "reader_notes_dialogs/skinned_note_dialog.h"
#include "store_dialogs/purchase_dialog_host.h"

namespace Qorin {

class CPayDlg : public SkinnedNoteDialog {
 public:
  enum : int {
    IDC_DETAIL = 1077, IDC_PAY = 1138, IDC_CANCEL = 1011, IDC_ID = 1139, IDC_DIRECTION = 1142,
    IDC_SERVICE = 1141, IDC_QUESTION = 1143, IDC_NAME = 1124, IDC_COUPONS = 1126, IDC_COUPON_COUNT = 1127,
    IDC_BOOKCASH = 1128, IDC_SAVEMONEY = 1129, IDC_BOOKCASH_BALANCE = 1131, IDC_SAVEMONEY_BALANCE = 1132,
    IDC_PRICE = 1134, IDC_DISCOUNT = 1135, IDC_PASSWORD_HERE = 1137, IDC_PASSWORD = 1136,
  };
  CPayDlg(QWidget* owner, PurchaseDialogHost& host, int32_t direction);
  void SetServiceType(std::u16string service);
  // Copies the sale record in and sets the dialog up (the coupons are
  // asked of the store here).  Call after SetServiceType.
  void SetBookInfo(StoreBookInfo sale);

  void ChooseCoupon(int index);
  void OnPasswordHereClicked();
  void OnPay();
  // The password dialog confirmed the purchase password.
  void ConfirmPassword();
  void SyncPasswordControls();

  const std::u16string& PayMethod() const { return payMethod_; }
  int32_t PriceToPay() const { return priceToPay_; }
  QRadioButton* BookCashButton() const { return bookCash_; }
  QRadioButton* SaveMoneyButton() const { return saveMoney_; }
  QCheckBox* PasswordHere() const { return passwordHere_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QComboBox* Coupons() const { return coupons_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PurchaseDialogHost& host_;
  int32_t direction_;
  StoreBookInfo sale_;
  std::u16string service_;
  std::u16string payMethod_;
  int32_t basePrice_ = 0;
  int32_t priceToPay_ = 0;
  std::u16string couponNumber_;
  bool passwordConfirmed_ = false;
  bool passwordShown_ = false;
  std::vector<StoreCoupon> couponList_;
  lumeno::ui::CBitmapButtonTrans* pay_;
  lumeno::ui::CBitmapButtonTrans* cancel_;
  QLabel* id_;
  QLabel* directionWord_;
  QLabel* serviceWord_;
  QLabel* question_;
  QLabel* name_;
  QComboBox* coupons_;
  QLabel* couponCount_;
  QRadioButton* bookCash_;
  QRadioButton* saveMoney_;
  QLabel* bookCashBalance_;
  QLabel* saveMoneyBalance_;
  QLabel* price_;
  QLabel* discount_;
  QCheckBox* passwordHere_;
  QLineEdit* password_;
};

}  // namespace Qorin
