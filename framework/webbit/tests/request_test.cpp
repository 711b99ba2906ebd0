// What goes on the wire: request line, headers and body for GET and POST
// with URL and setParam parameters, and the handle's life from creation to
// close.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "test_support.h"
#include "testing/loopback_server.h"

namespace lumeno::webbit::tests {
namespace {

using testing::LoopbackServer;
using testing::RecordedRequest;

class RequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto answer = [](const httplib::Request&, httplib::Response& response) {
      response.set_content("ok", "text/plain");
    };
    server_.routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("no", "text/plain");
    });
    server_.routes().Get(".*", answer);
    server_.routes().Post(".*", answer);
    server_.start();
  }

  // Sends one request and answers what the server saw.
  RecordedRequest send(const std::string& pathAndQuery, int isPost, const std::u16string& charset,
                       const std::vector<std::pair<std::u16string, std::u16string>>& parameters) {
    Client client(server_.url16(pathAndQuery), charset, isPost);
    for (const auto& [key, value] : parameters) EXPECT_TRUE(QuvoWebbit_setParam(client, key.c_str(), value.c_str()));
    EXPECT_TRUE(QuvoWebbit_connect(client)) << pathAndQuery;
    auto requests = server_.requests();
    return requests.empty() ? RecordedRequest{} : requests.back();
  }

  LoopbackServer server_;
};

struct WireCase {
  const char* name;
  std::string pathAndQuery;
  int isPost;
  std::u16string charset;
  std::vector<std::pair<std::u16string, std::u16string>> parameters;
  std::string expectedTarget;
  std::string expectedBody;
};

TEST_F(RequestTest, SendsParametersInKeyOrderEncodedForTheCharset) {
  const WireCase cases[] = {
      {"no path", "", 0, u"utf-8", {}, "/", ""},
      {"key order by UTF-16 units",
       "/list.asp",
       0,
       u"utf-8",
       {{u"member_num", u"7"}, {u"book_num", u"B1"}, {u"OS_info", u"win"}},
       "/list.asp?OS_info=win&book_num=B1&member_num=7",
       ""},
      {"URL query merged with setParam, first value wins, bare flag dropped",
       "/q?b=2&a=1&&a=3&flag&c=",
       0,
       u"utf-8",
       {{u"a", u"9"}, {u"d", u"4"}},
       "/q?a=1&b=2&c=&d=4",
       ""},
      {"URL query keeps escapes, encodes plus and broken escapes",
       "/q?q=%41+x&p=1%4&r=%zz",
       0,
       u"utf-8",
       {},
       "/q?p=1%254&q=%41%2Bx&r=%25zz",
       ""},
      {"setParam values are encoded whole", "/q", 0, u"utf-8", {{u"pw", u"ab%41 +"}}, "/q?pw=ab%2541%20%2B", ""},
      {"Hangul in UTF-8", "/q", 0, u"UTF-8", {{u"word", u"한글"}}, "/q?word=%ED%95%9C%EA%B8%80", ""},
      {"Hangul in EUC-KR", "/q", 0, u"EUC-KR", {{u"word", u"한글"}}, "/q?word=%C7%D1%B1%DB", ""},
      {"raw Hangul and # pasted into a URL query", "/q?t=한 #1", 0, u"utf8", {}, "/q?t=%ED%95%9C%20%231", ""},
      {"unknown charset empties keys and values", "/q", 0, u"ISO-8859-1", {{u"a", u"1"}, {u"b", u"2"}}, "/q?=&=", ""},
      {"path characters escaped, escapes kept", "/a b/%7E/책.epub", 0, u"utf-8", {}, "/a%20b/%7E/%EC%B1%85.epub", ""},
      {"POST puts the parameters in the body",
       "/login.asp",
       1,
       u"UTF-8",
       {{u"id", u"kim"}, {u"pw", u"p w"}},
       "/login.asp",
       "id=kim&pw=p%20w"},
      {"POST moves the URL query into the body", "/f?z=1", 1, u"utf-8", {{u"k", u"v"}}, "/f", "k=v&z=1"},
      {"POST without parameters", "/f", 1, u"utf-8", {}, "/f", ""},
  };
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordedRequest request = send(c.pathAndQuery, c.isPost, c.charset, c.parameters);
    EXPECT_EQ(request.method, c.isPost ? "POST" : "GET");
    EXPECT_EQ(request.target, c.expectedTarget);
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.body, c.expectedBody);
    EXPECT_EQ(request.header("User-Agent"), "Drusk Webbit/0.3.1");
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(server_.port()));
    EXPECT_FALSE(request.hasHeader("Accept-Encoding"));
    EXPECT_FALSE(request.hasHeader("Expect"));
    if (c.isPost) {
      EXPECT_EQ(request.header("Content-Length"), std::to_string(c.expectedBody.size()));
      EXPECT_EQ(request.header("Content-Type"), c.expectedBody.empty() ? "" : "application/x-www-form-urlencoded");
    } else {
      EXPECT_FALSE(request.hasHeader("Content-Type"));
    }
  }
}

