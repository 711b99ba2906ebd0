// The limits that keep a hostile or broken server from holding a caller or
// its memory: the deadline for the head and a text body, the text-body cap,
// and oversized header lines.  Replies come from a raw server, so bytes can
// be dripped and bodies can be endless.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/text.h"
#include "test_support.h"
#include "testing/raw_reply_server.h"
#include "testing/scratch.h"
#include "webbit/http_transfer.h"

namespace lumeno::webbit::tests {
namespace {

using namespace std::chrono_literals;
using testing::RawReplyServer;
using Clock = std::chrono::steady_clock;

// How long a dripping writer keeps going at most: far past the deadlines
// the tests set, so only the client's limits can end a request early.
constexpr auto kDripFor = 30s;

// Sends `head`, then each unit of `drip` one at a time with `interval`
// between them, repeating `drip` until the client goes or kDripFor passed.
RawReplyServer::Writer dripping(std::string head, std::string drip, std::chrono::milliseconds interval) {
  return [head, drip, interval](RawReplyServer::Connection& connection) {
    if (!connection.send(head)) return;
    const auto end = Clock::now() + kDripFor;
    while (Clock::now() < end) {
      for (char c : drip) {
        if (!connection.pause(interval) || !connection.send(std::string_view(&c, 1))) return;
      }
    }
  };
}

// Far more than the caps the tests set: a body this long is "endless" to a
// client that keeps to its cap, and still ends for one that does not.
constexpr size_t kEndlessBytes = size_t(32) << 20;

// Sends `head`, then `piece` over and over until the client goes.
RawReplyServer::Writer endless(std::string head, std::string piece) {
  return [head, piece](RawReplyServer::Connection& connection) {
    if (!connection.send(head)) return;
    for (size_t sent = 0; sent < kEndlessBytes && connection.send(piece); sent += piece.size()) {
    }
  };
}

// Sends `reply` once.
RawReplyServer::Writer once(std::string reply) {
  return [reply](RawReplyServer::Connection& connection) { connection.send(reply); };
}

const std::string kTextHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n";

TEST(DeadlineTest, DrippingServerEndsInATimeOutAtTheDeadline) {
  ScopedEnvironment stall("LUMENO_HTTP_STALL_MS", "2000");
  ScopedEnvironment deadline("LUMENO_HTTP_DEADLINE_MS", "1000");
  struct Case {
    const char* name;
    RawReplyServer::Writer writer;
  } cases[] = {
      {"text body, a byte at a time", dripping(kTextHead, "x", 50ms)},
      {"short header lines", dripping("HTTP/1.1 200 OK\r\n", "X-Drip: 1\r\n", 10ms)},
      {"status line, a byte at a time", dripping("", "HTTP/1.1 ", 50ms)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawReplyServer server(c.writer);
    Client client(server.url16("/drip"));
    const auto start = Clock::now();
    EXPECT_FALSE(QuvoWebbit_connect(client));
    EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_TIMEOUT));
    // Generous: the point is that the drip, which goes on far longer, did
    // not keep the request alive.
    EXPECT_LT(Clock::now() - start, kDripFor / 3);
  }
}

TEST(DeadlineTest, SavedBinaryBodyHasOnlyTheStallTimeOut) {
  ScopedEnvironment stall("LUMENO_HTTP_STALL_MS", "2000");
  ScopedEnvironment deadline("LUMENO_HTTP_DEADLINE_MS", "300");
  const std::string body(40, 'b');
  RawReplyServer server([&body](RawReplyServer::Connection& connection) {
    if (!connection.send("HTTP/1.1 200 OK\r\nContent-Type: application/epub+zip\r\nContent-Length: 40\r\n\r\n")) return;
    for (char c : body) {
      if (!connection.pause(20ms) || !connection.send(std::string_view(&c, 1))) return;
    }
  });
  testing::ScratchFolder folder;
  const std::filesystem::path target = folder.path() / "book.epub";
  Client client(server.url16("/book"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  ASSERT_EQ(QuvoWebbit_getResponseType(client), QuvoWebbitResponseBinary);
  EXPECT_TRUE(QuvoWebbit_saveResponseFile(client, target.u16string().c_str()));
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), 0u);
  EXPECT_EQ(std::filesystem::file_size(target), body.size());
}

TEST(TextLimitTest, TextBodyOverTheCapFailsWithoutReadingOn) {
  constexpr size_t kCap = 64 * 1024;
  ScopedEnvironment limit("LUMENO_HTTP_TEXT_LIMIT", std::to_string(kCap));
  const std::string chunk = "1000\r\n" + std::string(0x1000, 'c') + "\r\n";
  struct Case {
    const char* name;
    RawReplyServer::Writer writer;
    uint32_t error;
    size_t textLength;  // when connected
  } cases[] = {
      {"endless chunked text", endless("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n", chunk),
       QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE, 0},
      {"declared length over the cap",
       endless("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 1073741824\r\n\r\n", std::string(4096, 'c')),
       QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE, 0},
      {"undeclared length over the cap",
       endless("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n", std::string(4096, 'c')),
       QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE, 0},
      {"exactly the cap",
       once("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(kCap) + "\r\n\r\n" +
            std::string(kCap, 't')),
       0, kCap},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawReplyServer server(c.writer);
    Client client(server.url16("/text"));
    const bool connected = QuvoWebbit_connect(client);
    EXPECT_EQ(connected, c.error == 0);
    EXPECT_EQ(QuvoWebbit_getErrorCode(client), c.error);
    if (connected) {
      EXPECT_EQ(size_t(QuvoWebbit_getResponseSize(client)), c.textLength);
    }
  }
}

TEST(TextLimitTest, BodyBufferNeverGrowsPastTheCap) {
  constexpr size_t kCap = 100 * 1000;  // not a power of two, so doubling would overshoot it
  ScopedEnvironment limit("LUMENO_HTTP_TEXT_LIMIT", std::to_string(kCap));
  const std::string chunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunk = "3e8\r\n" + std::string(1000, 'c') + "\r\n";
  struct Case {
    const char* name;
    size_t chunks;  // of 1000 bytes; 0: "endless"
    bool completes;
  } cases[] = {{"just under the cap", 99, true}, {"exactly the cap", 100, true}, {"endless", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawReplyServer server([&](RawReplyServer::Connection& connection) {
      if (!connection.send(chunkedHead)) return;
      const size_t chunks = c.chunks == 0 ? kEndlessBytes / 1000 : c.chunks;
      for (size_t i = 0; i < chunks; ++i) {
        if (!connection.send(chunk)) return;
      }
      connection.send("0\r\n\r\n");
    });
    HttpTransfer transfer;
    HttpTransfer::Request request;
    request.url = utf16ToUtf8(server.url16("/text"));
    ASSERT_TRUE(transfer.begin(request));
    std::string body;
    EXPECT_EQ(transfer.readBody(body), c.completes);
    EXPECT_EQ(transfer.errorCode(), c.completes ? 0u : uint32_t(QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE));
    if (c.completes) {
      EXPECT_EQ(body.size(), c.chunks * 1000);
    }
    EXPECT_LE(body.size(), kCap);
    EXPECT_LE(body.capacity(), kCap);
  }
}

TEST(HeaderLimitTest, OversizedHeadIsAServerError) {
  const std::string big(1 << 20, 'h');
  struct Case {
    const char* name;
    std::string reply;
  } cases[] = {
      {"one header line of 1 MiB", "HTTP/1.1 200 OK\r\nX-Big: " + big + "\r\nContent-Type: text/plain\r\n\r\n"},
      {"a status line of 1 MiB", "HTTP/1.1 200 " + big + "\r\nContent-Type: text/plain\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawReplyServer server(once(c.reply));
    Client client(server.url16("/head"));
    EXPECT_FALSE(QuvoWebbit_connect(client));
    EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_INVALID_SERVER_RESPONSE));
  }
}

}  // namespace
}  // namespace lumeno::webbit::tests
