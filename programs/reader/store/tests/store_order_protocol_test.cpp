// The order services' requests (the exact keys per branch, in order, and
// the values they take) and the reading of their replies, well-formed,
// reordered, incomplete and garbled.
#include "store/store_order_protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "record_fields.h"

namespace Qorin {
namespace {

// Checks the order protocol as plain text, with nothing sent: builders turn an open book's record
// and a sale into a StoreRequest, and parsers turn reply text into results. The helpers make a
// record and a sale, in volume and serial form, whose numbers mostly differ so that a value shows
// which one it came from. The request tests compare path, method and ordered keys first, then
// single values. The reply tests feed literal XML, whole and damaged, to the parsers and check the
// fallback for what is absent.
ShelvaneBookInfo volumeRecord(std::u16string_view series) {
  // The braces clear the record, so the fields not set below, serial_num among them, read as empty
  // text.
  ShelvaneBookInfo record{};
  // Type 2 goes out as "rental", which lets a test tell a service taken from this record from one
  // passed as an argument.
  record.service_type = 2;
  // The separators in the user number must come out of a builder unchanged, as a StoreRequest
  // holds raw values and not an escaped query string.
  setField(record.user_num, u"M-1&2=3%4");
  setField(record.book_num, u"B00000001");
  setField(record.split_num, u"01");
  setField(record.file_type, u"A");
  setField(record.series_num, series);
  return record;
}

// The serial form of the open book: it has a serial number and an empty book number, and keeps
// series SR1. The tests expect the serial keys for it, with neither book_num nor series_num among
// them.
ShelvaneBookInfo serialRecord() {
  ShelvaneBookInfo record = volumeRecord(u"SR1");
  setField(record.serial_num, u"S00001");
  // Overwrites the number that volumeRecord has already put there. If it stayed, the record would
  // carry both a book number and a serial number and would no longer be a plain serial case.
  setField(record.book_num, u"");
  return record;
}

// The offered volume. Its book, split, series and file type (B00000002, 02, SR2, 9) all differ
// from those of volumeRecord, so a builder that reads the wrong argument gives a visibly wrong
// value.
StoreBookInfo volumeSale() {
  StoreBookInfo sale;
  sale.book_num = u"B00000002";
  sale.split_num = u"02";
  sale.series_num = u"SR2";
  sale.file_type = u"9";
  sale.price = 1000;
  return sale;
}

// The serial number here equals the one in serialRecord, so a check on serial_num cannot tell
// which argument it was read from.
StoreBookInfo serialSale() {
  StoreBookInfo sale = volumeSale();
  sale.book_num.clear();
  sale.serial_num = u"S00001";
  return sale;
}

// Keeps the order and any repeats, so comparing the result with a row's list fails on a missing,
// extra, doubled or moved key.
std::vector<std::u16string> keysOf(const StoreRequest& request) {
  std::vector<std::u16string> keys;
  for (const auto& [key, value] : request.parameters) keys.push_back(key);
  return keys;
}

// Gives the first value under the key. The "(absent)" text keeps a key that was not sent apart
// from one sent with an empty value, which an empty result would blur.
std::u16string valueOf(const StoreRequest& request, std::u16string_view key) {
  for (const auto& [name, value] : request.parameters) {
    if (name == key) return value;
  }
  return u"(absent)";
}

// One row for each branch of the builders. The rows hold functions and not finished requests, so
// each request is built inside the loop beside its own checks.
TEST(StoreOrderRequests, SendExactlyTheKeysOfTheirBranch) {
  struct Case {
    const char* what;
    std::function<StoreRequest()> build;
    std::u16string path;
    bool post;
    std::vector<std::u16string> keys;
  };
  // Some rows capture this sale and the next by reference, so both must be declared before the
  // table and outlive the loop that calls the rows.
  const StoreBookInfo priced = volumeSale();
  StoreBookInfo free = volumeSale();
  // With the price at 0 and the other prices left at their defaults, the paid order takes its
  // short form: price, then the book, then the service, with no password or payment keys even when
  // a password is passed.
  free.price = 0;
  // Optional keys follow their arguments. In the priced paid order, password is sent with "Y" but
  // not with "N", although both rows pass "pw", and member_coupon_num is sent for "C1" but not for
  // an empty coupon. The price key goes out even when the amount is 0.
  const Case cases[] = {
      {"order-next, volume with series", [] { return OrderNextRequest(volumeRecord(u"SR1"), 1); },
       u"/xml/b2c_order_next.asp", false,
       {u"os", u"member_num", u"book_num", u"series_num", u"split_num", u"file_type", u"service_type", u"flag"}},
      {"order-next, volume without series", [] { return OrderNextRequest(volumeRecord(u""), 0); },
       u"/xml/b2c_order_next.asp", false,
       {u"os", u"member_num", u"book_num", u"split_num", u"file_type", u"service_type", u"flag"}},
      {"order-next, serial", [] { return OrderNextRequest(serialRecord(), 1); }, u"/xml/b2c_order_next.asp", false,
       {u"os", u"member_num", u"serial_num", u"split_num", u"file_type", u"service_type", u"flag"}},
      {"coupon list, volume", [&] { return CouponListRequest(volumeRecord(u""), priced, u"buy"); },
       u"/xml/member_coupon_list.asp", false,
       {u"member_num", u"service_type", u"book_num", u"series_num", u"split_num"}},
      {"coupon list, serial", [] { return CouponListRequest(serialRecord(), serialSale(), u"buy"); },
       u"/xml/member_coupon_list.asp", false, {u"member_num", u"service_type", u"serial_num", u"split_num"}},
      {"coupon discount, volume", [&] { return CouponDiscountRequest(volumeRecord(u""), priced, u"C1", 900, u"buy"); },
       u"/xml/coupon_discount.asp", false, {u"os", u"member_num", u"member_coupon_num", u"service_type"}},
      {"coupon discount, serial",
       [] { return CouponDiscountRequest(serialRecord(), serialSale(), u"C1", 900, u"buy"); },
       u"/xml/coupon_discount.asp", false,
       {u"os", u"member_num", u"member_coupon_num", u"serial_num", u"price", u"service_type"}},
      {"cart, volume without series", [] {
         StoreBookInfo sale = volumeSale();
         // Only the series is emptied, yet the expected keys still hold series_num: the cart sends
         // it with no value, whereas the order-next request leaves the key out when the series is
         // empty.
         sale.series_num.clear();
         return CartRequest(volumeRecord(u""), sale, u"buy");
       },
       u"/xml/b2c_order_cart.asp", false, {u"os", u"member_num", u"book_num", u"series_num", u"service_type"}},
      {"cart, serial with free ticket", [] { return CartRequest(serialRecord(), serialSale(), u"freeticket"); },
       u"/xml/b2c_order_cart.asp", false,
       {u"os", u"member_num", u"serial_num", u"split_num", u"service_type", u"free_ticket_yn"}},
      {"free-ticket order, volume with series", [&] { return FreeTicketOrderRequest(volumeRecord(u"SR1"), priced); },
       u"/xml/b2c_order_freeticket.asp", false,
       {u"os", u"member_num", u"book_num", u"split_num", u"file_type", u"service_type", u"series_num"}},
      {"free-ticket order, serial", [] { return FreeTicketOrderRequest(serialRecord(), serialSale()); },
       u"/xml/b2c_order_freeticket.asp", false,
       {u"os", u"member_num", u"serial_num", u"split_num", u"file_type", u"service_type"}},
      {"paid order, priced, password, coupon",
       [&] { return PaidOrderRequest(serialRecord(), priced, 900, u"C1", u"Y", u"pw", u"bookcash", u"rental"); },
       u"/xml/b2c_order_process.asp", true,
       {u"os", u"member_num", u"password_input_yn", u"password", u"paymethod", u"service_type", u"file_type",
        u"serial_num", u"member_coupon_num", u"price"}},
      {"paid order, priced, no password, free ticket",
       [&] { return PaidOrderRequest(volumeRecord(u""), priced, 0, u"", u"N", u"pw", u"", u"freeticket"); },
       u"/xml/b2c_order_process.asp", true,
       {u"os", u"member_num", u"password_input_yn", u"paymethod", u"service_type", u"free_ticket_yn", u"file_type",
        u"price"}},
      {"paid order, all prices 0, volume",
       [&] { return PaidOrderRequest(volumeRecord(u""), free, 0, u"", u"Y", u"pw", u"bookcash", u"buy"); },
       u"/xml/b2c_order_process.asp", true, {u"os", u"member_num", u"price", u"book_num", u"service_type"}},
      {"paid order, all prices 0, serial", [] {
         // The serial short form also sends split_num, which the volume short form does not, and
         // the free ticket adds free_ticket_yn as the last key.
         StoreBookInfo sale = serialSale();
         sale.price = 0;
         return PaidOrderRequest(serialRecord(), sale, 0, u"", u"", u"", u"", u"freeticket");
       },
       u"/xml/b2c_order_process.asp", true,
       {u"os", u"member_num", u"price", u"serial_num", u"split_num", u"service_type", u"free_ticket_yn"}},
      {"password check", [] { return ValidatePasswordRequest(serialRecord(), u"pw", u"N"); },
       u"/xml/validate_password.asp", true, {u"member_num", u"password", u"password_input_yn"}},
  };
  for (const Case& c : cases) {
    const StoreRequest request = c.build();
    EXPECT_EQ(request.path, c.path) << c.what;
    EXPECT_EQ(request.post, c.post) << c.what;
    // A vector comparison, so the position of each key counts as well as its presence.
    EXPECT_EQ(keysOf(request), c.keys) << c.what;
  }
}

// Complements the key test, which would still pass if a builder sent the right keys with values
// from the wrong argument.
TEST(StoreOrderRequests, TakeValuesFromTheRightRecord) {
  const ShelvaneBookInfo record = volumeRecord(u"SR1");
  const StoreRequest next = OrderNextRequest(record, 7);
  // The second argument chooses the direction: 1 asks for the next book and 7, a value other than
  // 1, for the previous one.
  EXPECT_EQ(valueOf(next, u"flag"), u"prev");
  EXPECT_EQ(valueOf(OrderNextRequest(record, 1), u"flag"), u"next");
  EXPECT_EQ(valueOf(next, u"member_num"), u"M-1&2=3%4");
  EXPECT_EQ(valueOf(next, u"book_num"), u"B00000001");
  // The number 2 in the record is sent as its name, not as a digit.
  EXPECT_EQ(valueOf(next, u"service_type"), u"rental");
  EXPECT_EQ(valueOf(next, u"os"), u"pc");

  // The cart names the offered volume; a free ticket goes as the open
  // book's own service.
  const StoreRequest cart = CartRequest(record, volumeSale(), u"freeticket");
  EXPECT_EQ(valueOf(cart, u"book_num"), u"B00000002");
  EXPECT_EQ(valueOf(cart, u"series_num"), u"SR2");
  EXPECT_EQ(valueOf(cart, u"service_type"), u"rental");
  EXPECT_EQ(valueOf(cart, u"free_ticket_yn"), u"Y");

  // The amount is below zero to show that the builder does not clamp it: -20 goes out as "-20".
  // Password and coupon hold separators and Hangul and must stay unescaped here. Unlike the free
  // ticket in the cart, rental_10 is sent as passed.
  const StoreRequest paid =
      PaidOrderRequest(record, volumeSale(), -20, u"쿠폰&1", u"Y", u"비번&a=b%c", u"savemoney", u"rental_10");
  EXPECT_EQ(valueOf(paid, u"price"), u"-20");
  EXPECT_EQ(valueOf(paid, u"password"), u"비번&a=b%c");
  EXPECT_EQ(valueOf(paid, u"member_coupon_num"), u"쿠폰&1");
  EXPECT_EQ(valueOf(paid, u"service_type"), u"rental_10");
  // The record's own file type is A, so 9 shows that the paid order describes the sale.
  EXPECT_EQ(valueOf(paid, u"file_type"), u"9");
}

// A volume offer as one document. It has no serial_num, serialcount or service_type, which lets
// the test check what absent elements read as, and its title holds an escaped ampersand.
constexpr char16_t kFullVolumeReply[] =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?><root><order_num>77</order_num><book_num>B00000002</book_num>"
    u"<split_num>02</split_num><title>하늘 &amp; 바다</title><subtitle>부제</subtitle><file_type>A</file_type>"
    u"<sell_type>1</sell_type><price>3500</price><name>2권</name><author>김작가</author>"
    u"<publisher>출판사</publisher><expire_date>2030-01-01 00:00:00</expire_date><sell_yn>N</sell_yn>"
    u"<sell_able_yn>Y</sell_able_yn><password_input_yn>Y</password_input_yn>"
    u"<password_view_yn>Y</password_view_yn><bookcash>10000</bookcash><savemoney>200</savemoney>"
    u"<gift_card>5</gift_card><id>reader1</id><member_name>독자</member_name><own_able_yn>Y</own_able_yn>"
    u"<rental_able_yn>Y</rental_able_yn><long_term_rental_able_yn>N</long_term_rental_able_yn>"
    u"<own_price>3500</own_price><rental_price>1000</rental_price>"
    u"<long_term_rental_price>0</long_term_rental_price><rental_term>7</rental_term>"
    u"<free_ticket_use_yn>Y</free_ticket_use_yn><use_able_free_ticket_count>3</use_able_free_ticket_count>"
    u"<free_ticket_rental_term>3</free_ticket_rental_term><before_series_num>SR1</before_series_num>"
    u"<series_num>SR2</series_num></root>";

TEST(ParseOrderNextReply, ReadsEveryElement) {
  // The second argument selects the mode: false reads a volume offer, true a serial one.
  const auto sale = ParseOrderNextReply(kFullVolumeReply, false);
  // Stops the test when there is no offer, because the lines below dereference the optional.
  ASSERT_TRUE(sale.has_value());
  EXPECT_EQ(sale->order_num, u"77");
  EXPECT_EQ(sale->book_num, u"B00000002");
  EXPECT_EQ(sale->serial_num, u"");
  // The entity in the reply has become a plain ampersand, so callers get text ready to show.
  EXPECT_EQ(sale->title, u"하늘 & 바다");
  EXPECT_EQ(sale->name, u"2권");
  EXPECT_EQ(sale->price, 3500);
  EXPECT_EQ(sale->bookcash, 10000);
  EXPECT_EQ(sale->savemoney, 200);
  EXPECT_EQ(sale->gift_card, 5);
  EXPECT_EQ(sale->id, u"reader1");
  EXPECT_EQ(sale->own_price, 3500);
  EXPECT_EQ(sale->rental_price, 1000);
  EXPECT_EQ(sale->use_able_free_ticket_count, 3);
  // The rental term stays text while the ticket count above is read as a number, though both are 3
  // in the reply.
  EXPECT_EQ(sale->free_ticket_rental_term, u"3");
  EXPECT_EQ(sale->before_series_num, u"SR1");
  EXPECT_EQ(sale->series_num, u"SR2");
  EXPECT_EQ(sale->expire_date, u"2030-01-01 00:00:00");
  // The reply does not name a service, so the field stays empty after parsing.
  EXPECT_EQ(sale->service_type, u"");
}

TEST(ParseOrderNextReply, ReadsReorderedAndMissingElementsAndRefusesNoOffer) {
  // Elements out of the usual order are still found; missing ones read
  // empty or 0; a number that is no number reads 0.
  const auto reordered = ParseOrderNextReply(
      u"<root><series_num>SR9</series_num><price>abc</price><serialcount>4</serialcount>"
      u"<id>m</id><serial_num>S00001</serial_num><sell_yn>N</sell_yn><book_num>B1</book_num></root>",
      true);
  ASSERT_TRUE(reordered.has_value());
  EXPECT_EQ(reordered->serial_num, u"S00001");
  // The reply does hold book_num B1, but serial mode leaves the field empty, so a parsed sale does
  // not carry both kinds of number.
  EXPECT_EQ(reordered->book_num, u"");
  EXPECT_EQ(reordered->serialcount, 4);
  EXPECT_EQ(reordered->series_num, u"SR9");
  EXPECT_EQ(reordered->id, u"m");
  // The price element is present with the text "abc". It turns into 0 and does not make the whole
  // offer fail.
  EXPECT_EQ(reordered->price, 0);
  EXPECT_EQ(reordered->title, u"");

  // Volume mode ignores a serial count and a serial number.
  const auto volume = ParseOrderNextReply(u"<root><serialcount>4</serialcount><book_num>B1</book_num></root>", false);
  ASSERT_TRUE(volume.has_value());
  // The count of 4 in the reply is dropped because the mode is false, while the offer itself is
  // still accepted.
  EXPECT_EQ(volume->serialcount, 0);

  // In volume mode an offer needs a readable document, the expected root and a book number. The
  // rows break one of these at a time: no number, only a serial number, empty text, a cut-off
  // document, no XML, and a different root. Each gives no value instead of a half-filled sale.
  for (const char16_t* noOffer : {u"<root><title>x</title></root>", u"<root><serial_num>S1</serial_num></root>",
                                  u"", u"<root><book_num>", u"not xml at all", u"<other><book_num>B</book_num></other>"}) {
    EXPECT_FALSE(ParseOrderNextReply(noOffer, false).has_value());
  }
}

// The remaining parsers return plain values and not an optional, so a reply that cannot be read
// has to come out as the cautious answer: not added, not placed, not valid, no coupons, or no
// discount.
TEST(ParseOrderReplies, CartOrderPasswordAndCoupons) {
  EXPECT_TRUE(ParseCartReply(u"<root><error_num>0</error_num><error_message/></root>"));
  // An empty number is not taken as 0. Success needs the digit to be there, so a blank reply does
  // not count as a filled cart.
  EXPECT_FALSE(ParseCartReply(u"<root><error_num></error_num></root>"));
  EXPECT_FALSE(ParseCartReply(u"<root><error_num>12</error_num></root>"));
  EXPECT_FALSE(ParseCartReply(u"garbage"));

  struct Case {
    std::u16string text;
    // Two flags, because there are three outcomes: placed, refused by the store, and neither when
    // the reply cannot be read.
    bool placed, refused;
    std::u16string expire, refusal;
  };
  // The refused row puts its expiry date before the error number. The expected date is still
  // empty, so the date counts only for a placed order, wherever it stands in the reply.
  const Case orders[] = {
      {u"<root><error_num>0</error_num><error_message/><row order_num=\"5\" expire_date=\"2031-02-03\"/></root>",
       true, false, u"2031-02-03", u". (MID:0)"},
      {u"<root><error_num>0</error_num></root>", true, false, u"", u". (MID:0)"},
      {u"<root><row expire_date=\"d\"/><error_message>잔액이 부족합니다</error_message><error_num>31</error_num></root>",
       false, true, u"", u"잔액이 부족합니다. (MID:31)"},
      {u"<html>proxy error</html", false, false, u"", u". (MID:)"},
  };
  for (const Case& c : orders) {
    const OrderReply reply = ParseOrderReply(c.text);
    EXPECT_EQ(reply.placed, c.placed);
    EXPECT_EQ(reply.refused, c.refused);
    EXPECT_EQ(reply.expireDate, c.expire);
    // The text is the store's message, then ". (MID:", the error number and ")". With no message
    // and number 0 that gives ". (MID:0)", and with an unreadable reply the number is blank too.
    EXPECT_EQ(OrderRefusalText(reply), c.refusal);
  }

  EXPECT_TRUE(ParseValidatePasswordReply(u"<root><row validate=\"Y\"/></root>"));
  // Only the capital letter passes: the comparison is by exact case, and a missing row fails as
  // well.
  EXPECT_FALSE(ParseValidatePasswordReply(u"<root><row validate=\"y\"/></root>"));
  EXPECT_FALSE(ParseValidatePasswordReply(u"<root/>"));

  // Four children give three coupons. The unknown element is skipped, and the bare coupon is kept
  // with an empty number. The order is that of the reply, so C2 comes before C1.
  const auto coupons = ParseCouponListReply(
      u"<root><couponList><coupon member_coupon_num=\"C2\">두 번째</coupon><other/>"
      u"<coupon member_coupon_num=\"C1\">첫 &lt;쿠폰&gt;</coupon><coupon/></couponList></root>");
  // Has to stop the test on a wrong size, since the checks below index up to element 2.
  ASSERT_EQ(coupons.size(), 3u);
  EXPECT_EQ(coupons[0].member_coupon_num, u"C2");
  EXPECT_EQ(coupons[0].name, u"두 번째");
  EXPECT_EQ(coupons[1].name, u"첫 <쿠폰>");
  EXPECT_EQ(coupons[2].member_coupon_num, u"");
  EXPECT_TRUE(ParseCouponListReply(u"<root/>").empty());

  EXPECT_EQ(ParseCouponDiscountReply(u"<root><coupon_discount_amount>500</coupon_discount_amount></root>"), 500);
  // A reply without the amount means no discount, the same result as an amount of 0.
  EXPECT_EQ(ParseCouponDiscountReply(u"<root/>"), 0);
}

}  // namespace
}  // namespace Qorin
