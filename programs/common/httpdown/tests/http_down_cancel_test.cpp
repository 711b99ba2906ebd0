// Cancelling a download from another thread, as a window closing while its
// worker downloads does.  Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "httpdown/http_down.h"
#include "platform/paths.h"
#include "testing/raw_reply_server.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;
using testing::RawReplyServer;
using testing::ScratchFolder;

// Cancel from another thread ends a save that waits on a server that
// stopped sending; the stall time-out is set far away, so only Cancel can
// end it.
TEST(HttpDownCancelTest, CancelEndsAStalledSave) {
  testing::ScopedEnvironment noStall("LUMENO_HTTP_STALL_MS", "86400000");
  RawReplyServer server([](RawReplyServer::Connection& connection) {
    connection.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
    connection.pause(std::chrono::hours(1));
  });
  ScratchFolder folder;
  const fs::path target = folder.path() / "book.baud";
  CHttpDown down(server.url16("/book.baud"));
  ASSERT_TRUE(down.Open());

  std::promise<void> firstPiece;
  struct Context {
    std::promise<void>* firstPiece;
    bool told = false;
  } context{&firstPiece};
  std::thread canceller([&] {
    firstPiece.get_future().wait();
    down.Cancel();
  });
  const bool saved = down.SaveToFile(
      fromNativePath(target),
      [](void* user, int64_t, int64_t) {
        auto& self = *static_cast<Context*>(user);
        if (!self.told) self.firstPiece->set_value();
        self.told = true;
        return true;
      },
      &context);
  canceller.join();
  EXPECT_FALSE(saved);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  // A cancelled downloader stays cancelled.
  EXPECT_FALSE(down.Open());
}

// Cancel also ends an Open that waits for a reply that never comes.
TEST(HttpDownCancelTest, CancelEndsAnOpenWaitingForTheReply) {
  testing::ScopedEnvironment noStall("LUMENO_HTTP_STALL_MS", "86400000");
  testing::ScopedEnvironment noDeadline("LUMENO_HTTP_DEADLINE_MS", "86400000");
  std::promise<void> requestArrived;
  std::once_flag told;
  RawReplyServer server([&](RawReplyServer::Connection& connection) {
    std::call_once(told, [&] { requestArrived.set_value(); });
    connection.pause(std::chrono::hours(1));
  });
  CHttpDown down(server.url16("/list.xml"));
  std::thread canceller([&] {
    requestArrived.get_future().wait();
    down.Cancel();
  });
  EXPECT_FALSE(down.Open());
  canceller.join();
  EXPECT_EQ(down.ReadText(), u"");
}

}  // namespace
}  // namespace lumeno
