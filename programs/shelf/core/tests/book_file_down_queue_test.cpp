// The download strip's queue against a store that accepts connections and
// never answers: jobs are added, paused, resumed and cancelled while the
// worker's request hangs, and the queue is destroyed with a request under
// way.  Every stop ends the hanging request at once, results reach the
// owner only through the window-thread poster, and (under
// ThreadSanitizer) the worker and the window thread share nothing
// unguarded.
#include "shelfapp/book_file_down_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shelf/book_file_download.h"
#include "testing/raw_reply_server.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"
#include "testing/window_queue.h"

namespace lumeno::shelfapp {
namespace {

using namespace std::chrono_literals;
using lumeno::testing::RawReplyServer;

class RecordingOwner : public BookFileDownOwner {
 public:
  void onDownloadError(BookDTO& record, int32_t code, std::u16string_view, std::u16string_view) override {
    trace += "error " + std::to_string(record.getDownloadId()) + " " + std::to_string(code) + ";";
  }
  void onDownloadDone(BookDTO& record) override { trace += "done " + std::to_string(record.getDownloadId()) + ";"; }
  void onDownloadStopped() override { trace += "stopped;"; }
  void onQueueFinished() override {
    trace += "finished;";
    ++finishedCount;
  }
  std::string trace;
  int finishedCount = 0;
};

FW::RefPtr<BookDTO> book(int id) {
  auto record = BookDTO::create();
  record->setDownloadId(id);
  record->setUserNum(u"1000001");
  record->setBookNum(u"10000000" + std::u16string(1, char16_t(u'0' + id % 10)));
  record->setSplitNum(u"01");
  record->setFileType(u"0");
  record->setTitle(u"책");
  return record;
}

class BookFileDownQueueTest : public ::testing::Test {
 protected:
  BookFileDownQueueTest() {
    const std::u16string address = server.url16("");
    writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                       RegistryValue::string(address.substr(address.find(u"//") + 2)));
  }
  std::unique_ptr<BookFileDownQueue> makeQueue(lumeno::testing::WindowQueue& loop) {
    auto queue = std::make_unique<BookFileDownQueue>(
        [&loop](std::function<void()> task) { loop.Post(std::move(task)); }, [] {}, [this] { ++hidden; });
    queue->setOwner(&owner, fromNativePath(folder.path()));
    return queue;
  }
  // A record the store serves: its certificate names a four-byte file.
  FW::RefPtr<BookDTO> servedBook(int id) {
    auto record = book(id);
    record->setUrl(certificate.url16("/download/certificate.asp"));
    return record;
  }

  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder folder;
  RawReplyServer server{[](RawReplyServer::Connection& connection) { connection.pause(10min); }};
  RawReplyServer file{[](RawReplyServer::Connection& connection) {
    connection.send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 4\r\n\r\nPK");
    connection.pause(100ms);
    connection.send("\3\4");
  }};
  RawReplyServer certificate{[this](RawReplyServer::Connection& connection) {
    const std::string body = "<lumeno><download url=\"" + utf16ToUtf8(file.url16("/book")) + "\"/></lumeno>";
    connection.send("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n" + body);
  }};
  lumeno::testing::WindowQueue loop;
  RecordingOwner owner;
  int hidden = 0;
};

TEST_F(BookFileDownQueueTest, RefusesABookAlreadyQueuedUntilTheQueueIsCleared) {
  auto queue = makeQueue(loop);
  EXPECT_TRUE(queue->addJob(book(1)));
  EXPECT_TRUE(queue->addJob(book(2)));
  EXPECT_FALSE(queue->addJob(book(1)));
  server.waitForClient();
  EXPECT_EQ(queue->state().jobCount, 2u);
  EXPECT_EQ(queue->state().readIndex, 0u);

  // Cancel during the hanging request: stopped at once, finished when the
  // request has ended (at once too, through the cancel).  A list read
  // meanwhile shows the books as no longer waiting.
  queue->cancel();
  EXPECT_FALSE(queue->isWaiting(1));
  EXPECT_FALSE(queue->isWaiting(2));
  ASSERT_TRUE(loop.RunUntil([&] { return owner.finishedCount == 1; }));
  EXPECT_EQ(owner.trace, "stopped;finished;");
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(queue->state().jobCount, 0u);
  EXPECT_TRUE(queue->addJob(book(1)));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(BookFileDownQueueTest, PauseHoldsNewJobsAndCancelWhilePausedClearsAtOnce) {
  auto queue = makeQueue(loop);
  queue->resume();  // nothing taken yet: nothing happens
  EXPECT_FALSE(queue->state().paused);
  ASSERT_TRUE(queue->addJob(book(1)));
  server.waitForClient();
  queue->pause();
  EXPECT_TRUE(queue->state().paused);
  ASSERT_TRUE(queue->addJob(book(2)));  // counted, not run
  EXPECT_EQ(queue->state().jobCount, 2u);
  queue->cancel();
  ASSERT_TRUE(loop.RunUntil([&] { return owner.finishedCount == 1; }));
  loop.RunPending();
  EXPECT_EQ(owner.trace, "finished;stopped;");
  EXPECT_FALSE(queue->state().paused);
  EXPECT_EQ(queue->state().jobCount, 0u);
}

TEST_F(BookFileDownQueueTest, JobsAddedPausedAndCancelledWhileTheWorkerRunsAndTheWindowCloses) {
  for (int round = 0; round < 12; ++round) {
    // Each round's window: destroyed after the queue, unrun tasks and all.
    lumeno::testing::WindowQueue window;
    auto queue = makeQueue(window);
    for (int id = 1; id <= 3; ++id) queue->addJob(book(round * 10 + id));
    std::thread poker([&] {
      // Another thread reads the state the whole time, as painting does.
      for (int i = 0; i < 50; ++i) (void)queue->state();
    });
    if (round % 3 == 0) queue->pause();
    if (round % 3 == 1) queue->cancel();
    queue->addJob(book(round * 10 + 4));
    queue->resume();
    window.RunPending();
    if (round % 2 == 0) queue->cancel();
    poker.join();
    // The window goes with a request under way: the queue cancels it and
    // joins its worker; what it posted is dropped with the window.
    queue.reset();
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(BookFileDownQueueTest, TheSavedFileNameReachesTheRecordOnTheWindowThreadBeforeTheDone) {
  auto queue = makeQueue(loop);
  auto record = servedBook(1);
  std::u16string nameAtDone;
  struct NamingOwner : RecordingOwner {
    std::u16string* nameAtDone;
    void onDownloadDone(BookDTO& done) override {
      *nameAtDone = done.getFileName();
      RecordingOwner::onDownloadDone(done);
    }
  } namingOwner;
  namingOwner.nameAtDone = &nameAtDone;
  queue->setOwner(&namingOwner, fromNativePath(folder.path()));
  ASSERT_TRUE(queue->addJob(record));
  // The window reads the record the whole time, as painting does.
  ASSERT_TRUE(loop.RunUntil([&] { return !record->getFileName().empty() && namingOwner.finishedCount == 1; }));
  EXPECT_EQ(namingOwner.trace, "done 1;finished;");
  EXPECT_EQ(nameAtDone, record->getFileName());
  // The file waits under its unlisted name until the owner's row lists it.
  EXPECT_EQ(std::filesystem::file_size(toNativePath(shelf::unlistedPath(record->getFileName()))), 4u);
}

// Holds the worker at its first post (a report from inside a download)
// until the test lets it go.
class WorkerGate {
 public:
  void pass() {
    std::unique_lock lock(mutex_);
    held_ = true;
    opened_.wait(lock, [this] { return open_; });
  }
  bool held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool held_ = false;
  bool open_ = false;
};

TEST_F(BookFileDownQueueTest, BooksAskedForWhileACancelEndsItsDownloadStayQueuedAndDownload) {
  auto gate = std::make_shared<WorkerGate>();
  const std::thread::id window = std::this_thread::get_id();
  BookFileDownQueue queue(
      [this, gate, window](std::function<void()> task) {
        if (std::this_thread::get_id() != window) gate->pass();
        loop.Post(std::move(task));
      },
      [] {}, [this] { ++hidden; });
  queue.setOwner(&owner, fromNativePath(folder.path()));
  ASSERT_TRUE(queue.addJob(servedBook(1)));
  ASSERT_TRUE(queue.addJob(servedBook(2)));
  EXPECT_TRUE(lumeno::testing::waitForState([&] { return gate->held(); }, [] { std::this_thread::sleep_for(1ms); }));

  // Cancelled while the first download is under way, and at once the
  // cancelled first book and a new one are asked for.
  queue.cancel();
  EXPECT_TRUE(queue.addJob(servedBook(1)));
  EXPECT_TRUE(queue.addJob(servedBook(3)));
  EXPECT_TRUE(queue.isWaiting(1));
  EXPECT_FALSE(queue.isWaiting(2));
  EXPECT_TRUE(queue.isWaiting(3));
  gate->open();

  ASSERT_TRUE(loop.RunUntil([&] { return owner.finishedCount == 1; }));
  EXPECT_EQ(owner.trace, "stopped;done 1;done 3;finished;");
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(queue.state().jobCount, 0u);
}

}  // namespace
}  // namespace lumeno::shelfapp
