// The purchase dialogs with a host that records what they ask of the
// store: which service is offered and pre-selected, what a free choice
// orders, how coupons change the price and the pay methods, how the
// password is asked for and sent; and pictures of the three dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "platform/text.h"
#include "store_dialogs/free_ticket_dlg.h"
#include "store_dialogs/password_dlg.h"
#include "store_dialogs/pay_dlg.h"
#include "ui/interface_font.h"
#include "ui/widget_png.h"

namespace Qorin {
namespace {

// Qt allows one application object per process, so it is built on the first call and shared by
// every test. It is never deleted and lives until the process ends.
QApplication& DialogApplication() {
  static QApplication* application = [] {
    // Must run before the QApplication constructor, which picks the platform plugin. The last
    // argument 0 leaves a platform already set in the environment in force.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to argc and argv for as long as it lives, so all three are
    // static and outlast this lambda.
    static int argc = 1;
    static char name[] = "reader_store_dialog_tests";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    lumeno::ui::UseInterfaceFont(*app);
    return app;
  }();
  return *application;
}

// Fails the test only when the picture cannot be saved; its content is not compared with anything.
// LUMENO_SHOT_DIR must be a string literal, because it is joined to "/" at compile time.
void SaveShot(QWidget& widget, const char* name) {
  QDir().mkpath(LUMENO_SHOT_DIR);
  EXPECT_TRUE(lumeno::ui::SaveWidgetPng(widget, QString(LUMENO_SHOT_DIR "/") + name));
}

// Writes each request down as one line of text in order, so a test can compare a whole exchange at
// once, including that nothing else was asked. The answers come from the public fields, which a
// test sets beforehand. Reading the coupon list is the one call that leaves no line.
struct RecordingHost : PurchaseDialogHost {
  std::vector<std::string> calls;
  bool cartAnswer = true, payAnswer = true, couponAnswer = true;
  std::u16string goodPassword = u"pass&word=1";
  std::vector<StoreCoupon> coupons;

