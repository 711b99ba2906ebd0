// The download dialog's transfer against the store simulator and small
// loopback servers: complete bodies with and without a length, refusals,
// authentication, redirects, and a cancel while the server is silent.
#include "reader/http_file_download.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/text.h"
#include "reader/download_texts.h"
#include "testing/loopback_server.h"
#include "testing/raw_reply_server.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace Qorin {
namespace {

using lumeno::testing::readFile;
using lumeno::testing::ScratchFolder;
using lumeno::testing::StoreSimulatorProcess;

// Runs the download against local servers and compares the outcome, the file left on disk and the
// events reported on the way. Run blocks until the transfer ends, so the cancel test puts it on a
// second thread, and Recorder guards what the events write. A transfer works beside the target in
// a .part file, which must be gone afterwards. The last test checks the texts for sizes, rates and
// times without any server.
constexpr std::string_view kBookPath = "/files/10000000501.bpub";

// Collects the events of a transfer, which may run on another thread. The total starts at -2,
// because -1 is what a body of unknown length reports; a -2 left at the end means that no amount
// was ever reported.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int32_t> statuses;
  int64_t amount = 0, total = -2;
  // The functions hold a pointer to this recorder, so it must outlive the Run they are given to.
  DownloadEvents events() {
    return {[this](int32_t id, const std::u16string&) {
              std::lock_guard lock(mutex);
              statuses.push_back(id);
            },
            [this](int64_t a, int64_t t) {
              std::lock_guard lock(mutex);
              amount = a;
              total = t;
              changed.notify_all();
            }};
  }
};

class HttpFileDownloadTest : public ::testing::Test {
 protected:
  std::filesystem::path target() const { return folder.path() / "book.bpub"; }
  bool leftovers() const { return std::filesystem::exists(folder.path() / "book.bpub.part"); }
  ScratchFolder folder;
};

TEST_F(HttpFileDownloadTest, StoreRepliesTable) {
  StoreSimulatorProcess store;
  std::string expected = readFile(store.fixtures() / "books" / "10000000501.bpub");
  ASSERT_FALSE(expected.empty());
  // A code of -1 or a total of -3 means that the row leaves this value unchecked. A total of -2 is
  // checked: the missing book must end without any amount event.
  struct Case {
    const char* fault;
    std::string_view path;
    DownloadResult::Outcome outcome;
    int32_t textId, code;
    int64_t total;
  } cases[] = {
      {nullptr, kBookPath, DownloadResult::kComplete, 0, 0, int64_t(expected.size())},
      {"chunked", kBookPath, DownloadResult::kComplete, 0, 0, -1},
      {nullptr, "/files/missing.bpub", DownloadResult::kFailed, kTextBadResponse, 404, -2},
      {"cut", kBookPath, DownloadResult::kFailed, kTextDownloadFailed, -1, -3},
  };
  for (const Case& c : cases) {
    // One store serves all rows, so the fault of the row before has to go first.
    store.clearFaults();
    if (c.fault) store.setFault(c.fault, "shelf.book_file");
    // An older file at the target shows both sides: a complete download replaces it, a failed one
    // leaves "earlier" untouched.
    lumeno::testing::writeFile(target(), "earlier");
    Recorder recorder;
    HttpFileDownload download;
    DownloadResult result = download.Run(store.url16(c.path), target(), u"", u"", recorder.events());
    std::string label = c.fault ? c.fault : std::string(c.path);
    EXPECT_EQ(result.outcome, c.outcome) << label;
    EXPECT_EQ(result.textId, c.textId) << label;
    if (c.code >= 0) {
      EXPECT_EQ(result.code, c.code) << label;
    }
    if (c.total > -3) {
      EXPECT_EQ(recorder.total, c.total) << label;
    }
    EXPECT_EQ(readFile(target()), c.outcome == DownloadResult::kComplete ? expected : "earlier") << label;
    EXPECT_FALSE(leftovers()) << label;
    if (c.outcome == DownloadResult::kComplete) {
      EXPECT_EQ(recorder.statuses.front(), kTextResolving);
      EXPECT_EQ(recorder.statuses.back(), kTextRetrieving);
    }
  }
}

TEST_F(HttpFileDownloadTest, CancelWhileTheServerIsSilentRemovesThePartialFile) {
  lumeno::testing::StoreSimulatorOptions options;
  options.faults = {"stall:shelf.book_file=60000"};
  StoreSimulatorProcess store(options);
  Recorder recorder;
  HttpFileDownload download;
  DownloadResult result;
  // The result is written by the worker and may be read only after the join.
  std::thread worker([&] { result = download.Run(store.url16(kBookPath), target(), u"", u"", recorder.events()); });
  {
    std::unique_lock lock(recorder.mutex);
    // Waits for the first bytes, so that the cancel meets a transfer under way and not one that
    // has yet to begin.
    recorder.changed.wait(lock, [&] { return recorder.amount > 0; });
  }
  // The recorder's lock is given back by now; holding it through the join would block a worker
  // that still has an event to report.
  download.Cancel();
  worker.join();
  EXPECT_EQ(result.outcome, DownloadResult::kCancelled);
  EXPECT_FALSE(std::filesystem::exists(target()));
  EXPECT_FALSE(leftovers());
}

