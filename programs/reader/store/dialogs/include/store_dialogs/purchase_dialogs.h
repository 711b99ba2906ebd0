// The three dialogs of buying the next or previous volume from inside a
// book: the service choice (`CFreeTicketDlg`: free ticket, buy, ten-year
// keeping or rental), the payment (`CPayDlg`: pay method, coupon, purchase
// password) and the separate password check (`CPasswordDlg`).  Each works
// on its own copy of the sale record and reaches the store through
// `PurchaseDialogHost`, which the reader's main window implements by
// running the store context's operations off its thread.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/store_book_info.h"
#include "reader_notes_dialogs/skinned_note_dialog.h"

namespace Qorin {

class PurchaseDialogHost {
 public:
  virtual ~PurchaseDialogHost() = default;
  virtual bool AddToCart(std::u16string_view service) = 0;
  virtual bool PayOrder(int32_t price, std::u16string_view couponNumber, std::u16string_view passwordFlag,
                        std::u16string_view password, std::u16string_view payMethod,
                        std::u16string_view service) = 0;
  virtual bool QueryCouponList(int32_t price, std::u16string_view service) = 0;
  virtual std::vector<StoreCoupon> GetCouponList() = 0;
  virtual bool ValidatePassword(std::u16string_view password, std::u16string_view passwordFlag) = 0;
  virtual void ShowMessage(std::u16string_view text) = 0;
  // Opens the store's page of the volume in the user's browser.
  virtual void OpenDetailPage(const StoreBookInfo& sale) = 0;
};

// The skin bitmaps of the purchase dialogs (made by the skin-art generator).
enum PurchaseSkinId : int {
  IDB_FREETICKET_BG = 4001,
  IDB_PAY_BG = 4002,
  IDB_PAY_PASSWORD_BG = 4003,
  IDB_PASSWORD_BG = 4004,
  IDB_PURCHASE_CLOSE = 4010,  // normal, pressed, hover: 4010-4012
  IDB_PURCHASE_OK = 4013,     // 확인 4013-4015
  IDB_PURCHASE_CANCEL = 4016, // 취소 4016-4018
  IDB_PURCHASE_PAY = 4019,    // 결제 4019-4021
  IDB_PURCHASE_DETAIL = 4022, // 상세페이지 4022-4024
};

class CFreeTicketDlg : public SkinnedNoteDialog {
 public:
  enum : int {
    IDC_DETAIL = 1077, IDC_OK = 1168, IDC_CANCEL = 1011, IDC_ID = 1139, IDC_DIRECTION = 1161, IDC_NAME = 1162,
    IDC_RADIO_FREETICKET = 1159, IDC_RADIO_BUY = 1160, IDC_RADIO_RENTAL10 = 1130, IDC_RADIO_RENTAL = 1153,
    IDC_LABEL_FREETICKET = 1169, IDC_LABEL_BUY = 1170, IDC_LABEL_RENTAL10 = 1171, IDC_LABEL_RENTAL = 1172,
    IDC_TICKETS = 1163, IDC_BUY_PRICE = 1164, IDC_RENTAL10_PRICE = 1165, IDC_RENTAL_PRICE = 1166,
    IDC_TICKET_TERM = 1167,
  };
  CFreeTicketDlg(QWidget* owner, PurchaseDialogHost& host, int32_t direction);
  // Copies the sale record in and sets the dialog up from it.
  void SetBookInfo(StoreBookInfo sale);

  const std::u16string& ChosenService() const { return service_; }
  int32_t ChosenPrice() const { return price_; }
  // Selects a service as a click on its radio button does.
  void SelectService(int index);
  void OnOk();

 private:
  struct Service {
    QRadioButton* radio;
    QLabel* label;
    QLabel* figure;
  };
  PurchaseDialogHost& host_;
  int32_t direction_;
  StoreBookInfo sale_;
  std::u16string service_;
  int32_t price_ = 0;
  QLabel* id_;
  QLabel* directionWord_;
  QLabel* name_;
  QLabel* ticketTerm_;
  Service services_[4];
};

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

// Purchase texts shown in message boxes.
inline constexpr char16_t kChooseServiceFirst[] = u"결제 하실 서비스 유형을 선택해 주십시오.";
inline constexpr char16_t kFreeOrderFailed[] = u"결제 시 오류가 발생하였습니다. 고객센터로 문의해 주십시오.";
inline constexpr char16_t kEnterPassword[] = u"비밀번호를 입력해주십시오.";
inline constexpr char16_t kWrongPassword[] = u"비밀번호가 일치하지 않습니다. 다시 입력해 주십시오.";
inline constexpr char16_t kPaidOrderFailed[] = u"시스템 오류가 발생하였습니다. 고객센터로 문의해 주십시오.";

}  // namespace Qorin
