// The order requests as the store receives them: values holding "&", "=",
// "%" and Hangul arrive whole, the password travels in a POST body (and the
// store accepts it), and a real order-next reply is read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/registry.h"
#include "platform/text.h"
#include "record_fields.h"
#include "store/store_order_protocol.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace Qorin {
namespace {

// Sends order requests through the real client to a local store simulator over TLS, then checks
// both the reply and the request lines the simulator recorded. The constructor starts the
// simulator first, since its certificate file and host are needed to point the client at it before
// a test sends anything. The tests build a request, send it with SendStoreRequest, and parse the
// returned text or search the recorded lines. A fresh fixture for each test keeps the line counts
// exact.
class StoreOrderWire : public ::testing::Test {
 protected:
  StoreOrderWire() : simulator_(withTls()) {
    setenv("LUMENO_CA_FILE", simulator_.certificateFile().c_str(), 1);
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                               lumeno::RegistryValue::string(lumeno::utf8ToUtf16(simulator_.host())));
  }
  static lumeno::testing::StoreSimulatorOptions withTls() {
    lumeno::testing::StoreSimulatorOptions options;
    options.tls = true;
    return options;
  }
  ShelvaneBookInfo serialRecord() const {
    ShelvaneBookInfo record{};
    record.service_type = 1;
    setField(record.user_num, u"1000001");
    setField(record.serial_num, u"se0001");
    setField(record.split_num, u"001");
    setField(record.file_type, u"0");
    return record;
  }

  lumeno::testing::TemporaryHome home_;
  lumeno::testing::StoreSimulatorProcess simulator_;
};

TEST_F(StoreOrderWire, ValuesWithSeparatorsAndHangulArriveWhole) {
  ShelvaneBookInfo record = serialRecord();
  StoreBookInfo sale;
  sale.book_num = u"권&a=b%25c 하나";
  sale.split_num = u"0=1&2";
  // Without a serial number the record is a volume, so the coupon list sends book_num from the
  // sale, where the awkward characters are.
  setField(record.serial_num, u"");
  ASSERT_TRUE(SendStoreRequest(CouponListRequest(record, sale, u"대여&buy")).text.has_value());
  const auto lines = simulator_.requestsOf("order.coupon_list");
  // Guards the indexing below and shows that the request was sent once.
  ASSERT_EQ(lines.size(), 1u);
  // The "%25" must arrive as typed. Escaping left out, or decoding done twice, would turn it into
  // a bare "%".
  EXPECT_NE(lines[0].find("\"book_num\":\"권&a=b%25c 하나\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"split_num\":\"0=1&2\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"service_type\":\"대여&buy\""), std::string::npos) << lines[0];
}

TEST_F(StoreOrderWire, PasswordIsPostedAndChecked) {
  const ShelvaneBookInfo record = serialRecord();
  const auto good = SendStoreRequest(ValidatePasswordRequest(record, u"reader-pass", u"N")).text;
  ASSERT_TRUE(good.has_value());
  EXPECT_TRUE(ParseValidatePasswordReply(*good));
  // This begins with the accepted password. If "&" were not escaped, the body would split into the
  // right password and a stray x=1, and the store would say yes; the refusal shows that the value
  // arrived whole.
  const auto bad = SendStoreRequest(ValidatePasswordRequest(record, u"reader-pass&x=1", u"N")).text;
  ASSERT_TRUE(bad.has_value());
  EXPECT_FALSE(ParseValidatePasswordReply(*bad));
  const auto lines = simulator_.requestsOf("order.validate_password");
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    EXPECT_NE(line.find("\"method\":\"POST\""), std::string::npos) << line;
    // The recorded line must not contain the password, for the good and the bad attempt alike.
    EXPECT_EQ(line.find("reader-pass"), std::string::npos) << line;
  }
}

TEST_F(StoreOrderWire, ReadsTheNextEpisodeOffer) {
  const auto reply = SendStoreRequest(OrderNextRequest(serialRecord(), 1)).text;
  ASSERT_TRUE(reply.has_value());
  const auto sale = ParseOrderNextReply(*reply, true);
  ASSERT_TRUE(sale.has_value());
  EXPECT_EQ(sale->serial_num, u"se0001");
  // The record stands at episode 001 and flag 1 asks for the next, so the offer is 002 of the same
  // serial.
  EXPECT_EQ(sale->split_num, u"002");
  EXPECT_EQ(sale->name, u"2화");
  EXPECT_EQ(sale->serialcount, 4);
}

}  // namespace
}  // namespace Qorin
