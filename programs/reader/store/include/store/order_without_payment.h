// Getting a volume that needs no payment: one the member already has, the
// next volume of a book read with a free ticket, or a free volume.  The
// store context supplies the steps (orders, the download, the library
// registration); this decides which run, in which order, and when the user
// hears of a failure, so the rule can be tested apart from the network.
#pragma once

#include <cstdint>
#include <string_view>

#include "reader/store_book_info.h"

namespace Qorin {

class PurchaseSteps {
 public:
  virtual ~PurchaseSteps() = default;
  virtual bool SendFreeTicketOrder() = 0;
  virtual bool SendCartOrder(std::u16string_view service) = 0;
  virtual bool SendPaidOrder(int32_t price, std::u16string_view couponNumber, std::u16string_view passwordFlag,
                             std::u16string_view password, std::u16string_view payMethod,
                             std::u16string_view service) = 0;
  virtual bool DownloadPurchasedBook() = 0;
  // False when the library did not take the volume; the person was told why.
  virtual bool RegisterPurchasedBook(std::u16string_view service) = 0;
  virtual void ShowMessage(std::u16string_view text) = 0;
  // Whether the person cancelled the work: no step follows, nothing is told.
  virtual bool Cancelled() { return false; }
};

inline constexpr char16_t kBookFileDownloadFailed[] = u"책파일을 다운로드 받는데 실패했습니다. (MID:4)";

// Tries, until one succeeds: the download of an owned volume; a free-ticket
// order when the open book was read with a free ticket (`bookServiceType`
// 3); a cart and a zero-price order when the volume is free.  Each success
// downloads and registers.  A download that arrived whole ends the tries
// with its registration's outcome: a registration that did not happen is a
// failure, told by the registration itself, and no order follows.  When no
// download arrives the user is told once and the answer is false; after a
// cancel no further step runs and nothing is told.
bool OrderWithoutPayment(PurchaseSteps& steps, const StoreBookInfo& sale, int32_t bookServiceType,
                         std::u16string_view service);

}  // namespace Qorin
