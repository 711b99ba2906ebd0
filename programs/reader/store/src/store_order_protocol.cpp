// Building the order services' requests and reading their replies: see
// store_order_protocol.h.
#include "store/store_order_protocol.h"

#include <utility>

#include "runenv/url_coding.h"
#include "store/store_offer.h"
#include "xmldom/xml_node.h"

namespace Qorin {
namespace {

using shelf::RequestParameters;

void add(RequestParameters& parameters, std::u16string_view key, std::u16string_view value) {
  parameters.emplace_back(std::u16string(key), std::u16string(value));
}

std::u16string decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

// Asks about the open book, while other builders ask the offer's serial_num. The two agree because
// QueryAdjacentOrder parses the offer in the mode this same field gives.
bool hasSerial(const ShelvaneBookInfo& record) { return !RecordText(record.serial_num).empty(); }

// The cart and the paid order send a free ticket as the open book's own
// service plus a free-ticket flag.
void addService(RequestParameters& parameters, const ShelvaneBookInfo& record, std::u16string_view service) {
  // With an open book of type 2, a free ticket goes out as service_type "rental" plus
  // free_ticket_yn "Y"; any other service is sent under its own name without the flag.
  if (service == u"freeticket") {
    add(parameters, u"service_type", ServiceTypeName(record.service_type));
    add(parameters, u"free_ticket_yn", u"Y");
  } else {
    add(parameters, u"service_type", service);
  }
}

// A missing element and one without text both come back as an empty string, so callers cannot tell
// them apart. The null test matters because a string must not be built from a null pointer.
std::u16string childText(const lumeno::XmlNode& parent, const char16_t* name) {
  const lumeno::XmlNode child = parent.findChild(name);
  if (child.isEmpty() || child.text() == nullptr) return {};
  return child.text();
}

int32_t childNumber(const lumeno::XmlNode& parent, const char16_t* name) {
  return shelf::decimalValue(childText(parent, name));
}

lumeno::XmlNode rootOf(std::u16string_view text) { return shelf::replyRoot(text); }

}  // namespace

// A field filled to its capacity has no terminator: find then gives npos and substr keeps the
// whole field. The result is a view into the record, so it must not outlive it or be held while
// the field is rewritten.
std::u16string_view RecordText(const char16_t* field, size_t capacity) {
  const std::u16string_view whole(field, capacity);
  return whole.substr(0, whole.find(u'\0'));
}

// Questions pass the work's stop token. SendOrder instead tests the token beforehand and sends
// without it, so a cancel does not cut an order already on its way.
shelf::TextReply SendStoreRequest(const StoreRequest& request, std::stop_token stop) {
  return shelf::requestText(shelf::storeAddress(request.path), u"utf8", request.parameters, request.post,
                            std::move(stop));
}

// QueryAdjacentOrder asks this before parsing, because ParseOrderNextReply gives the same empty
// result for an unreadable reply and for one that names no volume.
bool IsOrderServiceReply(std::u16string_view text) { return !rootOf(text).isEmpty(); }

StoreRequest OrderNextRequest(const ShelvaneBookInfo& record, int32_t direction) {
  StoreRequest request{u"/xml/b2c_order_next.asp", false, {}};
  auto& p = request.parameters;
  add(p, u"os", u"pc");
  add(p, u"member_num", RecordText(record.user_num));
  // There is no offer yet, so every number here describes the open book, and the flag below says
  // on which side of it to look.
  if (hasSerial(record)) {
    add(p, u"serial_num", RecordText(record.serial_num));
  } else {
    add(p, u"book_num", RecordText(record.book_num));
    if (!RecordText(record.series_num).empty()) add(p, u"series_num", RecordText(record.series_num));
  }
  add(p, u"split_num", RecordText(record.split_num));
  add(p, u"file_type", RecordText(record.file_type));
  add(p, u"service_type", ServiceTypeName(record.service_type));
  // Only 1 means next; every other value asks for the previous volume, the same split
  // QueryAdjacentOrder uses for saleDirection_.
  add(p, u"flag", direction == 1 ? u"next" : u"prev");
  return request;
}

StoreRequest CouponListRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale,
                               std::u16string_view service) {
  StoreRequest request{u"/xml/member_coupon_list.asp", false, {}};
  auto& p = request.parameters;
  add(p, u"member_num", RecordText(record.user_num));
  add(p, u"service_type", service);
  // The volume is named from the offer, not the open book; only the member number comes from the
  // record. An offer must therefore have been parsed first.
  if (!sale.serial_num.empty()) {
    add(p, u"serial_num", sale.serial_num);
  } else {
    add(p, u"book_num", sale.book_num);
    if (!sale.series_num.empty()) add(p, u"series_num", sale.series_num);
  }
  add(p, u"split_num", sale.split_num);
  return request;
}

