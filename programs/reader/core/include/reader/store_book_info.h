// The store's sale record of one volume (`StoreBookInfo`) and a member's
// coupon (`StoreCoupon`).  Players hand them out by value: the purchase
// dialogs and the reading host's forwarders each keep their own copy.  The
// store context fills them from the store's order replies; until then every
// text is empty and every number 0.
#pragma once

#include <cstdint>
#include <string>

namespace Qorin {

struct StoreBookInfo {
  std::u16string serial_num;
  std::u16string order_num;
  std::u16string book_num;
  std::u16string split_num;
  std::u16string name;
  std::u16string title;
  std::u16string subtitle;
  std::u16string file_type;
  std::u16string sell_type;
  int32_t price = 0;
  std::u16string author;
  std::u16string publisher;
  std::u16string expire_date;
  std::u16string sell_yn;
  std::u16string sell_able_yn;
  std::u16string password_input_yn;
  std::u16string password_view_yn;
  int32_t bookcash = 0;
  int32_t savemoney = 0;
  int32_t gift_card = 0;
  int32_t serialcount = 0;
  std::u16string id;
  std::u16string member_name;
  std::u16string service_type;  // "buy", "rental", "freeticket", "rental_10"
  std::u16string series_num;
  std::u16string before_series_num;
  std::u16string own_able_yn;
  std::u16string rental_able_yn;
  std::u16string long_term_rental_able_yn;
  int32_t own_price = 0;
  int32_t rental_price = 0;
  int32_t long_term_rental_price = 0;
  std::u16string rental_term;
  int32_t use_able_free_ticket_count = 0;
  std::u16string free_ticket_rental_term;
  std::u16string free_ticket_use_yn;
};

struct StoreCoupon {
  std::u16string member_coupon_num;
  std::u16string name;
  int32_t discount = 0;
};

}  // namespace Qorin
