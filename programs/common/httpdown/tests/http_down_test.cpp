// The downloader against loopback servers: what Open accepts, text read as
// UTF-8 to its end, saves that land whole or not at all, "no length" kept
// apart from "length 0", progress and cancelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "httpdown/http_down.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/closed_port.h"
#include "testing/loopback_server.h"
#include "testing/raw_reply_server.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;
using testing::ClosedPort;
using testing::LoopbackServer;
using testing::RawReplyServer;
using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

// The title is one Korean letter, three bytes in UTF-8. Read as euc-kr, which the /reply.xml route
// names, those bytes would not give that letter, so comparing the text shows which charset was
// used.
const std::string kReply = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><row title=\"\xEC\xB1\x85\"/></root>";

// Bytes that show a lost, doubled or misplaced piece. i * 7 alone would repeat every 256 bytes;
// the i / 251 term shifts the pattern as it goes on, so byte 0 is 0 but byte 256 is (1792 + 1) &
// 0xFF = 1.
std::string bookBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Each test gets its own server, scratch folder and book bytes. The routes cover a reply with a
// length, one without, a redirect and the refused statuses.
class HttpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.routes().Get("/reply.xml", [](const httplib::Request&, httplib::Response& response) {
      // The charset named is not the one the text is read in.
      response.set_content(kReply, "text/xml; charset=euc-kr");
    });
    server_.routes().Get("/book.bin", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(book_, "application/octet-stream");
    });
    // A chunked reply carries no Content-Length, which is what HasNoLength must report. The 300000
    // bytes go out as seven pieces of 40000 and a last one of 20000, which std::min cuts to size.
    server_.routes().Get("/chunked", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        for (size_t at = 0; at < book_.size(); at += 40000) sink.write(book_.data() + at, std::min<size_t>(40000, book_.size() - at));
        sink.done();
        return true;
      });
    });
    // The target is built when the request arrives, after the server has started, so it names the
    // port in use.
    server_.routes().Get("/moved", [this](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(server_.url("/reply.xml"), 302);
    });
    server_.routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("<html>no</html>", "text/html");
    });
    server_.routes().Get("/failing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 500;
      response.set_content("<html>no</html>", "text/html");
    });
    server_.routes().Get("/empty", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
    // Started last, so that no request can arrive before its route is registered.
    server_.start();
  }

  std::u16string url(std::string_view path) const { return server_.url16(path); }

  // Declared before server_, and so destroyed after it: the handlers read book_ through this and
  // must not outlive it.
  const std::string book_ = bookBytes(300000);
  ScratchFolder folder_;
  LoopbackServer server_;
};

TEST_F(HttpDownTest, ReadsTextAsUtf8WhateverTheCharset) {
  CHttpDown down(url("/reply.xml"));
  ASSERT_TRUE(down.Open());
  EXPECT_FALSE(down.HasNoLength());
  EXPECT_EQ(down.GetContentLength(), int64_t(kReply.size()));
  EXPECT_EQ(down.GetContentType(), u"text/xml; charset=euc-kr");
  EXPECT_EQ(down.ReadText(), utf8ToUtf16(kReply));

  // The last request recorded is the one the Open above sent.
  const testing::RecordedRequest request = server_.requests().back();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.header("User-Agent"), "CHttpDown/1.0");
  EXPECT_EQ(request.header("Accept"), "*/*");
}

TEST_F(HttpDownTest, AddressesWithoutSchemeBlanksOrRedirectsStillArrive) {
  const std::string hostAndPort = "127.0.0.1:" + std::to_string(server_.port());
  const std::u16string addresses[] = {
      utf8ToUtf16("  " + hostAndPort + "/reply.xml\n"),  // trimmed, then http
      url("/moved"),                                     // the final reply counts
      utf8ToUtf16("HTTP://" + hostAndPort + "/reply.xml"),
  };
  for (const std::u16string& address : addresses) {
    SCOPED_TRACE(utf16ToUtf8(address));
    CHttpDown down(address);
    ASSERT_TRUE(down.Open());
    EXPECT_EQ(down.ReadText(), utf8ToUtf16(kReply));
  }
  // A blank or a Korean word in the query goes out escaped, never raw.
  CHttpDown down(url("/reply.xml?title=\xEC\xB1\x85 a\"b"));
  ASSERT_TRUE(down.Open());
  // The three bytes of the Korean letter, the blank and the quote each become a percent escape,
  // while "?" and "=" keep their meaning.
  EXPECT_EQ(server_.requests().back().target, "/reply.xml?title=%EC%B1%85%20a%22b");
}

