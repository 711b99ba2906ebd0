// The payment dialog: see pay_dlg.h.  It shows what the chosen
// service costs, the member's balances and coupons, takes the pay method,
// a coupon and (when the store asks for one) the purchase password, and
// places the paid order before it ends with OK.
#include <QAbstractButton>
#include <QKeyEvent>
#include <QListView>

#include "platform/text.h"
#include "purchase_controls.h"
#include "store/store_offer.h"
#include "store_dialogs/password_dlg.h"
#include "store_dialogs/pay_dlg.h"
#include "ui/qt_text.h"

namespace Qorin {
namespace {

using lumeno::ui::ToQString;

// Works out what the chosen service costs after a coupon and sends the paid order through the
// host. SetServiceType comes first, because SetBookInfo derives the base price from the service
// before it compares balances and asks for coupons. ChooseCoupon then keeps the price to pay and
// the coupon number in step with the list, and the radio buttons set the pay method. The password
// is either typed here or confirmed in CPasswordDlg, which reports back through ConfirmPassword.
// OnPay gathers all of this and accepts the dialog only once the order succeeds.
std::u16string won(int32_t amount) { return lumeno::u16format(u"%s 원", FormatThousands(amount).c_str()); }

}  // namespace

CPayDlg::CPayDlg(QWidget* owner, PurchaseDialogHost& host, int32_t direction)
    : SkinnedNoteDialog(owner, IDB_PAY_BG, 366, 538, QPoint(326, 100)), host_(host), direction_(direction) {
  SetDragBand(QRect(QPoint(1, 1), QPoint(329, 45)));
  auto* close = AddButton(332, 14, 16, 16, IDB_PURCHASE_CLOSE, IDB_PURCHASE_CLOSE + 1, 0, IDB_PURCHASE_CLOSE + 2);
  auto* detail = AddButton(282, 134, 69, 16, IDB_PURCHASE_DETAIL, IDB_PURCHASE_DETAIL + 1, 0, IDB_PURCHASE_DETAIL + 2);
  pay_ = AddButton(125, 461, 55, 30, IDB_PURCHASE_PAY, IDB_PURCHASE_PAY + 1, 0, IDB_PURCHASE_PAY + 2);
  cancel_ = AddButton(187, 461, 55, 30, IDB_PURCHASE_CANCEL, IDB_PURCHASE_CANCEL + 1, 0, IDB_PURCHASE_CANCEL + 2);
  id_ = PurchaseText(this, {91, 74, 107, 12}, u"이름", 12, 900, kRedOrange);
  directionWord_ = PurchaseText(this, {91, 91, 70, 12}, u"이전 권을", 12, 900, kDarkGrey, true);
  serviceWord_ = PurchaseText(this, {166, 91, 53, 12}, u"구매/대여/10년", 12, 900, kRedOrange);
  question_ = PurchaseText(this, {221, 91, 107, 12}, u"하시겠습니까?", 12, 900, kDarkGrey, true);
  name_ = PurchaseText(this, {27, 170, 308, 20}, u"책제목", 12, 400, kDarkGrey, true);
  coupons_ = new QComboBox(this);
  coupons_->setGeometry(18, 235, 330, 30);
  coupons_->setFont(PurchaseFont(12, 400));
  couponCount_ = PurchaseText(this, {259, 213, 50, 11}, u"0장", 12, 400, kRedOrange);
  bookCash_ = PurchaseRadio(this, 18, 189, 8, 10);
  saveMoney_ = PurchaseRadio(this, 18, 205, 8, 10);
  bookCashBalance_ = PurchaseText(this, {125, 309, 70, 11}, u"0원", 12, 400, kRedOrange);
  saveMoneyBalance_ = PurchaseText(this, {125, 334, 70, 11}, u"0원", 12, 400, kRedOrange);
  price_ = PurchaseText(this, {110, 382, 100, 15}, u"0원", 14, 900, kRedOrange);
  discount_ = PurchaseText(this, {180, 384, 100, 11}, u"(0원 할인)", 12, 400, kRedOrange);
  passwordHere_ = new QCheckBox(this);
  passwordHere_->setGeometry(335, 424, 13, 13);
  password_ = new QLineEdit(this);
  password_->setGeometry(28, 459, 311, 21);
  password_->setEchoMode(QLineEdit::Password);
  password_->setFont(PurchaseFont(16, 900));
  // Both stay hidden until SetBookInfo finds that the store wants the password shown.
  passwordHere_->hide();
  password_->hide();

  connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(pay_, &QAbstractButton::clicked, this, [this] { OnPay(); });
  connect(detail, &QAbstractButton::clicked, this, [this] { host_.OpenDetailPage(sale_); });
  // clicked comes only from the user, not from setChecked, so SetBookInfo has to set payMethod_
  // itself when it preselects a button.
  connect(bookCash_, &QAbstractButton::clicked, this, [this] {
    bookCash_->setChecked(true);
    saveMoney_->setChecked(false);
    payMethod_ = u"bookcash";
  });
  connect(saveMoney_, &QAbstractButton::clicked, this, [this] {
    saveMoney_->setChecked(true);
    bookCash_->setChecked(false);
    payMethod_ = u"savemoney";
  });
  // Unlike clicked, this signal also fires when code changes the list, which is why SetBookInfo
  // blocks it while refilling.
  connect(coupons_, &QComboBox::currentIndexChanged, this, [this](int index) { ChooseCoupon(index); });
  connect(passwordHere_, &QAbstractButton::clicked, this, [this] { OnPasswordHereClicked(); });
}

void CPayDlg::SetServiceType(std::u16string service) { service_ = std::move(service); }

void CPayDlg::SetBookInfo(StoreBookInfo sale) {
  sale_ = std::move(sale);
  // When the store does not ask for a password it counts as confirmed from the start.
  passwordConfirmed_ = sale_.password_input_yn != u"Y";
  passwordShown_ = sale_.password_view_yn == u"Y";
  // The password box lies at y 459, where the buttons normally stand at 461, so showing it moves
  // them down onto the taller background.
  const int payTop = passwordShown_ ? 619 : 461;
  if (passwordShown_) SetBackground(IDB_PAY_PASSWORD_BG, 366, 672);
  pay_->move(125, payTop);
  cancel_->move(187, payTop);
  passwordHere_->setVisible(passwordShown_);
  password_->setVisible(passwordShown_);

  // Any service name other than the two rentals is priced as a purchase.
  basePrice_ = service_ == u"rental_10" ? sale_.long_term_rental_price
               : service_ == u"rental"  ? sale_.rental_price
                                        : sale_.own_price;
  priceToPay_ = basePrice_;
  const bool shortWord = service_ != u"rental_10";
  serviceWord_->setText(service_ == u"rental_10" ? QStringLiteral("10년소장")
                        : service_ == u"rental"  ? QStringLiteral("대여")
                                                 : QStringLiteral("구매"));
  // The shorter words leave a gap before the question, so it moves left from x 221 to 195.
  if (shortWord) question_->setGeometry(195, 91, 87, 12);
  directionWord_->setText(direction_ == 1 ? QStringLiteral("다음 권을") : QStringLiteral("이전 권을"));
  id_->setText(ToQString(sale_.id));
  name_->setText(ToQString(sale_.name.empty() ? sale_.title : sale_.name));
  bookCashBalance_->setText(ToQString(won(sale_.bookcash)));
  saveMoneyBalance_->setText(ToQString(won(sale_.savemoney)));
  price_->setText(ToQString(won(basePrice_)));

  bookCash_->setChecked(false);
  saveMoney_->setChecked(false);
  payMethod_.clear();
  // Book cash is preferred when both balances cover the full price. At 3000 won with 1000 in book
  // cash and 5000 in save money, save money is chosen; if neither is enough, payMethod_ stays
  // empty.
  if (sale_.bookcash >= basePrice_) {
    bookCash_->setChecked(true);
    payMethod_ = u"bookcash";
  } else if (sale_.savemoney >= basePrice_) {
    saveMoney_->setChecked(true);
    payMethod_ = u"savemoney";
  }
  bookCash_->setEnabled(sale_.bookcash >= basePrice_);
  saveMoney_->setEnabled(sale_.savemoney >= basePrice_);

  {
    // Without the blocker, clearing and adding rows would run ChooseCoupon while couponList_ does
    // not yet match the box.
    const QSignalBlocker quiet(coupons_);
    coupons_->clear();
    // Row 0 means no coupon, so the coupon at position n of couponList_ sits in row n + 1.
    coupons_->addItem(QStringLiteral("선택하지 않음"));
    couponList_.clear();
    if (host_.QueryCouponList(basePrice_, service_)) {
      couponList_ = host_.GetCouponList();
      for (const StoreCoupon& coupon : couponList_)
        coupons_->addItem(ToQString(coupon.name), ToQString(coupon.member_coupon_num.substr(0, 1023)));
      couponCount_->setText(ToQString(lumeno::u16format(u"%d 장", int32_t(couponList_.size()))));
    }
    coupons_->setCurrentIndex(0);
  }
  if (passwordShown_) SyncPasswordControls();
}

void CPayDlg::ChooseCoupon(int index) {
  // Qt passes -1 when nothing is selected; it is treated like the no-coupon row.
  if (index <= 0) {
    priceToPay_ = basePrice_;
    couponNumber_.clear();
    price_->setText(ToQString(won(priceToPay_)));
    discount_->setText(ToQString(lumeno::u16format(u"(%d 원 할인)", 0)));
  } else {
    const std::u16string number = coupons_->itemData(index).toString().toStdU16String();
    int32_t discount = 0;
    for (const StoreCoupon& coupon : couponList_) {
      // The number stored with the row was cut to 1023 characters, so the same cut is needed here
      // for a long number to match.
      if (coupon.member_coupon_num.substr(0, 1023) == number) {
        discount = coupon.discount;
        break;
      }
    }
    // A discount above the price must not make it negative. At 3000 won, a 1000 won coupon leaves
    // 2000 to pay; a 5000 won coupon leaves 0, and the discount is shown as 3000.
    const bool coversAll = basePrice_ < discount;
    priceToPay_ = coversAll ? 0 : basePrice_ - discount;
    couponNumber_ = number;
    price_->setText(ToQString(won(priceToPay_)));
    discount_->setText(ToQString(
        lumeno::u16format(u"(%s 원 할인)", FormatThousands(coversAll ? basePrice_ : discount).c_str())));
    // A coupon can bring the price within a balance that was too small before: 2500 covers 2000
    // but not 3000. The button only becomes available; payMethod_ changes when the member clicks
    // it.
    if (sale_.bookcash >= priceToPay_) bookCash_->setEnabled(true);
    if (sale_.savemoney >= priceToPay_) saveMoney_->setEnabled(true);
  }
  update();
}

void CPayDlg::SyncPasswordControls() {
  // A ticked box means the password is typed here, so confirming it unticks the box and locks the
  // field.
  passwordHere_->setChecked(!passwordConfirmed_);
  password_->setEnabled(!passwordConfirmed_);
}

void CPayDlg::ConfirmPassword() {
  passwordConfirmed_ = true;
  SyncPasswordControls();
}

void CPayDlg::OnPasswordHereClicked() {
  // The box has already toggled when clicked arrives, so this is the state after the click.
  if (passwordHere_->isChecked()) {
    password_->setEnabled(true);
    password_->setFocus();
  } else if (passwordConfirmed_) {
    password_->setEnabled(false);
  } else if (sale_.password_input_yn == u"Y") {
    // The password dialog is modal and works on this one: success calls ConfirmPassword, while its
    // close button calls SyncPasswordControls, which ticks the box again because nothing was
    // confirmed.
    CPasswordDlg dialog(this, host_, *this);
    dialog.SetBookInfo(sale_);
    dialog.exec();
  }
}

void CPayDlg::OnPay() {
  std::u16string flag = u"N";
  std::u16string password;
  // With the box unticked, the order goes out with flag "N" and an empty password.
  if (passwordShown_ && passwordHere_->isChecked()) {
    password = password_->text().toStdU16String();
    if (password.empty()) {
      host_.ShowMessage(kEnterPassword);
      password_->setFocus();
      return;
    }
    // The password is checked with the store first, so a wrong one gets its own message instead of
    // a failed order.
    if (!host_.ValidatePassword(password, u"N")) {
      host_.ShowMessage(kWrongPassword);
      return;
    }
    flag = u"Y";
  }
  // On failure the dialog stays open with the entries kept, so the member can try again.
  if (host_.PayOrder(priceToPay_, couponNumber_, flag, password, payMethod_, service_)) {
    accept();
    return;
  }
  host_.ShowMessage(kPaidOrderFailed);
}

void CPayDlg::keyPressEvent(QKeyEvent* event) {
  // Handling Enter here makes it pay at once, instead of leaving the key to QDialog's default
  // button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnPay();
    return;
  }
  // The modifiers must be exactly Ctrl; Ctrl+Shift+F goes on to the base class.
  if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier)) {
    reject();
    return;
  }
  SkinnedNoteDialog::keyPressEvent(event);
}

}  // namespace Qorin
