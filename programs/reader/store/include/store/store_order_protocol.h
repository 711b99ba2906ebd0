// The store's order services as the reader speaks them: one builder per
// request (its path, whether it goes over a secure connection or as a
// POST, and its key/value parameters) and one reader per reply.
//
// Builders only choose keys and values; the HTTP client encodes every
// value, so "&", "=", "%" or Hangul in a member number or a password reach
// the store intact.  The paid order and the password check carry the
// purchase password, so they are POSTed: a password never sits in an
// address, where logs and proxies keep it.
//
// Replies are read by element name among the children of `root`, in any
// order; a missing element reads as an empty text or 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "reader/store_book_info.h"
#include "shelf/store_client.h"
#include "shelvane/shelvane.h"

namespace Qorin {

struct StoreRequest {
  std::u16string path;  // under "/xml/"
  bool post = false;
  shelf::RequestParameters parameters;
};

// `record` is the library's record of the open book, `sale` the current
// sale record.  Direction 1 asks for the next volume, any other the previous.
StoreRequest OrderNextRequest(const ShelvaneBookInfo& record, int32_t direction);
StoreRequest CouponListRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale,
                               std::u16string_view service);
StoreRequest CouponDiscountRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale,
                                   std::u16string_view couponNumber, int32_t price, std::u16string_view service);
StoreRequest CartRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale, std::u16string_view service);
StoreRequest FreeTicketOrderRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale);
StoreRequest PaidOrderRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale, int32_t price,
                              std::u16string_view couponNumber, std::u16string_view passwordFlag,
                              std::u16string_view password, std::u16string_view payMethod,
                              std::u16string_view service);
StoreRequest ValidatePasswordRequest(const ShelvaneBookInfo& record, std::u16string_view password,
                                     std::u16string_view passwordFlag);

// Sends the request to the store's XML host (shelf settings) and answers
// the reply's text, or without text why none came (the client's error,
// the reply's status: shelf::failureOf tells the cause) when the store
// could not be reached or answered with a status other than 200 or with
// something that is not text; at once, with no connection, when `stop` is
// stopped.
shelf::TextReply SendStoreRequest(const StoreRequest& request, std::stop_token stop = {});

// Whether a reply's text is a document of the order services (a `root`
// element): what is not (an HTML page, a cut text) is no answer of the store.
bool IsOrderServiceReply(std::u16string_view text);

// The order-next reply.  `sale` holds the reply's own values (its
// `series_num` too); `service_type` is left for the caller.  In serial mode
// (the request named a serial number) `book_num` stays empty, otherwise
// `serial_num` and `serialcount` do.  Empty when the reply is not XML or
// names neither a book nor a serial number: no offer.
std::optional<StoreBookInfo> ParseOrderNextReply(std::u16string_view text, bool serialMode);

// Coupons of a coupon-list reply in document order, their discount 0.
std::vector<StoreCoupon> ParseCouponListReply(std::u16string_view text);
// The discount of a coupon-discount reply; 0 when it names none.
int32_t ParseCouponDiscountReply(std::u16string_view text);
// The cart went through exactly when `error_num` is "0".
bool ParseCartReply(std::u16string_view text);

// A free-ticket or paid order's reply: refused when `error_num` is neither
// empty nor "0"; placed when not refused and the reply is a `root` document
// (a garbled reply is no order, though the store names no error), and then
// `expireDate` is the row's `expire_date`.
struct OrderReply {
  bool placed = false;
  bool refused = false;
  std::u16string errorNum;
  std::u16string errorMessage;
  std::u16string expireDate;
};
OrderReply ParseOrderReply(std::u16string_view text);
// The store's refusal as the user sees it: "<message>. (MID:<number>)".
std::u16string OrderRefusalText(const OrderReply& reply);

// The store's web page of the offered volume on `webHost`, for the user's
// browser: by its serial number when it has one, else by its series.
std::u16string DetailPageAddress(std::u16string_view webHost, const StoreBookInfo& sale);

// The password is valid exactly when the row's `validate` is "Y".
bool ParseValidatePasswordReply(std::u16string_view text);

// A fixed-width text field of a library record, up to its terminator.
std::u16string_view RecordText(const char16_t* field, size_t capacity);
template <size_t N>
std::u16string_view RecordText(const char16_t (&field)[N]) {
  return RecordText(field, N);
}
// Writes `value` into a fixed-width text field, cut to its width.
template <size_t N>
void SetRecordText(char16_t (&field)[N], std::u16string_view value) {
  std::fill(field, field + N, u'\0');
  value.copy(field, std::min(value.size(), N - 1));
}

}  // namespace Qorin