StoreRequest CouponDiscountRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale,
                                   std::u16string_view couponNumber, int32_t price, std::u16string_view service) {
  StoreRequest request{u"/xml/coupon_discount.asp", false, {}};
  auto& p = request.parameters;
  add(p, u"os", u"pc");
  add(p, u"member_num", RecordText(record.user_num));
  add(p, u"member_coupon_num", couponNumber);
  // The price argument is used for a serial alone. For a book the request carries the member,
  // coupon and service, with neither a book number nor a price.
  if (!sale.serial_num.empty()) {
    add(p, u"serial_num", sale.serial_num);
    add(p, u"price", decimal(price));
  }
  add(p, u"service_type", service);
  return request;
}

StoreRequest CartRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale, std::u16string_view service) {
  StoreRequest request{u"/xml/b2c_order_cart.asp", false, {}};
  auto& p = request.parameters;
  add(p, u"os", u"pc");
  add(p, u"member_num", RecordText(record.user_num));
  // A serial volume is named by the open book's serial number with the offer's split number, a
  // book by the offer's own book number. The offer's series_num is already the record's, since
  // QueryAdjacentOrder copies it over.
  if (hasSerial(record)) {
    add(p, u"serial_num", RecordText(record.serial_num));
    add(p, u"split_num", sale.split_num);
  } else {
    add(p, u"book_num", sale.book_num);
    add(p, u"series_num", sale.series_num);
  }
  addService(p, record, service);
  return request;
}

// OrderWithoutPayment sends this only when the open book's type is 3, so service_type is then
// "freeticket" itself and no separate free-ticket flag is added, unlike in addService.
StoreRequest FreeTicketOrderRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale) {
  StoreRequest request{u"/xml/b2c_order_freeticket.asp", false, {}};
  auto& p = request.parameters;
  add(p, u"os", u"pc");
  add(p, u"member_num", RecordText(record.user_num));
  if (hasSerial(record)) add(p, u"serial_num", RecordText(record.serial_num));
  else add(p, u"book_num", sale.book_num);
  add(p, u"split_num", sale.split_num);
  add(p, u"file_type", sale.file_type);
  add(p, u"service_type", ServiceTypeName(record.service_type));
  if (!hasSerial(record) && !RecordText(record.series_num).empty()) {
    add(p, u"series_num", RecordText(record.series_num));
  }
  return request;
}

