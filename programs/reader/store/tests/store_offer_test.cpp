// The sale-record rules: service types both ways, the orderable test, the
// keys of a store book's file name and written won amounts.
#include "store/store_offer.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

// Checks three pure functions against tables of inputs and expected results, with the value or
// label streamed after a table check to name the failing row. Names and numbers do not mirror each
// other fully: rental, freeticket and rental_10 pair with 2, 3 and 4, while 0 and 9 read as buy
// and an unknown name gives 1. Names match by exact case, so "Rental" gives 1.
TEST(ServiceTypes, NamesAndNumbersMapBothWaysWithBuyForTheRest) {
  struct Case {
    int32_t number;
    std::u16string name;
  };
  for (const Case& c : {Case{0, u"buy"}, Case{1, u"buy"}, Case{2, u"rental"}, Case{3, u"freeticket"},
                        Case{4, u"rental_10"}, Case{9, u"buy"}}) {
    EXPECT_EQ(ServiceTypeName(c.number), c.name) << c.number;
  }
  EXPECT_EQ(ServiceTypeFromName(u"rental_10"), 4);
  EXPECT_EQ(ServiceTypeFromName(u"freeticket"), 3);
  EXPECT_EQ(ServiceTypeFromName(u"rental"), 2);
  EXPECT_EQ(ServiceTypeFromName(u"Rental"), 1);
  EXPECT_EQ(ServiceTypeFromName(u""), 1);
}

TEST(IsOrderable, NeedsAnOpenWayWithAPriceOrAFreeTicket) {
  struct Case {
    const char* what;
    void (*set)(StoreBookInfo&);
    bool orderable;
  };
  const Case cases[] = {
      {"nothing open", [](StoreBookInfo&) {}, false},
      {"for sale priced", [](StoreBookInfo& s) { s.sell_able_yn = u"Y", s.price = 100; }, true},
      {"for sale free", [](StoreBookInfo& s) { s.sell_able_yn = u"Y"; }, false},
      {"free ticket", [](StoreBookInfo& s) { s.free_ticket_use_yn = u"Y"; }, true},
      {"own priced", [](StoreBookInfo& s) { s.own_able_yn = u"Y", s.own_price = 1; }, true},
      {"own free", [](StoreBookInfo& s) { s.own_able_yn = u"Y"; }, false},
      {"rental priced", [](StoreBookInfo& s) { s.rental_able_yn = u"Y", s.rental_price = 1; }, true},
      {"ten years priced", [](StoreBookInfo& s) { s.long_term_rental_able_yn = u"Y", s.long_term_rental_price = 1; },
       true},
      {"already owned", [](StoreBookInfo& s) { s.sell_yn = u"Y", s.free_ticket_use_yn = u"Y"; }, false},
  };
  for (const Case& c : cases) {
    // A fresh record for each row keeps one row's flags out of the next. The owned mark starts as
    // N and the setter runs after it, so the "already owned" row can turn it to Y and show that
    // ownership outweighs a usable free ticket.
    StoreBookInfo sale;
    sale.sell_yn = u"N";
    c.set(sale);
    EXPECT_EQ(IsOrderable(sale), c.orderable) << c.what;
  }
}

TEST(FormatThousands, PutsCommasFromOneThousandOnly) {
  struct Case {
    int32_t value;
    std::u16string text;
  };
  // The rows sit on the edges: 999 has no comma and 1000 has the first, and 2147483647 is the
  // largest int32_t. Negative values get no commas, so -5000 stays "-5000".
  for (const Case& c : {Case{0, u"0"}, Case{999, u"999"}, Case{1000, u"1,000"}, Case{1234567, u"1,234,567"},
                        Case{100000, u"100,000"}, Case{-5000, u"-5000"}, Case{2147483647, u"2,147,483,647"}}) {
    EXPECT_EQ(FormatThousands(c.value), c.text) << c.value;
  }
}

}  // namespace
}  // namespace Qorin
