// Saving responses to files: the exact progress sequences of both callback
// forms, cancel, a body cut short, a stalled body, a second save, and the
// rule that only a complete body ever reaches the final name.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/paths.h"
#include "platform/text.h"
#include "test_support.h"
#include "testing/loopback_server.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno::webbit::tests {
namespace {

using testing::LoopbackServer;
using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

using Call = std::pair<int32_t, int32_t>;  // (total, bytes)

// Global because the per-step callback takes no context argument. Whatever it holds carries over
// between saves, so it must be cleared before a new sequence is recorded.
std::vector<Call> perStepCalls;
void recordStep(int32_t total, int32_t bytes) { perStepCalls.emplace_back(total, bytes); }

// Handed to the running-total callback as its context, so it has to outlive the save call it is
// passed to.
struct Recorder {
  std::vector<Call> calls;
  // Answers false once bytesSoFar reaches this many (0: never).
  int32_t cancelAt = 0;
};
bool recordRunningTotal(void* context, int32_t total, int32_t bytesSoFar) {
  auto& recorder = *static_cast<Recorder*>(context);
  // Recorded before the decision, so the call that cancels is the last entry in the list. With
  // cancelAt at 1000000, a total of 999999 goes on and 1000000 stops.
  recorder.calls.emplace_back(total, bytesSoFar);
  return recorder.cancelAt == 0 || bytesSoFar < recorder.cancelAt;
}

std::string patterned(size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone would repeat every 256 bytes. The i / 251 term shifts it, so bytes 64 KiB apart
  // differ by 5 or 6 (modulo 256), and a lost, doubled or swapped block changes the content.
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}

const std::string kSmall = "0123456789";
// 3145728 bytes, which is 48 pieces of 64 KiB as the routes below send them.
const std::string kLarge = patterned(3 * 1024 * 1024);

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    perStepCalls.clear();
    auto& routes = server_.routes();
    routes.Get("/small", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kSmall, "application/octet-stream");
    });
    routes.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("", "application/octet-stream");
    });
    routes.Get("/large", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kLarge, "application/epub+zip");
    });
    routes.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
      // httplib calls the provider again and again with the number of bytes sent so far. Calls 1
      // to 48 each send a piece, and the next one finds the offset at the end and closes the body.
      response.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= kLarge.size()) {
          sink.done();
        } else {
          sink.write(kLarge.data() + offset, std::min<size_t>(64 * 1024, kLarge.size() - offset));
        }
        return true;
      });
    });
    routes.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
      // Announces the whole body but closes the connection half way.
      response.set_content_provider(kLarge.size(), "application/octet-stream",
                                    [](size_t offset, size_t, httplib::DataSink& sink) {
                                      // Half is 1572864 bytes, so 24 pieces go out before false
                                      // makes httplib drop the connection, well short of the
                                      // announced length.
                                      if (offset >= kLarge.size() / 2) return false;
                                      sink.write(kLarge.data() + offset, 64 * 1024);
                                      return true;
                                    });
    });
    routes.Get("/stalled", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(kLarge.size(), "application/octet-stream",
                                    [this](size_t offset, size_t, httplib::DataSink& sink) {
                                      // The first piece goes out at once, so the client has a
                                      // valid head and some body before the silence starts.
                                      if (offset > 0) waitForTestEnd();
                                      sink.write(kLarge.data(), 64 * 1024);
                                      return true;
                                    });
    });
    routes.Get("/text", [](const httplib::Request&, httplib::Response& response) {
      // The explicit length keeps the zero byte and the "b"; without it the string would end after
      // "a".
      response.set_content(std::string("a\0b", 3), "text/plain");
    });
    server_.start();
  }

  // Wakes a handler still held by /stalled. gtest runs this after a failed assertion as well, and
  // before the members the handler uses are destroyed.
  void TearDown() override {
    std::lock_guard lock(mutex_);
    ended_ = true;
    testEnded_.notify_all();
  }

  void waitForTestEnd() {
    std::unique_lock lock(mutex_);
    testEnded_.wait_for(lock, lumeno::testing::kStateWaitLimit, [this] { return ended_; });
  }

  // Returns a temporary, so its c_str() is valid only until the end of the full expression; the
  // tests therefore use it directly inside the save call.
  std::u16string target(const char* name) const { return fromNativePath(folder_.path() / name); }
  bool exists(const char* name) const { return std::filesystem::exists(folder_.path() / name); }
  std::string contents(const char* name) const { return readFile(folder_.path() / name); }

  LoopbackServer server_;
  ScratchFolder folder_;
  std::mutex mutex_;
  std::condition_variable testEnded_;
  bool ended_ = false;
};

