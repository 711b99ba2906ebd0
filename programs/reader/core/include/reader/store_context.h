// The store operations a player forwards for its open book (`StoreContext`):
// whether the book is a store purchase, its library record, the volume next
// to it in the library or on sale, and ordering, downloading and
// registering that volume.  The reader's store module implements it; the
// program puts a maker in the reader's services and a player asks for one
// when its book is built, so players need not link the store module.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/store_book_info.h"
#include "shelvane/shelvane.h"

namespace Qorin {

class StoreContext {
 public:
  virtual ~StoreContext() = default;
  virtual bool IsStorePurchase() = 0;
  virtual bool IsStoreRental() = 0;
  virtual bool LoadBookRecord() = 0;
  virtual ShelvaneBookInfo GetBookRecord() = 0;
  // The local file of the adjacent volume when the library has it.
  virtual std::u16string GetNextBookInfo(int32_t direction) = 0;
  // Yes when the store answered with a sale record of the adjacent volume.
  virtual bool QueryAdjacentOrder(int32_t direction) = 0;
  // Why the last QueryAdjacentOrder got no answer of the store, in the
  // words a person is told (empty for a cancel, which tells nothing); none
  // when the store answered, also when it said it has no such volume.
  virtual std::optional<std::u16string> QuestionFailure() { return std::nullopt; }
  virtual bool QueryCouponList(int32_t price, std::u16string_view service) = 0;
  virtual StoreBookInfo GetStoreBookInfo() = 0;
  virtual const std::vector<StoreCoupon>& GetCouponList() = 0;
  virtual bool AddToCart(std::u16string_view service) = 0;
  virtual bool PayOrder(int32_t price, std::u16string_view couponNumber, std::u16string_view passwordFlag,
                        std::u16string_view password, std::u16string_view payMethod,
                        std::u16string_view service) = 0;
  virtual bool OrderWithoutPayment(std::u16string_view service) = 0;
  virtual bool DownloadAndRegister(std::u16string_view service) = 0;
  virtual std::u16string GetDownloadedFilePath() = 0;
  virtual bool ValidatePassword(std::u16string_view password, std::u16string_view passwordFlag) = 0;
};

// Makes the context of a book file; null when the program has none.
using StoreContextMaker =
    std::function<std::unique_ptr<StoreContext>(std::u16string_view bookPath, std::u16string_view memberNumber)>;

}  // namespace Qorin
