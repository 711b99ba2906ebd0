// Reading responses: status and type classification, lengths, charsets and
// decoding, the capacity rules of QuvoWebbit_getResponse, redirects, network
// failures and the stall time-out.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/text.h"
#include "test_support.h"
#include "testing/closed_port.h"
#include "testing/loopback_server.h"
#include "testing/state_wait.h"

namespace lumeno::webbit::tests {
namespace {

using testing::ClosedPort;
using testing::LoopbackServer;

// Holds server handlers back until the test ends (or ten seconds pass).
class Gate {
 public:
  // Opening on destruction means a test that leaves its scope early still releases whatever
  // handler is waiting.
  ~Gate() { open(); }
  void open() {
    // The flag changes under the mutex, so a handler that has just found it false cannot miss the
    // notification before it starts to sleep.
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // Returns at once if the gate is already open. The result is dropped: after the limit the
    // handler simply carries on, so a failing test cannot block the server for good.
    changed_.wait_for(lock, lumeno::testing::kStateWaitLimit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// One canned route. The body is a std::string rather than a C string because one case carries a
// zero byte inside its text.
struct ReplyCase {
  const char* path;
  int status;
  const char* contentTypeName;  // null: no Content-Type header
  const char* contentType;
  std::string body;
  bool chunked;
};

// Nine UTF-16 units but 13 bytes: seven ASCII characters plus two Hangul syllables of three bytes
// each. The CP949 body below has the same nine units in 11 bytes, as a syllable takes two there.
// The expected sizes and lengths rest on these counts.
const std::string kXmlUtf8 = "<a>한글</a>";
const std::string kHtmlCp949 = utf16ToCp949(u"<p>한글</p>");

// Must stay below the two strings it copies, since objects in one source file are initialised from
// top to bottom.
const ReplyCase kReplies[] = {
    {"/xml-utf8", 200, "Content-Type", "text/xml; Charset=UTF-8", kXmlUtf8, false},
    {"/html-euckr", 200, "Content-Type", "text/html; charset=EUC-KR", kHtmlCp949, false},
    {"/plain", 200, "Content-Type", "text/plain", kXmlUtf8, false},
    {"/plain-cp949", 200, "Content-Type", "text/plain", kHtmlCp949, false},
    {"/unicode", 200, "Content-Type", "text/xml; charset=\"UNICODE\"", kHtmlCp949, false},
    {"/lower-name", 200, "content-type", "text/xml", "<ok/>", false},
    {"/xhtml", 200, "Content-Type", "application/xhtml+xml", "<html/>", false},
    {"/binary", 200, "Content-Type", "application/octet-stream", std::string(1000, '\x7F'), false},
    {"/zero-byte", 200, "Content-Type", "text/plain", std::string("ab\0cd", 5), false},
    {"/empty", 200, "Content-Type", "text/plain", "", false},
    {"/chunked-text", 200, "Content-Type", "text/xml; charset=utf-8", kXmlUtf8, true},
    {"/chunked-binary", 200, "Content-Type", "image/png", "PNGDATA", true},
    {"/not-found", 404, "Content-Type", "text/html", "<h1>404</h1>", false},
    {"/no-type", 200, nullptr, nullptr, "", false},
};

// gtest builds a new fixture for each test, so each one has its own server and a request count
// that starts from zero.
class ResponseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const ReplyCase& reply : kReplies) {
      // The capture refers to the element of kReplies, not to the loop variable, so it is still
      // valid when a request arrives after SetUp has returned.
      server_.routes().Get(reply.path, [&reply](const httplib::Request&, httplib::Response& response) {
        response.status = reply.status;
        if (reply.chunked) {
          // A chunked reply carries no Content-Length, which is why the chunked cases expect a
          // content length of -1. The body goes out in one write, and done() ends it.
          response.set_chunked_content_provider(reply.contentType, [&reply](size_t, httplib::DataSink& sink) {
            sink.write(reply.body.data(), reply.body.size());
            sink.done();
            return true;
          });
          return;
        }
        // Header and body are set by hand instead of through set_content, so that the header name
        // keeps its lower case in one route and is absent in another.
        if (reply.contentTypeName) response.set_header(reply.contentTypeName, reply.contentType);
        response.body = reply.body;
      });
    }
    // Starts a chain of two redirects, /moved to /hop?n=1 to /xml-utf8, so a client that follows
    // it ends with the reply of the plain route.
    server_.routes().Get(
        "/moved", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/hop?n=1", 302); });
    server_.routes().Get(
        "/hop", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/xml-utf8", 301); });
    // Answers 429 with the Retry-After value the query's "after" gives (none without one).
    server_.routes().Get("/busy", [](const httplib::Request& request, httplib::Response& response) {
      response.status = 429;
      // Tests for presence, not for content: "?after=" sends an empty header, while a bare /busy
      // sends none. httplib has already decoded the value, so "%2012%20" goes out as 12 with a
      // space on either side.
      if (request.has_param("after")) response.set_header("Retry-After", request.get_param_value("after"));
      response.set_content("<h1>429</h1>", "text/html");
    });
    server_.routes().Get(
        "/loop", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop", 302); });
    server_.start();
  }

  LoopbackServer server_;
};

// What a client should report for one path. For text, size counts UTF-16 units after decoding,
// whereas contentLength counts the bytes the server announced; -1 stands for unknown.
struct ExpectedReply {
  const char* path;
  std::u16string charset;
  bool connected;
  QuvoWebbitResponseType type;
  int32_t size;
  int32_t contentLength;
  std::u16string text;  // for text replies
};

TEST_F(ResponseTest, ClassifiesAndDecodesReplies) {
  // Cases worth tracing: /zero-byte announces 5 bytes but its text ends at the zero, giving size
  // 2. /unicode holds CP949 bytes and still decodes to nine units, although its label and the
  // creation charset both say otherwise. /no-type is refused despite its status of 200.
  const ExpectedReply cases[] = {
      {"/xml-utf8", u"utf-8", true, QuvoWebbitResponseText, 9, 13, u"<a>한글</a>"},
      {"/html-euckr", u"utf-8", true, QuvoWebbitResponseText, 9, 11, u"<p>한글</p>"},  // charset from the header
      {"/plain", u"utf-8", true, QuvoWebbitResponseText, 9, 13, u"<a>한글</a>"},       // from the creation charset
      {"/plain-cp949", u"EUC-KR", true, QuvoWebbitResponseText, 9, 11, u"<p>한글</p>"},
      {"/unicode", u"utf-8", true, QuvoWebbitResponseText, 9, 11, u"<p>한글</p>"},
      {"/lower-name", u"utf-8", true, QuvoWebbitResponseText, 5, 5, u"<ok/>"},
      {"/xhtml", u"utf-8", true, QuvoWebbitResponseText, 7, 7, u"<html/>"},
      {"/binary", u"utf-8", true, QuvoWebbitResponseBinary, 1000, 1000, u""},
      {"/zero-byte", u"utf-8", true, QuvoWebbitResponseText, 2, 5, u"ab"},
      {"/empty", u"utf-8", true, QuvoWebbitResponseText, 0, 0, u""},
      {"/chunked-text", u"utf-8", true, QuvoWebbitResponseText, 9, -1, u"<a>한글</a>"},
      {"/chunked-binary", u"utf-8", true, QuvoWebbitResponseBinary, -1, -1, u""},
      {"/not-found", u"utf-8", false, QuvoWebbitResponseNone, 0, 0, u""},
      {"/no-type", u"utf-8", false, QuvoWebbitResponseNone, 0, 0, u""},
      {"/moved", u"utf-8", true, QuvoWebbitResponseText, 9, 13, u"<a>한글</a>"},
  };
  for (const ExpectedReply& c : cases) {
    SCOPED_TRACE(c.path);
    Client client(server_.url16(c.path), c.charset);
    EXPECT_EQ(QuvoWebbit_connect(client), int(c.connected));
    // Holds for the refused replies too: a 404 or a missing type makes connect return false but
    // leaves the error code at 0, which keeps it apart from a network failure.
    EXPECT_EQ(QuvoWebbit_getErrorCode(client), 0u);
    EXPECT_EQ(QuvoWebbit_getResponseType(client), c.type);
    EXPECT_EQ(QuvoWebbit_getResponseSize(client), c.size);
    EXPECT_EQ(QuvoWebbit_getContentLength(client), c.contentLength);
    if (c.connected && c.type == QuvoWebbitResponseText) {
      EXPECT_EQ(responseText(client), c.text);
    }
  }
}

// Only a plain whole number counts, with spaces around it allowed. 99999999999 exceeds the int32_t
// range and is held at INT32_MAX. A missing, empty, negative, fractional or date value gives -1,
// which stays distinct from a real 0.
TEST_F(ResponseTest, RetryAfterIsTheSecondsItNames) {
  const struct {
    const char* path;
    int32_t seconds;
  } cases[] = {
      {"/busy?after=7", 7},
      {"/busy?after=0", 0},
      {"/busy?after=%2012%20", 12},
      {"/busy?after=99999999999", INT32_MAX},
      {"/busy", -1},
      {"/busy?after=", -1},
      {"/busy?after=-3", -1},
      {"/busy?after=1.5", -1},
      {"/busy?after=Wed,%2021%20Oct%202015%2007:28:00%20GMT", -1},
      {"/xml-utf8", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Client client(server_.url16(c.path), u"utf-8");
    // The result is left unchecked because the header is looked up whatever the status: 429 for
    // the /busy cases, 200 for the last one.
    QuvoWebbit_connect(client);
    EXPECT_EQ(QuvoWebbit_getRetryAfter(client), c.seconds);
  }
  EXPECT_EQ(QuvoWebbit_getRetryAfter(nullptr), -1);
}

TEST_F(ResponseTest, GetResponseNeedsCapacityForTheWholeText) {
  Client client(server_.url16("/xml-utf8"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  // Three units longer than the text, and filled with a marker, so that a write past the ninth
  // unit would show.
  std::u16string buffer(12, u'#');
  // One unit short of the nine needed. The call must fail as a whole, without copying the part
  // that would fit.
  EXPECT_FALSE(QuvoWebbit_getResponse(client, buffer.data(), 8));
  EXPECT_EQ(buffer, std::u16string(12, u'#'));
  ASSERT_TRUE(QuvoWebbit_getResponse(client, buffer.data(), 9));
  EXPECT_EQ(buffer, u"<a>한글</a>###");                            // no terminator written
  ASSERT_TRUE(QuvoWebbit_getResponse(client, buffer.data(), 12));  // handed out again
  EXPECT_EQ(buffer.substr(0, 9), u"<a>한글</a>");

  Client binary(server_.url16("/binary"));
  ASSERT_TRUE(QuvoWebbit_connect(binary));
  EXPECT_FALSE(QuvoWebbit_getResponse(binary, buffer.data(), 12));

  Client empty(server_.url16("/empty"));
  ASSERT_TRUE(QuvoWebbit_connect(empty));
  // An empty text needs no room, so capacity 0 succeeds here; false is kept for a real refusal.
  EXPECT_TRUE(QuvoWebbit_getResponse(empty, buffer.data(), 0));
}

TEST_F(ResponseTest, RedirectLoopFailsAfterTenHops) {
  Client client(server_.url16("/loop"));
  EXPECT_FALSE(QuvoWebbit_connect(client));
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_REDIRECT_FAILED));
  // The first request plus ten followed redirects make 11; the redirect in the eleventh answer is
  // no longer followed.
  EXPECT_EQ(server_.requestCount(), 11u);
}

// Cookies live as long as the handle, as in a WinHTTP session: a cookie set
// by a redirect reaches its target and a further request, never another handle.
TEST(CookieTest, HandleKeepsItsCookies) {
  LoopbackServer server;
  // The cookie comes with the redirect itself, so the client has to store it before it asks for
  // /home, or the answer there is 403 and connect fails.
  server.routes().Get("/login", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "sid=42; Path=/");
    response.set_redirect("/home", 302);
  });
  server.routes().Get("/home", [](const httplib::Request& request, httplib::Response& response) {
    const bool known = request.get_header_value("Cookie").find("sid=42") != std::string::npos;
    response.status = known ? 200 : 403;
    response.set_content(known ? "in" : "out", "text/plain");
  });
  server.start();
  Client client(server.url16("/login"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  EXPECT_EQ(responseText(client), u"in");
  EXPECT_TRUE(QuvoWebbit_request(client, u"/home", 0));

  // Same server, new handle: the 403 behind this failure shows that the first handle's cookie was
  // not shared.
  Client stranger(server.url16("/home"));
  EXPECT_FALSE(QuvoWebbit_connect(stranger));
}

// The .invalid domain is reserved and never resolves, so the second case fails at name lookup,
// while the first gets as far as a refused connection.
TEST(NetworkFailureTest, ReportsWinHttpNumbers) {
  const ClosedPort closed;
  struct Case {
    std::string url;
    uint32_t error;
  } cases[] = {
      {"http://" + closed.hostAndPort() + "/", QUVOWEBBIT_ERROR_CANNOT_CONNECT},
      {"http://no-such-host.invalid/", QUVOWEBBIT_ERROR_NAME_NOT_RESOLVED},
  };
  for (const Case& c : cases) {
    Client client(utf8ToUtf16(c.url));
    EXPECT_FALSE(QuvoWebbit_connect(client)) << c.url;
    EXPECT_EQ(QuvoWebbit_getErrorCode(client), c.error) << c.url;
  }
}

TEST(StallTest, SilentServerHitsTheStallTimeOut) {
  // Set before the clients are created, and well below the time Gate waits, so the client's limit
  // runs out first and not the handler's.
  ScopedEnvironment stall("LUMENO_HTTP_STALL_MS", "1000");
  LoopbackServer server;
  Gate gate;
  server.routes().Get("/silent", [&gate](const httplib::Request&, httplib::Response& response) {
    gate.wait();
    response.set_content("late", "text/plain");
  });
  server.routes().Get("/half", [&gate](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(100, "text/plain", [&gate](size_t offset, size_t, httplib::DataSink& sink) {
      // The first ten of the 100 announced bytes go out at once, and the next call blocks. As the
      // body is text, connect itself reads it and so reports the time-out, unlike the binary
      // /stalled route in save_test.cpp, where only the save fails.
      if (offset > 0) gate.wait();
      sink.write("0123456789", 10);
      return true;
    });
  });
  server.start();
  for (const char* path : {"/silent", "/half"}) {
    Client client(server.url16(path));
    EXPECT_FALSE(QuvoWebbit_connect(client)) << path;
    EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_TIMEOUT)) << path;
  }
  // Lets both handlers finish now instead of sitting out the rest of their wait.
  gate.open();
}

}  // namespace
}  // namespace lumeno::webbit::tests