StoreRequest PaidOrderRequest(const ShelvaneBookInfo& record, const StoreBookInfo& sale, int32_t price,
                              std::u16string_view couponNumber, std::u16string_view passwordFlag,
                              std::u16string_view password, std::u16string_view payMethod,
                              std::u16string_view service) {
  StoreRequest request{u"/xml/b2c_order_process.asp", true, {}};
  auto& p = request.parameters;
  add(p, u"os", u"pc");
  add(p, u"member_num", RecordText(record.user_num));
  // The offer's prices choose the form, not the price argument. An offer with price 0 and
  // rental_price 900 takes the priced form even when OrderWithoutPayment orders it at 0, and then
  // sends price 0 with the password flag and pay method.
  const bool priced = sale.price != 0 || sale.own_price != 0 || sale.rental_price != 0 ||
                      sale.long_term_rental_price != 0;
  if (priced) {
    add(p, u"password_input_yn", passwordFlag);
    // The password goes along only under a flag of exactly "Y", which is why SendPaidOrder raises
    // the flag when it fills in the confirmed password.
    if (passwordFlag == u"Y") add(p, u"password", password);
    add(p, u"paymethod", payMethod);
    addService(p, record, service);
    add(p, u"file_type", sale.file_type);
    // No book or split number is sent in this form. OrderWithoutPayment sends the cart request
    // first, and that one names the volume.
    if (hasSerial(record)) add(p, u"serial_num", RecordText(record.serial_num));
    if (!couponNumber.empty()) add(p, u"member_coupon_num", couponNumber);
    add(p, u"price", decimal(price));
  } else {
    // With all four prices at 0 the request names the volume itself and leaves out the password,
    // pay method and coupon, even if the caller gave them.
    add(p, u"price", decimal(price));
    if (hasSerial(record)) {
      add(p, u"serial_num", RecordText(record.serial_num));
      add(p, u"split_num", sale.split_num);
    } else {
      add(p, u"book_num", sale.book_num);
    }
    addService(p, record, service);
  }
  return request;
}

StoreRequest ValidatePasswordRequest(const ShelvaneBookInfo& record, std::u16string_view password,
                                     std::u16string_view passwordFlag) {
  StoreRequest request{u"/xml/validate_password.asp", true, {}};
  auto& p = request.parameters;
  add(p, u"member_num", RecordText(record.user_num));
  add(p, u"password", password);
  add(p, u"password_input_yn", passwordFlag);
  return request;
}

// Gives no offer both for an unreadable text and for a reply without a volume number. The
// service_type is left unset here; QueryAdjacentOrder fills it from the open book.
std::optional<StoreBookInfo> ParseOrderNextReply(std::u16string_view text, bool serialMode) {
  const lumeno::XmlNode root = rootOf(text);
  if (root.isEmpty()) return std::nullopt;
  StoreBookInfo sale;
  sale.order_num = childText(root, u"order_num");
  // Just one of serial_num and book_num is filled, and later code tells a serial from a book by
  // whether serial_num is empty. Reading both would break that test.
  if (serialMode) {
    sale.serial_num = childText(root, u"serial_num");
    sale.serialcount = childNumber(root, u"serialcount");
  } else {
    sale.book_num = childText(root, u"book_num");
  }
  // The number must be of the mode asked for: in serial mode a reply with only a book_num counts
  // as naming no volume.
  if (sale.serial_num.empty() && sale.book_num.empty()) return std::nullopt;
  sale.split_num = childText(root, u"split_num");
  sale.title = childText(root, u"title");
  sale.subtitle = childText(root, u"subtitle");
  sale.file_type = childText(root, u"file_type");
  sale.sell_type = childText(root, u"sell_type");
  sale.price = childNumber(root, u"price");
  sale.name = childText(root, u"name");
  sale.author = childText(root, u"author");
  sale.publisher = childText(root, u"publisher");
  sale.expire_date = childText(root, u"expire_date");
  sale.sell_yn = childText(root, u"sell_yn");
  sale.sell_able_yn = childText(root, u"sell_able_yn");
  sale.password_input_yn = childText(root, u"password_input_yn");
  sale.password_view_yn = childText(root, u"password_view_yn");
  sale.bookcash = childNumber(root, u"bookcash");
  sale.savemoney = childNumber(root, u"savemoney");
  sale.gift_card = childNumber(root, u"gift_card");
  // An empty id passes here but has effects later: CheckNextVolume clears loggedIn,
  // OpenAdjacentVolume points to the web instead of buying, and WriteLibraryRow refuses to
  // register.
  sale.id = childText(root, u"id");
  sale.member_name = childText(root, u"member_name");
  sale.own_able_yn = childText(root, u"own_able_yn");
  sale.rental_able_yn = childText(root, u"rental_able_yn");
  sale.long_term_rental_able_yn = childText(root, u"long_term_rental_able_yn");
  sale.own_price = childNumber(root, u"own_price");
  sale.rental_price = childNumber(root, u"rental_price");
  sale.long_term_rental_price = childNumber(root, u"long_term_rental_price");
  sale.rental_term = childText(root, u"rental_term");
  sale.free_ticket_use_yn = childText(root, u"free_ticket_use_yn");
  sale.use_able_free_ticket_count = childNumber(root, u"use_able_free_ticket_count");
  sale.free_ticket_rental_term = childText(root, u"free_ticket_rental_term");
  sale.before_series_num = childText(root, u"before_series_num");
  // May be empty: QueryAdjacentOrder then keeps the series number of the open book's record and
  // writes that into the offer.
  sale.series_num = childText(root, u"series_num");
  return sale;
}

