// The service-choice dialog: see free_ticket_dlg.h.  For a free ticket or
// a free offer it places the order itself (cart, then an order of 0 won);
// any other choice goes on to the payment dialog.
#include <QAbstractButton>

#include "platform/text.h"
#include "purchase_controls.h"
#include "store/store_offer.h"
#include "store_dialogs/free_ticket_dlg.h"
#include "ui/qt_text.h"

namespace Qorin {
namespace {

using lumeno::ui::ToQString;

// Offers up to four ways of getting a volume and keeps the chosen service name and price for the
// caller. SetBookInfo must run before the dialog is shown: it enables the services the sale record
// allows and preselects one through SelectService, which the radio buttons also use. OnOk then
// either ends the dialog so that the payment can follow, or, when nothing is to be paid, puts the
// order through the host. These indices give the row order that the tables of buttons, flags,
// texts and prices below all follow.
constexpr int kFreeTicket = 0, kBuy = 1, kRental10 = 2, kRental = 3;
// These names go to the host with the order, and CPayDlg compares against the rental ones to pick
// its price, so their spelling must agree.
constexpr const char16_t* kServiceNames[4] = {u"freeticket", u"buy", u"rental_10", u"rental"};

}  // namespace

CFreeTicketDlg::CFreeTicketDlg(QWidget* owner, PurchaseDialogHost& host, int32_t direction)
    : SkinnedNoteDialog(owner, IDB_FREETICKET_BG, 366, 457, QPoint(366, 200)),
      host_(host),
      direction_(direction) {
  // QRect includes both corner points, so the band ends at x 329, just short of the close button
  // at 332.
  SetDragBand(QRect(QPoint(1, 1), QPoint(329, 45)));
  auto* close = AddButton(332, 14, 16, 16, IDB_PURCHASE_CLOSE, IDB_PURCHASE_CLOSE + 1, 0, IDB_PURCHASE_CLOSE + 2);
  auto* detail = AddButton(281, 133, 66, 14, IDB_PURCHASE_DETAIL, IDB_PURCHASE_DETAIL + 1, 0, IDB_PURCHASE_DETAIL + 2);
  auto* ok = AddButton(125, 404, 55, 30, IDB_PURCHASE_OK, IDB_PURCHASE_OK + 1, 0, IDB_PURCHASE_OK + 2);
  auto* cancel = AddButton(187, 404, 55, 30, IDB_PURCHASE_CANCEL, IDB_PURCHASE_CANCEL + 1, 0, IDB_PURCHASE_CANCEL + 2);
  // The texts given here and below are placeholders until SetBookInfo fills in the sale record.
  id_ = PurchaseText(this, {97, 74, 102, 12}, u"이름", 12, 700, kRedOrange);
  directionWord_ = PurchaseText(this, {76, 92, 27, 12}, u"다음", 12, 700, kDarkGrey);
  name_ = PurchaseText(this, {25, 170, 317, 12}, u"상품명", 12, 400, kDarkGrey);
  const int radios[4][2] = {{18, 153}, {17, 168}, {17, 184}, {17, 199}};
  const QRect labels[4] = {{47, 250, 70, 13}, {47, 274, 34, 13}, {47, 301, 60, 13}, {47, 325, 36, 13}};
  const char16_t* labelTexts[4] = {u"무료이용권 | ", u"구매 | ", u"10년소장 | ", u"대여 | "};
  const QRect figures[4] = {{120, 250, 70, 11}, {85, 274, 101, 11}, {109, 301, 101, 11}, {84, 325, 101, 11}};
  const char16_t* figureTexts[4] = {u"장", u"원", u"원", u"원"};
  for (int i = 0; i < 4; ++i) {
    services_[i].radio = PurchaseRadio(this, radios[i][0], radios[i][1], 8, 10);
    services_[i].label = PurchaseText(this, labels[i], labelTexts[i], 12, 400, kDarkGrey);
    services_[i].figure = PurchaseText(this, figures[i], figureTexts[i], 12, 400, kRedOrange);
    // The index is captured by value because the click comes long after the loop variable is gone.
    connect(services_[i].radio, &QAbstractButton::clicked, this, [this, i] { SelectService(i); });
  }
  ticketTerm_ = PurchaseText(this, {197, 251, 93, 11}, u"(대여기간 일)", 12, 400, kGrey);
  connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
  // The record is read at the time of the click, so the page opened belongs to the sale last set.
  connect(detail, &QAbstractButton::clicked, this, [this] { host_.OpenDetailPage(sale_); });
}

void CFreeTicketDlg::SetBookInfo(StoreBookInfo sale) {
  sale_ = std::move(sale);
  id_->setText(ToQString(sale_.id));
  directionWord_->setText(direction_ == 1 ? QStringLiteral("다음") : QStringLiteral("이전"));
  name_->setText(ToQString(sale_.name.empty() ? sale_.title : sale_.name));

  // Pointers into sale_ avoid copying the strings; they stay valid because sale_ is not changed
  // during the loop.
  const std::u16string* flags[4] = {&sale_.free_ticket_use_yn, &sale_.own_able_yn, &sale_.long_term_rental_able_yn,
                                    &sale_.rental_able_yn};
  const int32_t prices[4] = {0, sale_.own_price, sale_.long_term_rental_price, sale_.rental_price};
  const char16_t* plainNames[4] = {u"무료이용권", u"구매", u"10년소장", u"대여"};
  for (int i = 0; i < 4; ++i) {
    Service& service = services_[i];
    if (*flags[i] == u"Y") {
      const std::u16string figure =
          i == kFreeTicket
              ? lumeno::u16format(u"보유 %s장", FormatThousands(sale_.use_able_free_ticket_count).c_str())
              : lumeno::u16format(u"판매가 %s원", FormatThousands(prices[i]).c_str());
      service.figure->setText(ToQString(figure));
      service.radio->setEnabled(true);
      service.figure->show();
    } else {
      service.radio->setEnabled(false);
      service.figure->hide();
      // The plain name drops the trailing separator, since no figure follows it.
      service.label->setText(ToQString(plainNames[i]));
    }
  }
  if (sale_.free_ticket_use_yn == u"Y") {
    ticketTerm_->setText(ToQString(lumeno::u16format(u"(대여기간 %s일)", sale_.free_ticket_rental_term.c_str())));
    ticketTerm_->show();
  } else {
    ticketTerm_->hide();
  }

  // A usable free ticket wins whatever service_type says. The others need both their flag and a
  // matching service_type: with only rental allowed but a service_type of "buy", nothing is
  // preselected and OnOk asks for a choice.
  if (sale_.free_ticket_use_yn == u"Y") {
    SelectService(kFreeTicket);
  } else if (sale_.own_able_yn == u"Y" && sale_.service_type == u"buy") {
    SelectService(kBuy);
  } else if (sale_.long_term_rental_able_yn == u"Y" && sale_.service_type == u"rental_10") {
    SelectService(kRental10);
  } else if (sale_.rental_able_yn == u"Y" && sale_.service_type == u"rental") {
    SelectService(kRental);
  }
}

// The index must be 0 to 3, as it reads both tables unchecked. setChecked does not emit clicked,
// so this does not call itself again.
void CFreeTicketDlg::SelectService(int index) {
  for (int i = 0; i < 4; ++i) services_[i].radio->setChecked(i == index);
  const int32_t prices[4] = {0, sale_.own_price, sale_.long_term_rental_price, sale_.rental_price};
  service_ = kServiceNames[index];
  price_ = prices[index];
}

void CFreeTicketDlg::OnOk() {
  if (service_.empty()) {
    host_.ShowMessage(kChooseServiceFirst);
    return;
  }
  // Buying at 3000 won ends here with OK and no order placed; buying at 0 won falls through and is
  // ordered below. Both end accepted, so the caller has to look at ChosenService and ChosenPrice
  // to tell them apart.
  if (service_ != u"freeticket" && price_ != 0) {
    accept();
    return;
  }
  // The order is tried only after the cart took the service. If either call fails the dialog stays
  // open.
  if (host_.AddToCart(service_) && host_.PayOrder(0, u"", u"", u"", u"", service_)) {
    accept();
    return;
  }
  host_.ShowMessage(kFreeOrderFailed);
}

}  // namespace Qorin