TEST_F(SaveTest, ReportsExactSequencesForAOnePieceBody) {
  {
    Client client(server_.url16("/small"));
    ASSERT_TRUE(QuvoWebbit_connect(client));
    ASSERT_TRUE(QuvoWebbit_saveResponseFileCallBack(client, target("a.bin").c_str(), recordStep));
    // One step with all ten bytes, then a closing step with 0 bytes. The total is known from the
    // start in this form.
    EXPECT_EQ(perStepCalls, (std::vector<Call>{{10, 10}, {10, 0}}));
    EXPECT_EQ(contents("a.bin"), kSmall);
  }
  {
    Client client(server_.url16("/small"));
    ASSERT_TRUE(QuvoWebbit_connect(client));
    Recorder recorder;
    ASSERT_TRUE(QuvoWebbit_saveResponseFileCallBack2(client, target("b.bin").c_str(), recordRunningTotal, &recorder));
    // In this form the total reads 0 while data is moving. The middle entry is the closing step,
    // which adds no bytes and so repeats 10; only the completion call carries the real total.
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{0, 10}, {0, 10}, {10, 10}}));
    EXPECT_EQ(contents("b.bin"), kSmall);
  }
  {
    Client client(server_.url16("/empty"));
    ASSERT_TRUE(QuvoWebbit_connect(client));
    Recorder recorder;
    ASSERT_TRUE(QuvoWebbit_saveResponseFileCallBack2(client, target("c.bin").c_str(), recordRunningTotal, &recorder));
    // Only the completion, and only once: (0, 0) is what completion reads as.
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{0, 0}}));
    EXPECT_TRUE(exists("c.bin"));
    EXPECT_EQ(contents("c.bin"), "");
  }
  // The body is collected under the final name plus ".part", and that file must be gone after a
  // successful save.
  EXPECT_FALSE(exists("a.bin.part") || exists("b.bin.part") || exists("c.bin.part"));
}

// The steps of a many-piece body depend on how the network cuts it; their
// shape does not.
void expectPerStepShape(const std::vector<Call>& calls, int32_t total, size_t bodySize) {
  // At least two data steps and the closing one. A body that arrived in a single step would not
  // test streaming.
  ASSERT_GE(calls.size(), 3u);
  int64_t sum = 0;
  // Stops before the last entry, the closing step, whose count is 0 and would fail the check for
  // positive sizes.
  for (size_t i = 0; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].first, total);
    EXPECT_GT(calls[i].second, 0);
    sum += calls[i].second;
  }
  EXPECT_EQ(calls.back(), Call(total, 0));
  EXPECT_EQ(sum, int64_t(bodySize));
}

void expectRunningTotalShape(const std::vector<Call>& calls, size_t bodySize) {
  const auto size = int32_t(bodySize);
  ASSERT_GE(calls.size(), 4u);
  // Leaves out the last two entries, since the closing step repeats the previous running total and
  // would break the strict rise that the data steps must show.
  for (size_t i = 0; i + 2 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].first, 0);
    if (i > 0) {
      EXPECT_GT(calls[i].second, calls[i - 1].second);
    }
  }
  EXPECT_EQ(calls[calls.size() - 2], Call(0, size));  // the closing step with no bytes
  EXPECT_EQ(calls.back(), Call(size, size));          // completion
}