  bool AddToCart(std::u16string_view service) override {
    calls.push_back("cart " + lumeno::utf16ToUtf8(service));
    return cartAnswer;
  }
  bool PayOrder(int32_t price, std::u16string_view coupon, std::u16string_view flag, std::u16string_view password,
                std::u16string_view method, std::u16string_view service) override {
    // Texts that may be empty stand in quotes, so a missing one still shows in its place: a free
    // order reads "pay 0 '' '' '' '' freeticket". The order is price, coupon, flag, password,
    // method, service.
    calls.push_back("pay " + std::to_string(price) + " '" + lumeno::utf16ToUtf8(coupon) + "' '" +
                    lumeno::utf16ToUtf8(flag) + "' '" + lumeno::utf16ToUtf8(password) + "' '" +
                    lumeno::utf16ToUtf8(method) + "' " + lumeno::utf16ToUtf8(service));
    return payAnswer;
  }
  bool QueryCouponList(int32_t price, std::u16string_view service) override {
    calls.push_back("coupons " + std::to_string(price) + " " + lumeno::utf16ToUtf8(service));
    return couponAnswer;
  }
  std::vector<StoreCoupon> GetCouponList() override { return coupons; }
  bool ValidatePassword(std::u16string_view password, std::u16string_view flag) override {
    // The line holds the flag alone; whether the password was right shows in what the dialog does
    // next.
    calls.push_back("check " + lumeno::utf16ToUtf8(flag));
    return password == goodPassword;
  }
  void ShowMessage(std::u16string_view text) override { calls.push_back("box " + lumeno::utf16ToUtf8(text)); }
  void OpenDetailPage(const StoreBookInfo&) override { calls.push_back("detail"); }
};

// A sale with every way of getting the volume open, which tests copy and narrow. The amounts
// matter together: bookcash 3000 covers the rental at 2000 but not the purchase at 5000, and
// savemoney 500 covers neither. Changing one of them changes which pay methods the tests below
// find enabled.
StoreBookInfo offer() {
  StoreBookInfo sale;
  sale.id = u"reader";
  sale.book_num = u"100000012";
  sale.split_num = u"02";
  sale.title = u"두 권 이야기";
  sale.name = u"2권";
  sale.sell_yn = u"N";
  sale.service_type = u"buy";
  sale.own_able_yn = u"Y";
  sale.own_price = 5000;
  sale.rental_able_yn = u"Y";
  sale.rental_price = 2000;
  sale.long_term_rental_able_yn = u"Y";
  sale.long_term_rental_price = 3000;
  sale.free_ticket_use_yn = u"Y";
  sale.use_able_free_ticket_count = 1200;
  sale.free_ticket_rental_term = u"3";
  sale.bookcash = 3000;
  sale.savemoney = 500;
  sale.password_input_yn = u"Y";
  sale.password_view_yn = u"Y";
  return sale;
}

class PurchaseDialogs : public ::testing::Test {
 protected:
  // Declared first because members are built in this order, and a QWidget such as `owner` cannot
  // be built before the application exists.
  QApplication& application = DialogApplication();
  RecordingHost host;
  QWidget owner;
};

TEST_F(PurchaseDialogs, ServiceChoiceOffersWhatTheSaleAllowsAndPreselects) {
  struct Case {
    const char16_t* ticket;
    const char16_t* own;
    const char16_t* service;
    std::u16string chosen;
    bool ticketEnabled, buyEnabled;
  };
  // A usable free ticket wins even when the sale's own type is "buy". Without one the sale's type
  // is chosen, and in the last row nothing is, because buying is closed although both rentals
  // remain open.
  const Case cases[] = {
      {u"Y", u"Y", u"buy", u"freeticket", true, true},
      {u"N", u"Y", u"buy", u"buy", false, true},
      {u"N", u"Y", u"rental", u"rental", false, true},
      {u"N", u"N", u"buy", u"", false, false},
  };
  for (const Case& c : cases) {
    StoreBookInfo sale = offer();
    sale.free_ticket_use_yn = c.ticket;
    sale.own_able_yn = c.own;
    sale.service_type = c.service;
    CFreeTicketDlg dialog(&owner, host, 1);
    dialog.SetBookInfo(sale);
    EXPECT_EQ(dialog.ChosenService(), c.chosen) << lumeno::utf16ToUtf8(c.service);
    // The buttons are found by position, the ticket at 0 and the purchase at 1, so reordering the
    // dialog's radio buttons breaks these checks.
    EXPECT_EQ(dialog.findChildren<QRadioButton*>()[0]->isEnabled(), c.ticketEnabled);
    EXPECT_EQ(dialog.findChildren<QRadioButton*>()[1]->isEnabled(), c.buyEnabled);
  }
}

TEST_F(PurchaseDialogs, EmptySaleOffersNothingAndOkAsksForAChoice) {
  CFreeTicketDlg dialog(&owner, host, 0);
  dialog.SetBookInfo(StoreBookInfo{});
  for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) EXPECT_FALSE(radio->isEnabled());
  dialog.OnOk();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"box 결제 하실 서비스 유형을 선택해 주십시오."}));
  // Rejected is also the result a QDialog starts with, so this shows that OK did not accept the
  // dialog. The exact list above shows that no order went out either.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PurchaseDialogs, FreeTicketIsOrderedByTheDialogAndAPaidChoiceIsNot) {
  {
    CFreeTicketDlg dialog(&owner, host, 1);
    dialog.SetBookInfo(offer());
    dialog.OnOk();
    // The cart request comes before the order, and the order has price 0 and no pay method.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"cart freeticket", "pay 0 '' '' '' '' freeticket"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  host.calls.clear();
  CFreeTicketDlg dialog(&owner, host, 1);
  dialog.SetBookInfo(offer());
  // The dialog's own numbering applies here: 3 yields "rental", whereas ServiceTypeFromName and
  // ServiceTypeName use 2 for it and 3 for "freeticket".
  dialog.SelectService(3);
  dialog.OnOk();
  // A paid choice only closes the dialog; the caller reads the service and price from it and pays
  // elsewhere.
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(dialog.ChosenService(), u"rental");
  EXPECT_EQ(dialog.ChosenPrice(), 2000);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  host.calls.clear();
  // The cart still answers true, so the refusal comes from the order step.
  host.payAnswer = false;
  CFreeTicketDlg refused(&owner, host, 1);
  refused.SetBookInfo(offer());
  refused.OnOk();
  EXPECT_EQ(host.calls.back(), "box 결제 시 오류가 발생하였습니다. 고객센터로 문의해 주십시오.");
  EXPECT_NE(refused.result(), QDialog::Accepted);
}

