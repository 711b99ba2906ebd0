// `CFreeTicketDlg`, the service-choice dialog of buying the next or
// previous volume: the ways of getting it (free ticket, buy, ten-year
// keeping, rental) with their prices.  For a free ticket or a free offer it
// places the order itself; any other choice goes on to the payment.
#pragma once

#include <QLabel>
#include <QRadioButton>
#include <string>

#include "reader_notes_dialogs/skinned_note_dialog.h"
#include "store_dialogs/purchase_dialog_host.h"

namespace Qorin {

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

}  // namespace Qorin