TEST_F(SaveTest, StreamsLargeBodiesWithBothCallbackForms) {
  for (const char* path : {"/large", "/chunked"}) {
    SCOPED_TRACE(path);
    // The chunked route announces no length, so the per-step callback sees -1 as its total
    // throughout.
    const int32_t total = std::string(path) == "/large" ? int32_t(kLarge.size()) : -1;
    // SetUp clears the list only once per test, and this loop records into it twice.
    perStepCalls.clear();
    Client first(server_.url16(path));
    ASSERT_TRUE(QuvoWebbit_connect(first));
    EXPECT_EQ(QuvoWebbit_getContentLength(first), total);
    ASSERT_TRUE(QuvoWebbit_saveResponseFileCallBack(first, target("one.epub").c_str(), recordStep));
    expectPerStepShape(perStepCalls, total, kLarge.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 3 MiB strings on a mismatch.
    EXPECT_TRUE(contents("one.epub") == kLarge);

    // A streamed body can be saved only once, so the second callback form needs a connection of
    // its own.
    Client second(server_.url16(path));
    ASSERT_TRUE(QuvoWebbit_connect(second));
    Recorder recorder;
    ASSERT_TRUE(
        QuvoWebbit_saveResponseFileCallBack2(second, target("two.epub").c_str(), recordRunningTotal, &recorder));
    expectRunningTotalShape(recorder.calls, kLarge.size());
    EXPECT_TRUE(contents("two.epub") == kLarge);
  }
}

TEST_F(SaveTest, CancelInTheMiddleRemovesThePartAndKeepsTheEarlierFile) {
  writeFile(folder_.path() / "book.epub", "earlier");
  Client client(server_.url16("/large"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  Recorder recorder;
  // Below the body's 3145728 bytes, so the cancel comes while data is still arriving.
  recorder.cancelAt = 1000 * 1000;
  EXPECT_FALSE(
      QuvoWebbit_saveResponseFileCallBack2(client, target("book.epub").c_str(), recordRunningTotal, &recorder));
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_OPERATION_CANCELLED));
  ASSERT_GE(recorder.calls.size(), 2u);
  for (const Call& call : recorder.calls) EXPECT_EQ(call.first, 0);  // no completion call
  // The last call is the one that answered false: it reached the limit, and no further call
  // followed it.
  EXPECT_GE(recorder.calls.back().second, recorder.cancelAt);
  EXPECT_LT(recorder.calls.back().second, int32_t(kLarge.size()));
  EXPECT_EQ(contents("book.epub"), "earlier");
  EXPECT_FALSE(exists("book.epub.part"));
}

TEST_F(SaveTest, FailedTransfersLeaveNoFile) {
  ScopedEnvironment stall("LUMENO_HTTP_STALL_MS", "1000");
  struct Case {
    const char* path;
    uint32_t error;
  } cases[] = {{"/cut", QUVOWEBBIT_ERROR_CONNECTION_ERROR}, {"/stalled", QUVOWEBBIT_ERROR_TIMEOUT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Written anew for each case, so that damage done by one failure cannot affect the check of
    // the next.
    writeFile(folder_.path() / "book.epub", "earlier");
    Client client(server_.url16(c.path));
    // Connecting succeeds even though the transfer is doomed: a binary body is not read to its end
    // until the save, so that is where the error appears.
    ASSERT_TRUE(QuvoWebbit_connect(client));
    EXPECT_FALSE(QuvoWebbit_saveResponseFile(client, target("book.epub").c_str()));
    EXPECT_EQ(QuvoWebbit_getErrorCode(client), c.error);
    EXPECT_EQ(contents("book.epub"), "earlier");
    EXPECT_FALSE(exists("book.epub.part"));
  }
}

TEST_F(SaveTest, StreamedBodyCanBeSavedOnlyOnce) {
  Client client(server_.url16("/small"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  ASSERT_TRUE(QuvoWebbit_saveResponseFile(client, target("first.bin").c_str()));
  // Aimed at the same name on purpose: the refused second save must not empty or replace the file
  // the first one wrote.
  EXPECT_FALSE(QuvoWebbit_saveResponseFile(client, target("first.bin").c_str()));
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_INCORRECT_HANDLE_STATE));
  EXPECT_EQ(contents("first.bin"), kSmall);
  EXPECT_FALSE(exists("first.bin.part"));
}

TEST_F(SaveTest, UnwritableTargetFailsWithoutSpendingTheBody) {
  Client client(server_.url16("/small"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  // The folders in this path do not exist, and the save is expected to fail rather than create
  // them.
  EXPECT_FALSE(QuvoWebbit_saveResponseFile(client, target("missing/folder/x.bin").c_str()));
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), 3u);  // path not found
  EXPECT_FALSE(QuvoWebbit_saveResponseFile(client, u""));
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), 3u);
  // Succeeds on the same handle after two failures, which shows that a bad target is noticed
  // before any of the body is consumed.
  ASSERT_TRUE(QuvoWebbit_saveResponseFile(client, target("x.bin").c_str()));
  EXPECT_EQ(contents("x.bin"), kSmall);
}

TEST_F(SaveTest, TextBodySavesItsRawBytesAnyNumberOfTimes) {
  Client client(server_.url16("/text"));
  ASSERT_TRUE(QuvoWebbit_connect(client));
  EXPECT_EQ(responseText(client), u"a");
  ASSERT_TRUE(QuvoWebbit_saveResponseFileCallBack(client, target("t1.txt").c_str(), recordStep));
  // A text body was already read while connecting, so there is one call for all three bytes and no
  // closing step. Saving it again below works for the same reason. The decoded text stops at the
  // zero byte, but the files hold all three bytes.
  EXPECT_EQ(perStepCalls, (std::vector<Call>{{3, 3}}));
  Recorder recorder;
  ASSERT_TRUE(QuvoWebbit_saveResponseFileCallBack2(client, target("t2.txt").c_str(), recordRunningTotal, &recorder));
  EXPECT_EQ(recorder.calls, (std::vector<Call>{{3, 3}}));
  EXPECT_EQ(contents("t1.txt"), std::string("a\0b", 3));
  EXPECT_EQ(contents("t2.txt"), std::string("a\0b", 3));
}

TEST_F(SaveTest, RefusedResponseSavesNothing) {
  // No route has this path, so the server answers 404 and the client refuses the reply.
  Client client(server_.url16("/nowhere"));
  EXPECT_FALSE(QuvoWebbit_connect(client));
  EXPECT_FALSE(QuvoWebbit_saveResponseFile(client, target("n.bin").c_str()));
  // The failed save leaves the code at 0, so a caller has to look at the return value and not at
  // the error code alone.
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), 0u);
  EXPECT_FALSE(exists("n.bin"));
}

}  // namespace
}  // namespace lumeno::webbit::tests