TEST_F(RequestTest, LargePostBodyGoesWithoutWaitingForContinue) {
  const std::u16string memo(3000, u'x');
  const RecordedRequest request = send("/memo", 1, u"utf-8", {{u"memo", memo}});
  EXPECT_EQ(request.body, "memo=" + std::string(3000, 'x'));
  EXPECT_FALSE(request.hasHeader("Expect"));
}

TEST_F(RequestTest, ConnectSendsOnceAndFreezesTheParameters) {
  Client client(server_.url16("/once"));
  EXPECT_FALSE(QuvoWebbit_isConnected(client));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  EXPECT_TRUE(QuvoWebbit_isConnected(client));
  EXPECT_FALSE(QuvoWebbit_setParam(client, u"late", u"1"));
  EXPECT_TRUE(QuvoWebbit_connect(client));
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(RequestTest, FailedConnectStillFreezesTheParameters) {
  Client client(server_.url16("/missing"));
  EXPECT_FALSE(QuvoWebbit_connect(client));
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), 0u);
  EXPECT_FALSE(QuvoWebbit_setParam(client, u"late", u"1"));
  EXPECT_TRUE(QuvoWebbit_connect(client));  // connected, nothing sent again
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(RequestTest, FurtherRequestReplacesResponseAndParameters) {
  Client client(server_.url16("/first?a=1"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  ASSERT_TRUE(QuvoWebbit_request(client, u"/second?b=한", 1));
  EXPECT_EQ(responseText(client), u"ok");
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, "/second");
  EXPECT_EQ(requests[1].body, "b=%ED%95%9C");

  // The reset happens even when the request is refused.
  EXPECT_FALSE(QuvoWebbit_request(client, u"", 0));
  EXPECT_EQ(QuvoWebbit_getResponseType(client), QuvoWebbitResponseNone);
  EXPECT_EQ(server_.requestCount(), 2u);
}

TEST_F(RequestTest, FurtherRequestStaysOnTheHostOfTheUrl) {
  LoopbackServer other;
  other.routes().Get(
      ".*", [](const httplib::Request&, httplib::Response& response) { response.set_content("other", "text/plain"); });
  other.start();
  const std::string otherAuthority = "127.0.0.1:" + std::to_string(other.port());
  const struct {
    std::string pathAndQuery;
    std::string expectedTarget;
  } cases[] = {
      {"@" + otherAuthority + "/steal", "/@" + otherAuthority + "/steal"},
      {":1/x", "/:1/x"},
      {"plain?a=1", "/plain?a=1"},
  };
  Client client(server_.url16("/first"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pathAndQuery);
    EXPECT_TRUE(QuvoWebbit_request(client, utf8ToUtf16(c.pathAndQuery).c_str(), 0));
    EXPECT_EQ(server_.requests().back().target, c.expectedTarget);
  }
  EXPECT_EQ(other.requestCount(), 0u);
}

TEST_F(RequestTest, ClosedHandleStaysClosed) {
  Client client(server_.url16("/x"));
  EXPECT_FALSE(QuvoWebbit_request(client, u"/early", 0));  // not connected yet
  ASSERT_TRUE(QuvoWebbit_connect(client));
  QuvoWebbit_close(client);
  EXPECT_FALSE(QuvoWebbit_isConnected(client));
  EXPECT_FALSE(QuvoWebbit_connect(client));
  EXPECT_FALSE(QuvoWebbit_request(client, u"/again", 0));
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(RequestTest, InvalidUrlsGiveHandlesThatNeverConnect) {
  const std::string port = std::to_string(server_.port());
  const std::string urls[] = {"",
                              "127.0.0.1:" + port + "/x",
                              "ftp://127.0.0.1:" + port + "/",
                              "http://",
                              "http://127.0.0.1:99999/",
                              "http://127.0.0.1:x/",
                              "http://[::1/"};
  for (const std::string& url : urls) {
    Client client(utf8ToUtf16(url));
    EXPECT_FALSE(QuvoWebbit_connect(client)) << url;
    EXPECT_EQ(QuvoWebbit_getErrorCode(client), 0u) << url;
    EXPECT_FALSE(QuvoWebbit_isConnected(client)) << url;
  }
  QuvoWebbitHandle* fromNull = QuvoWebbit_new(nullptr, nullptr, 0);
  ASSERT_NE(fromNull, nullptr);
  EXPECT_FALSE(QuvoWebbit_connect(fromNull));
  QuvoWebbit_free(&fromNull);
  EXPECT_EQ(fromNull, nullptr);
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(RequestTest, SchemeInCapitalsAndUserInformationAreAccepted) {
  Client client(utf8ToUtf16("HTTP://user:secret@127.0.0.1:" + std::to_string(server_.port()) + "/caps"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  const RecordedRequest request = server_.requests().back();
  EXPECT_EQ(request.target, "/caps");
  EXPECT_FALSE(request.hasHeader("Authorization"));
}

TEST(RequestWithoutServerTest, NullHandleGivesFailureValues) {
  QuvoWebbitHandle* none = nullptr;
  QuvoWebbit_free(nullptr);
  QuvoWebbit_free(&none);
  QuvoWebbit_close(nullptr);
  char16_t buffer[4] = {};
  EXPECT_EQ(QuvoWebbit_setParam(nullptr, u"a", u"b"), 0);
  EXPECT_EQ(QuvoWebbit_connect(nullptr), 0);
  EXPECT_EQ(QuvoWebbit_request(nullptr, u"/x", 0), 0);
  EXPECT_EQ(QuvoWebbit_isConnected(nullptr), 0);
  EXPECT_EQ(QuvoWebbit_getErrorCode(nullptr), 0u);
  EXPECT_EQ(QuvoWebbit_getResponseType(nullptr), QuvoWebbitResponseNone);
  EXPECT_EQ(QuvoWebbit_getResponseSize(nullptr), 0);
  EXPECT_EQ(QuvoWebbit_getContentLength(nullptr), 0);
  EXPECT_EQ(QuvoWebbit_getResponse(nullptr, buffer, 4), 0);
  EXPECT_EQ(QuvoWebbit_saveResponseFile(nullptr, u"/tmp/x"), 0);
  EXPECT_EQ(QuvoWebbit_saveResponseFileCallBack(nullptr, u"/tmp/x", nullptr), 0);
  EXPECT_EQ(QuvoWebbit_saveResponseFileCallBack2(nullptr, u"/tmp/x", nullptr, nullptr), 0);
}

}  // namespace
}  // namespace lumeno::webbit::tests