// A reply without a couponList and one with an empty list both give no coupons, which
// QueryCouponList still counts as success.
std::vector<StoreCoupon> ParseCouponListReply(std::u16string_view text) {
  std::vector<StoreCoupon> coupons;
  const lumeno::XmlNode list = rootOf(text).findChild(u"couponList");
  if (list.isEmpty()) return coupons;
  for (int32_t i = 0; i < list.childCount(); ++i) {
    const lumeno::XmlNode coupon = list.childAt(i);
    if (std::u16string_view(coupon.name()) != u"coupon") continue;
    // The discount starts at 0 and is filled in by QueryCouponList, which asks for each coupon
    // separately.
    coupons.push_back({shelf::attributeText(coupon, u"member_coupon_num"),
                       coupon.text() != nullptr ? std::u16string(coupon.text()) : std::u16string(), 0});
  }
  return coupons;
}

int32_t ParseCouponDiscountReply(std::u16string_view text) {
  return childNumber(rootOf(text), u"coupon_discount_amount");
}

// Success needs an explicit "0"; a missing error_num fails here, whereas ParseOrderReply takes it
// as no refusal.
bool ParseCartReply(std::u16string_view text) {
  const lumeno::XmlNode root = rootOf(text);
  return !root.isEmpty() && childText(root, u"error_num") == u"0";
}

OrderReply ParseOrderReply(std::u16string_view text) {
  const lumeno::XmlNode root = rootOf(text);
  OrderReply reply;
  reply.errorNum = childText(root, u"error_num");
  reply.errorMessage = childText(root, u"error_message");
  // There are three outcomes. An error_num of "0" or none at all in a readable reply is placed,
  // "12" is refused, and an unreadable reply is neither, so PlaceOrder fails without showing a
  // refusal.
  reply.refused = !reply.errorNum.empty() && reply.errorNum != u"0";
  reply.placed = !root.isEmpty() && !reply.refused;
  // PlaceOrder puts this date over the offer's, and WriteLibraryRow later turns it into the row's
  // expire_time.
  if (reply.placed) reply.expireDate = shelf::attributeText(root.findChild(u"row"), u"expire_date");
  return reply;
}

// Meant for a refused reply, where errorNum is never empty: number 12 ends the text with ".
// (MID:12)".
std::u16string OrderRefusalText(const OrderReply& reply) {
  return reply.errorMessage + u". (MID:" + reply.errorNum + u")";
}

std::u16string DetailPageAddress(std::u16string_view webHost, const StoreBookInfo& sale) {
  std::u16string address = u"https://" + std::u16string(webHost) + u"/mRoute.asp?page_type=detail&os=pc&login=N";
  // The number is reply text, so it is encoded to keep characters such as & from starting another
  // parameter.
  if (!sale.serial_num.empty()) return address + u"&site=talemoor&serial_num=" + lumeno::urlEncode(sale.serial_num);
  return address + u"&site=vantiro&series_num=" + lumeno::urlEncode(sale.series_num);
}

// Anything but "Y" counts as a wrong password, and ValidatePassword then also forgets the one
// confirmed earlier.
bool ParseValidatePasswordReply(std::u16string_view text) {
  return shelf::attributeText(rootOf(text).findChild(u"row"), u"validate") == u"Y";
}

}  // namespace Qorin