TEST_F(HttpFileDownloadTest, AuthenticationIsAskedThenRetried) {
  lumeno::testing::LoopbackServer server;
  server.routes().Get("/private.bpub", [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Authorization") != "Basic dXNlcjpwYXNz") {  // user:pass
      response.status = 401;
      response.set_header("WWW-Authenticate", "Basic realm=\"books\"");
      response.set_content("no", "text/plain");
      return;
    }
    response.set_content("secret book", "application/octet-stream");
  });
  server.start();
  HttpFileDownload first;
  Recorder recorder;
  // Without a name and password the 401 is an outcome of its own, not a plain failure, so the
  // caller can ask and then run again. No file is left at the target.
  EXPECT_EQ(first.Run(server.url16("/private.bpub"), target(), u"", u"", recorder.events()).outcome,
            DownloadResult::kAuthenticationRequired);
  EXPECT_FALSE(std::filesystem::exists(target()));
  HttpFileDownload retry;
  EXPECT_EQ(retry.Run(server.url16("/private.bpub"), target(), u"user", u"pass", recorder.events()).outcome,
            DownloadResult::kComplete);
  EXPECT_EQ(readFile(target()), "secret book");
}

TEST_F(HttpFileDownloadTest, RedirectIsFollowedAndReported) {
  lumeno::testing::LoopbackServer server;
  server.routes().Get("/old", [](const httplib::Request&, httplib::Response& response) {
    // The new place is given without a host, so the download has to complete it from the address
    // it asked first.
    response.set_redirect("/new.bpub");
  });
  server.routes().Get("/new.bpub", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("moved book", "application/octet-stream");
  });
  server.start();
  Recorder recorder;
  HttpFileDownload download;
  // No scheme: tried as http.
  std::u16string address = server.url16("/old").substr(7);
  EXPECT_EQ(download.Run(address, target(), u"", u"", recorder.events()).outcome, DownloadResult::kComplete);
  EXPECT_EQ(readFile(target()), "moved book");
  EXPECT_NE(std::find(recorder.statuses.begin(), recorder.statuses.end(), kTextRedirecting), recorder.statuses.end());
}

TEST_F(HttpFileDownloadTest, BodyWithoutLengthEndsAtClose) {
  lumeno::testing::RawReplyServer server([](lumeno::testing::RawReplyServer::Connection& connection) {
    // With no Content-Length and no chunks, only the closing of the connection marks the end of
    // the body. That has to count as complete, with the total reported as -1.
    connection.send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n\r\n");
    connection.send("until the end");
  });
  Recorder recorder;
  HttpFileDownload download;
  EXPECT_EQ(download.Run(server.url16("/x.bpub"), target(), u"", u"", recorder.events()).outcome,
            DownloadResult::kComplete);
  EXPECT_EQ(readFile(target()), "until the end");
  EXPECT_EQ(recorder.total, -1);
}

TEST_F(HttpFileDownloadTest, UnwritableTargetAndUnknownSchemesFail) {
  HttpFileDownload download;
  Recorder recorder;
  // The folder "no" does not exist, so the file cannot be created. The text must name that failure
  // and not the connection.
  DownloadResult result = download.Run(u"http://127.0.0.1:9/a", folder.path() / "no" / "a", u"", u"", recorder.events());
  EXPECT_EQ(result.textId, kTextOpenFailed);
  // A scheme other than the web's is reported like a failed connection, and nothing is written.
  result = download.Run(u"file:///etc/hostname", target(), u"", u"", recorder.events());
  EXPECT_EQ(result.outcome, DownloadResult::kFailed);
  EXPECT_EQ(result.textId, kTextConnectFailed);
  EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST(DownloadTexts, FormattingTables) {
  struct SizeCase {
    int64_t bytes;
    std::u16string text;
  } sizes[] = {{0, u"0 바이트"},         {1023, u"1023 바이트"}, {1024, u"1.0 KB"},
               {2048, u"2.0 KB"},        {1048575, u"1024.0 KB"}, {1048576, u"1.00 MB"},
               {1500000, u"1.43 MB"}};
  // The unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays in KB
  // and rounds up to 1024.0.
  for (const SizeCase& c : sizes) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
  struct RateCase {
    int64_t bytes, milliseconds;
    std::u16string text;
  } rates[] = {{500, 1000, u"512 바이트/초"}, {1500, 1000, u"1.50 KB/초"}, {25000, 1000, u"25 KB/초"},
               {0, 1200, u"0 바이트/초"}};
  // Bytes per millisecond are taken as KB per second: 1500 in 1000 ms is 1.50 KB. Below 1 the
  // value is turned back into bytes by 1024, so 500 in 1000 ms reads 512.
  for (const RateCase& c : rates) EXPECT_EQ(RateText(c.bytes, c.milliseconds), c.text) << c.bytes;
  struct TimeCase {
    int64_t seconds;
    std::u16string text;
  } times[] = {{0, u"0 초"}, {59, u"59 초"}, {60, u"1 분"}, {125, u"2 분 5 초"}, {3600, u"60 분"}};
  // Zero seconds are dropped after whole minutes, 125 splits into 2 and 5, and there is no unit
  // above minutes, so 3600 reads as 60 of them.
  for (const TimeCase& c : times) EXPECT_EQ(TimeLeftText(c.seconds), c.text) << c.seconds;
  // 1000 bytes in 10000 ms is 100 a second, so the 2000 still missing take 20 seconds. With
  // nothing received yet there is no rate to divide by, and the answer is 0.
  EXPECT_EQ(SecondsLeft(10000, 1000, 3000), 20);
  EXPECT_EQ(SecondsLeft(10000, 0, 3000), 0);
  EXPECT_EQ(TimeLeftLine(20, 2048, 1500000), u"20 초 (2.0 KB of 1.43 MB 복사됨)");
  // The percentage is passed first but stands after the name in the text, so the order of the
  // arguments is not the order of reading.
  EXPECT_EQ(DownloadString(kTextCaption, u"42", u"book.bpub"), u"book.bpub 42% 다운로드됨");
  EXPECT_EQ(DownloadString(kTextFileFrom, u"book.bpub", u"store"), u"book.bpub from store");
}

}  // namespace
}  // namespace Qorin
