// The order of attempts for a volume without payment: see
// order_without_payment.h.
#include "store/order_without_payment.h"

#include <optional>

namespace Qorin {

bool OrderWithoutPayment(PurchaseSteps& steps, const StoreBookInfo& sale, int32_t bookServiceType,
                         std::u16string_view service) {
  // Once a download arrived whole the member has the volume: whether it
  // was registered ends the attempts, as an order would fetch the same file
  // again and meet the same library (a registration tells its own failure).
  auto downloadAndRegister = [&]() -> std::optional<bool> {
    if (!steps.DownloadPurchasedBook()) return std::nullopt;
    return steps.RegisterPurchasedBook(service);
  };
  // A cancelled step is no failure to try past: the person asked to stop.
  const auto goOn = [&](const std::optional<bool>& registered) { return !registered && !steps.Cancelled(); };
  std::optional<bool> registered;
  if (sale.sell_yn == u"Y") registered = downloadAndRegister();
  if (goOn(registered) && bookServiceType == 3 && steps.SendFreeTicketOrder()) registered = downloadAndRegister();
  if (goOn(registered) && sale.price == 0 && steps.SendCartOrder(service) &&
      steps.SendPaidOrder(0, u"", sale.password_input_yn, u"", u"", sale.service_type)) {
    registered = downloadAndRegister();
  }
  if (registered) return *registered;
  if (!steps.Cancelled()) steps.ShowMessage(kBookFileDownloadFailed);
  return false;
}

}  // namespace Qorin
