// The order of attempts for a volume without payment: see
// order_without_payment.h.
#include "store/order_without_payment.h"

namespace Qorin {

bool OrderWithoutPayment(PurchaseSteps& steps, const StoreBookInfo& sale, int32_t bookServiceType,
                         std::u16string_view service) {
  auto downloadAndRegister = [&] { return steps.DownloadPurchasedBook() && steps.RegisterPurchasedBook(service); };
  if (sale.sell_yn == u"Y" && downloadAndRegister()) return true;
  if (bookServiceType == 3 && steps.SendFreeTicketOrder() && downloadAndRegister()) return true;
  if (sale.price == 0 && steps.SendCartOrder(service) &&
      steps.SendPaidOrder(0, u"", sale.password_input_yn, u"", u"", sale.service_type) && downloadAndRegister()) {
    return true;
  }
  steps.ShowMessage(kBookFileDownloadFailed);
  return false;
}

}  // namespace Qorin