TEST_F(HttpDownTest, RefusesEverythingButStatus200) {
  // The status tells a server that answered "no" from one never reached.
  const struct {
    const char* path;
    int32_t status;
  } refused[] = {{"/missing", 404}, {"/failing", 500}, {"/empty", 204}, {"/nowhere", 404}};
  // No route is registered for /nowhere, so its 404 comes from the server library itself. A
  // refused reply must also give no text and no file, even where it had a body.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    CHttpDown down(url(c.path));
    EXPECT_FALSE(down.Open());
    EXPECT_EQ(down.GetStatus(), c.status);
    EXPECT_EQ(down.ReadText(), u"");
    EXPECT_FALSE(down.SaveToFile(fromNativePath(folder_.path() / "x")));
  }
  CHttpDown found(url("/reply.xml"));
  ASSERT_TRUE(found.Open());
  EXPECT_EQ(found.GetStatus(), 200);
  // None of these gets as far as a request: the first two are empty once trimmed, ftp is no
  // accepted scheme, and "@" may not stand in a host. The status therefore stays 0.
  for (const char16_t* address : {u"", u"   ", u"ftp://127.0.0.1/x", u"http://a@b/"}) {
    CHttpDown down(address);
    EXPECT_FALSE(down.Open());
    EXPECT_EQ(down.GetStatus(), 0);
  }
  // Here the address is well formed but nobody answers, which must also leave the status at 0.
  const ClosedPort closed;
  CHttpDown down(utf8ToUtf16("http://" + closed.hostAndPort() + "/"));
  EXPECT_FALSE(down.Open());
  EXPECT_EQ(down.GetStatus(), 0);
}

// Records each progress call and can stop the save. It reaches SaveToFile as a plain function
// pointer and a user pointer, so report is static and casts user back to its Progress, which must
// live until the save returns.
struct Progress {
  std::vector<std::pair<int64_t, int64_t>> calls;
  int64_t stopAfter = -1;  // answer false once this many bytes were written
  static bool report(void* user, int64_t contentLength, int64_t written) {
    auto& self = *static_cast<Progress*>(user);
    self.calls.emplace_back(contentLength, written);
    // A negative stopAfter never stops. With stopAfter 1, the first call that reports a written
    // byte already answers false.
    return self.stopAfter < 0 || written < self.stopAfter;
  }
};

TEST_F(HttpDownTest, SavesWholeBodiesWithProgress) {
  struct Case {
    const char* path;
    bool noLength;
  };
  for (const Case& c : {Case{"/book.bin", false}, Case{"/chunked", true}}) {
    SCOPED_TRACE(c.path);
    const fs::path target = folder_.path() / "책 1.baud";
    // Both cases save to the same path, so the first one's file must go or it could pass for the
    // second one's result.
    fs::remove(target);
    CHttpDown down(url(c.path));
    ASSERT_TRUE(down.Open());
    EXPECT_EQ(down.HasNoLength(), c.noLength);
    // Without a length, GetContentLength and the progress calls both give 0, so only HasNoLength
    // tells this from an empty body.
    const int64_t expectedLength = c.noLength ? 0 : int64_t(book_.size());
    EXPECT_EQ(down.GetContentLength(), expectedLength);
    Progress progress;
    ASSERT_TRUE(down.SaveToFile(fromNativePath(target), &Progress::report, &progress));
    EXPECT_EQ(readFile(target), book_);
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
    ASSERT_FALSE(progress.calls.empty());
    int64_t previous = 0;
    // The written count must be a running total that grows with each call and ends at the full
    // 300000, not the size of each piece.
    for (const auto& [length, written] : progress.calls) {
      EXPECT_EQ(length, expectedLength);
      EXPECT_GT(written, previous);
      previous = written;
    }
    EXPECT_EQ(previous, int64_t(book_.size()));
  }
}