TEST_F(PurchaseDialogs, CouponsChangeThePriceAndEnableWhatItNowCovers) {
  // Against the price of 5000, the first discount of 9000 is more than the whole and the second of
  // 4600 leaves 400, which both balances (3000 and 500) cover.
  host.coupons = {{u"C1", u"큰 할인", 9000}, {u"C2", u"작은 할인", 4600}};
  StoreBookInfo sale = offer();
  sale.password_view_yn = u"N";
  CPayDlg dialog(&owner, host, 1);
  dialog.SetServiceType(u"buy");
  dialog.SetBookInfo(sale);
  // Neither balance covers 5,000 won: nothing chosen, both disabled.
  EXPECT_FALSE(dialog.BookCashButton()->isEnabled());
  EXPECT_FALSE(dialog.SaveMoneyButton()->isEnabled());
  EXPECT_TRUE(dialog.PayMethod().empty());
  // Two coupons plus an entry at index 0 that stands for no coupon; choosing it below brings the
  // price back to 5000.
  EXPECT_EQ(dialog.Coupons()->count(), 3);

  dialog.Coupons()->setCurrentIndex(2);  // 400 won left
  EXPECT_EQ(dialog.PriceToPay(), 400);
  EXPECT_TRUE(dialog.BookCashButton()->isEnabled());
  EXPECT_TRUE(dialog.SaveMoneyButton()->isEnabled());
  dialog.Coupons()->setCurrentIndex(1);  // more than the price
  // The price stops at 0 instead of falling to 5000 - 9000 = -4000.
  EXPECT_EQ(dialog.PriceToPay(), 0);
  dialog.Coupons()->setCurrentIndex(0);
  EXPECT_EQ(dialog.PriceToPay(), 5000);
  EXPECT_TRUE(dialog.BookCashButton()->isEnabled());  // stays enabled
  dialog.Coupons()->setCurrentIndex(2);
  dialog.BookCashButton()->click();
  // Drops whatever was recorded while the dialog was set up, so the comparison below covers the
  // payment alone.
  host.calls.clear();
  dialog.OnPay();
  // With password_view_yn "N" the order goes out without a check before it, carrying flag 'N' and
  // an empty password.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"pay 400 'C2' 'N' '' 'bookcash' buy"}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PurchaseDialogs, PasswordTypedInThePaymentIsCheckedAndSent) {
  CPayDlg dialog(&owner, host, 1);
  dialog.SetServiceType(u"rental");
  dialog.SetBookInfo(offer());
  EXPECT_TRUE(dialog.PasswordHere()->isChecked());
  EXPECT_TRUE(dialog.PasswordEdit()->isEnabled());
  host.calls.clear();
  dialog.OnPay();
  // An empty password is caught in the dialog, before the host is asked to check anything.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"box 비밀번호를 입력해주십시오."}));
  host.calls.clear();
  dialog.PasswordEdit()->setText(QStringLiteral("wrong"));
  dialog.OnPay();
  // A failed check ends the attempt with no order, and the same dialog takes another try below.
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"check N", "box 비밀번호가 일치하지 않습니다. 다시 입력해 주십시오."}));
  host.calls.clear();
  dialog.PasswordEdit()->setText(QStringLiteral("pass&word=1"));
  dialog.OnPay();
  // The check goes out with flag N but the order with 'Y' and the password itself. No pay method
  // was clicked: 'bookcash' is already chosen, as its 3000 covers the rental's 2000 while
  // savemoney's 500 does not.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"check N", "pay 2000 '' 'Y' 'pass&word=1' 'bookcash' rental"}));
}

TEST_F(PurchaseDialogs, PasswordConfirmedApartClearsTheBoxAndDisablesTheEdit) {
  CPayDlg dialog(&owner, host, 1);
  dialog.SetServiceType(u"buy");
  dialog.SetBookInfo(offer());
  // The payment dialog is passed twice, as the Qt parent and as the object whose password controls
  // a successful check changes.
  CPasswordDlg check(&dialog, host, dialog);
  check.SetBookInfo(offer());
  check.PasswordEdit()->setText(QStringLiteral("nope"));
  check.OnOk();
  // Only the last call is compared, because the calls made while setting up the payment dialog are
  // still in the list.
  EXPECT_EQ(host.calls.back(), "box 비밀번호가 일치하지 않습니다. 다시 입력해 주십시오.");
  check.PasswordEdit()->setText(QStringLiteral("pass&word=1"));
  check.OnOk();
  EXPECT_EQ(check.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.PasswordHere()->isChecked());
  EXPECT_FALSE(dialog.PasswordEdit()->isEnabled());
}

TEST_F(PurchaseDialogs, PicturesOfTheThreeDialogs) {
  host.coupons = {{u"C1001", u"신규 회원 1,000원 할인", 1000}};
  CFreeTicketDlg choice(&owner, host, 1);
  choice.SetBookInfo(offer());
  SaveShot(choice, "free_ticket_dlg.png");
  CPayDlg pay(&owner, host, 1);
  pay.SetServiceType(u"rental");
  pay.SetBookInfo(offer());
  SaveShot(pay, "pay_dlg.png");
  // The same sale without the password part, so the payment dialog is pictured in both forms.
  StoreBookInfo shortSale = offer();
  shortSale.password_view_yn = u"N";
  CPayDlg payShort(&owner, host, 0);
  payShort.SetServiceType(u"buy");
  payShort.SetBookInfo(shortSale);
  SaveShot(payShort, "pay_dlg_short.png");
  CPasswordDlg password(&pay, host, pay);
  SaveShot(password, "password_dlg.png");
}

}  // namespace
}  // namespace Qorin
