// The store context of one open book (`BookStoreContext`): the book's keys
// and its record in the library, the store's sale record of the volume
// next to it, the member's coupons for that volume, and the operations
// that order, download and register the volume.  A player holds one from
// the moment its book is built until the book closes and forwards its store
// operations to it.
//
// Every operation may wait on the network, so callers run them off the
// window's thread, one at a time.  Messages meant for the user (a store's
// refusal, a failed download) go to the message sink; download progress to
// the transfer observer.  The work's stop ends it: a question to the store
// and a download end at once, and no request starts once it is stopped (an
// order already sent is let finish, as the store may have taken it).
//
// Where the store's order replies leave it open, the bought volume's file
// address comes from the book-file information service, and the file is
// saved under the shelf's own name for it (item number, volume number,
// extension), written beside as "<name>.part" until it is whole and kept
// as "<name>.unlisted" until the library's row names it: a reader killed
// while the row waits leaves no book no row lists, and a row that could not
// be written takes the file with it.  A
// password the store confirmed is sent with the order that follows, so the
// store can check it there too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "reader/save_failure_messages.h"
#include "reader/store_book_info.h"
#include "reader/store_context.h"
#include "shelvane/shelvane.h"
#include "storebook/book_file_name.h"
#include "store/order_without_payment.h"
#include "store/store_offer.h"

namespace Qorin {

class BookStoreContext : public StoreContext, private PurchaseSteps {
 public:
  // `bookPath` is the opened file; `memberNumber` the owner the player read
  // from the book package (may be empty).
  BookStoreContext(std::u16string bookPath, std::u16string memberNumber);
  ~BookStoreContext() override;
  BookStoreContext(const BookStoreContext&) = delete;
  BookStoreContext& operator=(const BookStoreContext&) = delete;

  using MessageSink = std::function<void(std::u16string_view)>;
  // Bytes received and the body's size (0 unknown); false cancels.
  using TransferObserver = std::function<bool(int32_t received, int32_t total)>;
  void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
  void SetTransferObserver(TransferObserver observer) { transferObserver_ = std::move(observer); }

  // The stop of the store work under way, asked as each request starts.
  using WorkStop = std::function<std::stop_token()>;
  void SetWorkStop(WorkStop stop) { workStop_ = std::move(stop); }

  const lumeno::BookFileName& Keys() const { return keys_; }
  bool HasLibrary() const { return table_ != nullptr; }

  // StoreContext
  bool IsStorePurchase() override;
  bool IsStoreRental() override;
  bool LoadBookRecord() override;
  ShelvaneBookInfo GetBookRecord() override { return bookRecord_; }
  std::u16string GetNextBookInfo(int32_t direction) override;
  bool QueryAdjacentOrder(int32_t direction) override;
  std::optional<std::u16string> QuestionFailure() override { return questionFailure_; }
  bool QueryCouponList(int32_t price, std::u16string_view service) override;
  StoreBookInfo GetStoreBookInfo() override { return sale_; }
  const std::vector<StoreCoupon>& GetCouponList() override { return coupons_; }
  bool AddToCart(std::u16string_view service) override;
  bool PayOrder(int32_t price, std::u16string_view couponNumber, std::u16string_view passwordFlag,
                std::u16string_view password, std::u16string_view payMethod, std::u16string_view service) override;
  bool OrderWithoutPayment(std::u16string_view service) override;
  bool DownloadAndRegister(std::u16string_view service) override;
  std::u16string GetDownloadedFilePath() override { return downloadedPath_; }
  bool ValidatePassword(std::u16string_view password, std::u16string_view passwordFlag) override;

 private:
  // PurchaseSteps
  bool SendFreeTicketOrder() override;
  bool SendCartOrder(std::u16string_view service) override;
  bool SendPaidOrder(int32_t price, std::u16string_view couponNumber, std::u16string_view passwordFlag,
                     std::u16string_view password, std::u16string_view payMethod,
                     std::u16string_view service) override;
  bool DownloadPurchasedBook() override;
  bool RegisterPurchasedBook(std::u16string_view service) override;
  void ShowMessage(std::u16string_view text) override;
  bool Cancelled() override { return WorkStopToken().stop_requested(); }

  std::stop_token WorkStopToken() const { return workStop_ ? workStop_() : std::stop_token(); }
  // Sends an order (the cart too) unless the work was stopped; true with
  // the store's reply text in `text`.
  bool SendOrder(const struct StoreRequest& request, std::u16string& text);
  bool PlaceOrder(const struct StoreRequest& request);
  int32_t QueryCouponDiscount(std::u16string_view couponNumber, int32_t price, std::u16string_view service);
  // The library's service type of the open book, 0 without a download row.
  int32_t RecordServiceType();
  // Writes the library's row of the downloaded volume: nothing when the
  // library now names its file, else why not.
  std::optional<SaveFailure> WriteLibraryRow(std::u16string_view service);

  lumeno::BookFileName keys_;
  std::u16string memberNumber_;
  Shelvane_Tag* table_ = nullptr;
  ShelvaneBookInfo bookRecord_{};
  bool recordFromLibrary_ = false;
  StoreBookInfo sale_;
  std::optional<std::u16string> questionFailure_;
  int32_t saleDirection_ = 1;  // +1 the sale is of the next volume, -1 the previous
  std::vector<StoreCoupon> coupons_;
  std::u16string downloadedPath_;
  // Kept in memory only, from a confirmed check until the next order.
  std::u16string confirmedPassword_;
  MessageSink messageSink_;
  TransferObserver transferObserver_;
  WorkStop workStop_;
};

}  // namespace Qorin
