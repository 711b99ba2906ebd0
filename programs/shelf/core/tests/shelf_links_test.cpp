// What the shelf does with a handed-over address, and the log-in tokens.
#include "shelfapp/shelf_links.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "testing/scratch.h"

namespace lumeno::shelfapp {
namespace {

// These tests cover reading a value out of an address, sorting a handed-over address into an
// action, and the tokens that tie a log-in answer to a log-in request. The address tests use a
// fixture with a fixed set of store hosts, while the token test drives one token store through
// issue, misuse, use and expiry. Parameter reading matters to both ends, as the token is itself
// carried as an address parameter.
TEST(GetUrlParam, FindsKeysOnlyAtTheirStart) {
  struct Case {
    const char16_t* url;
    const char16_t* key;
    const char16_t* expected;
  };
  // A key counts only at the start of the text or right after a separator, so the search must go
  // on past xmember_num to find the real key with 8. Values come back undecoded: %41 stays as
  // written. A missing key and an empty value both give an empty text.
  const Case cases[] = {
      {u"vantiroshelf://vantiroshelf/orderlist?member_num=123&adult_yn=true", u"member_num", u"123"},
      {u"vantiroshelf://vantiroshelf/orderlist?member_num=123&adult_yn=true", u"adult_yn", u"true"},
      {u"a?x=1&member_num=7", u"member_num", u"7"},
      {u"a?xmember_num=7", u"member_num", u""},
      {u"member_num=9&b=2", u"member_num", u"9"},
      {u"a?xmember_num=7&member_num=8", u"member_num", u"8"},
      {u"a?member_num=%41", u"member_num", u"%41"},
      {u"a?member_num=", u"member_num", u""},
      {u"", u"member_num", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(getUrlParam(c.url, c.key), c.expected);
}

class ShelfUrlTest : public ::testing::Test {
 protected:
  testing::TemporaryHome home_;
  // A host entry may carry a port, which is then part of what an address has to match.
  StoreHosts hosts_{{u"www.vantiro.co.kr"}, {u"xml.vantiro.co.kr", u"127.0.0.1:4443"}};
};

TEST_F(ShelfUrlTest, ClassifiesHandedOverAddresses) {
  struct Case {
    const char16_t* url;
    UrlAction action;
    const char16_t* listAddress;
  };
  // The home page is left alone under http and https alike, though its host is a store host. A
  // list address given with http comes back with https. The host is compared whole, so a store
  // name followed by a further domain is refused.
  const Case cases[] = {
      {u"", UrlAction::Nothing, u""},
      {u"http://www.vantiro.co.kr/mRoute.asp?site=vantiro&os=pc&login=N", UrlAction::Nothing, u""},
      {u"https://www.vantiro.co.kr/mRoute.asp?site=vantiro&os=pc&login=N", UrlAction::Nothing, u""},
      {u"http://www.vantiro.co.kr/list.asp?order_num=5", UrlAction::DownloadList,
       u"https://www.vantiro.co.kr/list.asp?order_num=5"},
      {u"https://127.0.0.1:4443/xml/shelvane_list.asp?member_num=1", UrlAction::DownloadList,
       u"https://127.0.0.1:4443/xml/shelvane_list.asp?member_num=1"},
      // Not a store host, or no web address at all: refused.
      {u"https://evil.example/list.asp", UrlAction::Refused, u""},
      {u"https://www.vantiro.co.kr.evil.example/list.asp", UrlAction::Refused, u""},
      {u"file:///etc/passwd", UrlAction::Refused, u""},
      {u"vantiroshelf://vantiroshelf?member_num=1", UrlAction::LogIn, u""},
      {u"vantiroshelf://vantiroshelf/orderlist?member_num=1", UrlAction::LogInOrderList, u""},
  };
  for (const Case& c : cases) {
    const ShelfUrl result = classifyShelfUrl(c.url, hosts_);
    EXPECT_EQ(result.action, c.action);
    EXPECT_EQ(result.listAddress, c.listAddress);
  }
}

TEST_F(ShelfUrlTest, HomePageFollowsTheWebHostSetting) {
  writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"WebHost",
                     RegistryValue::string(u"127.0.0.1:4443"));
  // This host is already among the list hosts of the fixture, so the result Nothing shows that the
  // page was recognised as the home page through the setting just written.
  EXPECT_EQ(classifyShelfUrl(u"http://127.0.0.1:4443/mRoute.asp?site=vantiro&os=pc&login=N", hosts_).action,
            UrlAction::Nothing);
  EXPECT_EQ(storeWebPage(u"/b2b.asp"), u"https://127.0.0.1:4443/b2b.asp");
}

TEST(LoginTokens, ATokenIsGoodOnceAndWhileLive) {
  LoginTokens tokens(std::chrono::seconds(60));
  const std::u16string address = tokens.issue(kOrderListCommandAddress);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // issued address begins with the command address.
  ASSERT_EQ(address.rfind(kOrderListCommandAddress, 0), 0u);
  const std::u16string token = getUrlParam(address, LoginTokens::kTokenKey);
  EXPECT_EQ(token.size(), 32u);
  // The store appends its keys to the return address.
  const std::u16string result = address + u"&member_num=123&adult_yn=True";
  // A missing token and a wrong one are both refused, and neither spends the issued token: the
  // redeem after them still succeeds.
  EXPECT_FALSE(tokens.redeem(u"vantiroshelf://vantiroshelf/orderlist?member_num=123"));
  EXPECT_FALSE(tokens.redeem(u"vantiroshelf://vantiroshelf/orderlist?login_token=00&member_num=123"));
  EXPECT_TRUE(tokens.redeem(result));
  EXPECT_FALSE(tokens.redeem(result)) << "a token is spent by its first use";

  const std::u16string late = tokens.issue(kCommandAddress) + u"&member_num=1";
  EXPECT_NE(late.find(u"vantiroshelf://vantiroshelf?login_token="), std::u16string::npos);
  // The time is passed in, so a token with 60 seconds to live can be tried at 61 without waiting.
  EXPECT_FALSE(tokens.redeem(late, LoginTokens::Clock::now() + std::chrono::seconds(61)));
}

}  // namespace
}  // namespace lumeno::shelfapp
