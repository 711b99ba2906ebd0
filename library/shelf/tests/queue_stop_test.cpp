// Stopping the shelf's workers while their request waits on a server that
// accepted the connection and never answers: the stop cancels the request
// itself, so every stop returns (without waiting for the client's connect or
// stall time-outs), the job reports a cancel and nothing is written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shelf/auto_free_task.h"
#include "shelf/shelf_queues.h"
#include "testing/raw_reply_server.h"
#include "testing/scratch.h"

namespace shelf {
namespace {

using namespace std::chrono_literals;
using lumeno::testing::RawReplyServer;

class CancelRecorder : public DownloadCallBack {
 public:
  void onError(int32_t code, std::u16string_view, std::u16string_view) override {
    trace += "error " + std::to_string(code) + ";";
  }
  void onCancelled() override { trace += "cancelled;"; }
  std::string trace;
};

class QueueStop : public ::testing::Test {
 protected:
  QueueStop() {
    // Every store and image host is the silent server; it takes the TLS
    // client's hello and never answers it.
    const std::u16string address = server.url16("");
    const std::u16string host = address.substr(address.find(u"//") + 2);
    for (const char16_t* name : {u"XmlHost", u"BookImageHost", u"SerialImageHost"}) {
      lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", name,
                                 lumeno::RegistryValue::string(host));
    }
  }
  bool folderIsEmpty() const { return std::filesystem::is_empty(folder.path()); }

  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder folder;
  RawReplyServer server{[](RawReplyServer::Connection& connection) { connection.pause(10min); }};
};

TEST_F(QueueStop, StoppingTheBookFileQueueCancelsTheInformationRequest) {
  CancelRecorder callback;
  BookFileQueue queue;
  queue.setFolder(lumeno::fromNativePath(folder.path()));
  auto record = BookDTO::create();
  record->setUserNum(u"1000001");
  record->setBookNum(u"100000001");
  record->setSplitNum(u"01");
  record->setFileType(u"0");
  ASSERT_TRUE(queue.addJob(BookFileJob::create(record, &callback)));
  server.waitForClient();
  queue.stop();
  EXPECT_EQ(callback.trace, "cancelled;");
  EXPECT_TRUE(folderIsEmpty());
}

TEST_F(QueueStop, DestroyingTheCoverQueueCancelsTheCoverRequest) {
  {
    BookImageQueue queue;
    queue.setFolder(lumeno::fromNativePath(folder.path()));
    queue.addId(u"123456789");
    server.waitForClient();
  }
  EXPECT_TRUE(folderIsEmpty());
}

TEST_F(QueueStop, StoppingTheOrderQueueCancelsTheListRequest) {
  OrderQueue queue;
  auto query = OrderQuery::create();
  query->memberNum = u"1000001";
  query->item = u"all";
  bool completed = false;
  query->completion = [&](OrderQuery& ran) { completed = !ran.result; };
  queue.addQuery(query);
  server.waitForClient();
  queue.stop();
  EXPECT_TRUE(completed);  // ended, with no list
}

TEST_F(QueueStop, DestroyingTheFreeBookTaskCancelsItsRequest) {
  auto shelf = VantiroShelf::create(false);
  bool told = false;
  {
    AutoFreeTask task(shelf, [&](bool, SQLiteFailure) { told = true; });
    task.start();
    server.waitForClient();
  }
  EXPECT_FALSE(told);
  EXPECT_EQ(shelf->getLibrary()->getAllBookCount(), 0);
}

}  // namespace
}  // namespace shelf
