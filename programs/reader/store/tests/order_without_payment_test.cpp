// The order of attempts for a volume without payment, over scripted steps:
// which steps run, what the answer is and when the user hears of failure.
#include "store/order_without_payment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Qorin {
namespace {

// Records the name of each step before deciding its result, so a step that fails still appears in
// `calls`, and the list shows the exact order of attempts.
class ScriptedSteps : public PurchaseSteps {
 public:
  // Steps named here fail; every other step succeeds.
  explicit ScriptedSteps(std::vector<std::string> failing) : failing_(std::move(failing)) {}
  bool SendFreeTicketOrder() override { return step("freeticket"); }
  bool SendCartOrder(std::u16string_view) override { return step("cart"); }
  bool SendPaidOrder(int32_t price, std::u16string_view coupon, std::u16string_view, std::u16string_view password,
                     std::u16string_view payMethod, std::u16string_view) override {
    // A paid order sent on this path must cost nothing and carry no coupon, password or payment
    // method; the values are checked here because `calls` keeps only the step's name.
    EXPECT_EQ(price, 0);
    EXPECT_TRUE(coupon.empty() && password.empty() && payMethod.empty());
    return step("pay");
  }
  bool DownloadPurchasedBook() override { return step("download"); }
  bool RegisterPurchasedBook(std::u16string_view) override { return step("register"); }
  void ShowMessage(std::u16string_view text) override {
    // The one text allowed here is the download failure. A message that should not appear at all
    // is caught by the comparison of `calls`.
    EXPECT_EQ(text, kBookFileDownloadFailed);
    calls.push_back("message");
  }
  std::vector<std::string> calls;

 private:
  bool step(const std::string& name) {
    calls.push_back(name);
    // A failing name fails every time it is run, so "download" fails both the owned attempt and
    // the one after a free order.
    return std::find(failing_.begin(), failing_.end(), name) == failing_.end();
  }
  std::vector<std::string> failing_;
};

TEST(OrderWithoutPayment, TriesOwnedThenFreeTicketThenFreeAndReportsOnceWhenAllFail) {
  struct Case {
    const char* what;
    std::u16string sellYn;
    int32_t price;
    int32_t bookServiceType;
    std::vector<std::string> failing;
    std::vector<std::string> calls;
    bool answer;
  };
  // In the third row, "Y" leads to a download, which fails; book service 1 skips the free ticket;
  // price 0 then gives cart, pay and a second failed download, and one message ends it with false.
  // At price 500, as in the second row, the message follows the first failure directly. A failed
  // "register" ends the list with no message.
  const Case cases[] = {
      {"owned", u"Y", 500, 1, {}, {"download", "register"}, true},
      {"owned, download fails, priced", u"Y", 500, 1, {"download"}, {"download", "message"}, false},
      {"owned, download fails, free", u"Y", 0, 1, {"download"}, {"download", "cart", "pay", "download", "message"}, false},
      {"free-ticket book", u"N", 500, 3, {}, {"freeticket", "download", "register"}, true},
      {"free-ticket order refused, volume free", u"N", 0, 3, {"freeticket"},
       {"freeticket", "cart", "pay", "download", "register"}, true},
      {"free volume", u"N", 0, 2, {}, {"cart", "pay", "download", "register"}, true},
      {"free volume, cart refused", u"N", 0, 1, {"cart"}, {"cart", "message"}, false},
      // A registration that failed told its own cause; nothing is ordered
      // after a volume arrived whole.
      {"free volume, registration failed", u"N", 0, 1, {"register"}, {"cart", "pay", "download", "register"}, false},
      {"owned free-ticket free volume, registration failed", u"Y", 0, 3, {"register"}, {"download", "register"}, false},
      {"nothing applies", u"N", 500, 1, {}, {"message"}, false},
  };
  for (const Case& c : cases) {
    StoreBookInfo sale;
    sale.sell_yn = c.sellYn;
    sale.price = c.price;
    sale.service_type = u"buy";
    // Fresh steps for each case, so the calls of one case do not run into the next.
    ScriptedSteps steps(c.failing);
    // The order runs here and fills `steps.calls`, so the list can be compared only afterwards. A
    // mismatch is reported under the case's label and the remaining cases still run.
    EXPECT_EQ(OrderWithoutPayment(steps, sale, c.bookServiceType, u"buy"), c.answer) << c.what;
    EXPECT_EQ(steps.calls, c.calls) << c.what;
  }
}

}  // namespace
}  // namespace Qorin