TEST_F(HttpDownTest, StoppedSaveLeavesNoFileAndKeepsTheEarlierOne) {
  const fs::path target = folder_.path() / "book.baud";
  writeFile(target, "earlier");
  CHttpDown down(url("/book.bin"));
  ASSERT_TRUE(down.Open());
  Progress progress;
  progress.stopAfter = 1;
  EXPECT_FALSE(down.SaveToFile(fromNativePath(target), &Progress::report, &progress));
  // One call only: after the answer false, no further piece is reported.
  EXPECT_EQ(progress.calls.size(), 1u);
  EXPECT_EQ(readFile(target), "earlier");
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

TEST_F(HttpDownTest, SaveNeedsAPathAndAnOpenReply) {
  CHttpDown notOpened(url("/book.bin"));
  EXPECT_FALSE(notOpened.SaveToFile(fromNativePath(folder_.path() / "a")));
  CHttpDown down(url("/book.bin"));
  ASSERT_TRUE(down.Open());
  EXPECT_FALSE(down.SaveToFile(u""));
  // Neither refused save may leave anything behind, not even a .part file.
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// Replies written byte for byte: lengths, cuts and bodies no HTTP library
// would send.
TEST(HttpDownRawReplyTest, TellsNoLengthFromLengthZeroAndRefusesShortBodies) {
  struct Case {
    const char* name;
    std::string reply;
    bool opens;
    bool noLength;
    int64_t length;
    std::u16string text;
    bool saves;  // the whole body becomes the file
  };
  // The zero byte case gives its size, 38 bytes of header and 5 of body, because a plain literal
  // would end at the zero. The malformed case splits its literal so that "b" is not read as part
  // of the hex escape. The chunked case lacks the closing chunk of size 0, so its end is a cut,
  // although "hello" arrived whole.
  const Case cases[] = {
      {"length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true, false, 0, u"", false},
      {"no length, ends at close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello", true, true, 0, u"hello", true},
      {"no type", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, false, 5, u"hello", true},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhello", true, false, 10, u"",
       false},
      {"chunked cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true, true, 0, u"",
       false},
      {"zero byte ends the text", std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab\0cd", 43), true, false, 5,
       u"ab", true},
      {"malformed UTF-8", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\na\xFF" "b", true, false, 3, u"a\uFFFDb", true},
      {"unreadable length", "HTTP/1.1 200 OK\r\nContent-Length: ten\r\n\r\nhello", false, false, 0, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What follows the blank line that ends the header. For the chunked case this includes the
    // chunk framing, which does no harm as that save must fail and the text is not compared.
    const std::string body = c.reply.substr(c.reply.find("\r\n\r\n") + 4);
    RawReplyServer server([&](RawReplyServer::Connection& connection) { connection.send(c.reply); });
    ScratchFolder folder;
    const fs::path target = folder.path() / "file";
    writeFile(target, "earlier");

    CHttpDown reading(server.url16("/x"));
    ASSERT_EQ(reading.Open(), c.opens);
    // A refused reply has nothing more to check; here that is the length "ten".
    if (!c.opens) continue;
    EXPECT_EQ(reading.HasNoLength(), c.noLength);
    EXPECT_EQ(reading.GetContentLength(), c.length);
    EXPECT_EQ(reading.GetContentType(), u"");
    // For the two cut replies the text is empty, not the "hello" that did arrive: a partial body
    // counts as none.
    EXPECT_EQ(reading.ReadText(), c.text);

    // A second downloader with a request of its own, so the save does not depend on what ReadText
    // has already consumed.
    CHttpDown saving(server.url16("/x"));
    ASSERT_TRUE(saving.Open());
    EXPECT_EQ(saving.SaveToFile(fromNativePath(target)), c.saves);
    // A failed save must leave the earlier file as it was; a good one replaces it with the raw
    // bytes, including the zero byte and the malformed one that ReadText treats specially.
    EXPECT_EQ(readFile(target), c.saves ? body : "earlier");
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
  }
}

TEST(HttpDownHttpsTest, FetchesOverTlsWithATrustedCertificate) {
  ScratchFolder folder;
  const testing::TestCertificate certificate = testing::makeTestCertificate(folder.path());
  LoopbackServer server(certificate);
  server.routes().Get("/reply.xml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(kReply, "text/xml");
  });
  server.start();
  {
    // The same server and address are asked twice and only LUMENO_CA_FILE differs, so the refusal
    // can be put down to the certificate. The inner block ends this setting before the next one is
    // made.
    testing::ScopedEnvironment untrusted("LUMENO_CA_FILE", std::nullopt);
    CHttpDown down(server.url16("/reply.xml"));
    EXPECT_FALSE(down.Open());
  }
  testing::ScopedEnvironment trusted("LUMENO_CA_FILE", certificate.certificateFile.string());
  CHttpDown down(server.url16("/reply.xml"));
  ASSERT_TRUE(down.Open());
  EXPECT_EQ(down.ReadText(), utf8ToUtf16(kReply));
}

}  // namespace
}  // namespace lumeno
