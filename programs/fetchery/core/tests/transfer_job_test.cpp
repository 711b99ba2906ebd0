// The download and device-copy jobs against the store simulator and the
// stand-in device: log lines, destinations, a stop during a transfer, and
// copies to a device folder.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "catalogue_fixture.h"
#include "fetchery/downloader_paths.h"
#include "fetchery/local_books.h"
#include "fetchery/store_access.h"
#include "fetchery/transfer_job.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/w618_device.h"
#include "testing/full_disk.h"

namespace lumeno::fetchery {
namespace {

using tests::CatalogueStore;

// Records what the job reports, from its thread.
class RecordingListener : public JobListener {
 public:
  void bookStarted(const std::u16string& title) override {
    record([&] { titles.push_back(title); });
  }
  void bookProgress(int64_t, int64_t done) override {
    record([&] { bytesSeen = bytesSeen || done > 0; });
  }
  void overallProgress(int done, int count) override {
    record([&] { overall = {done, count}; });
  }
  void logChanged(const std::u16string& text) override {
    record([&] { log = text; });
  }
  void jobEnded() override {
    record([&] { ended = true; });
  }

  // Waits until `ready` holds (checked under the lock).
  template <typename Ready>
  void waitFor(Ready ready) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return ready(); });
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::u16string> titles;
  bool bytesSeen = false;
  std::pair<int, int> overall{-1, -1};
  std::u16string log;
  bool ended = false;

 private:
  template <typename Change>
  void record(Change change) {
    std::lock_guard lock(mutex);
    change();
    changed.notify_all();
  }
};

class Jobs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(access.login(u"vantiro", u"reader", u"reader-pass"));
    ASSERT_EQ(access.tabCount(), 4);
  }
  // A tab's lines, marked from the book folder as the window does.
  std::vector<ProductEntry> tab(int shown) {
    std::vector<DruskProductRecord> records(8);
    const int count = access.productList(access.storeTab(shown), records.data(), 8, true);
    const auto files = scanBookFiles(paths.bookRoot());
    std::vector<ProductEntry> entries;
    for (int i = 0; i < count; ++i) {
      entries.push_back(makeProductEntry(records[static_cast<size_t>(i)]));
      findLocalCopy(files, entries.back());
    }
    return entries;
  }
  std::vector<ProductEntry> firstTab() { return tab(0); }
  std::filesystem::path book(std::u16string_view relative) const {
    return toNativePath(joinPath(paths.bookRoot(), relative));
  }

  CatalogueStore store;
  DownloaderPaths paths;
  StoreAccess access;
  RecordingListener listener;
};

// 바람의 노래 has no copy (default shelf), 별빛 항해 one in a sub-folder
// (downloaded again there), 소리 이야기 is an audio book (audio folder).
TEST_F(Jobs, ThreeBooksGiveOneLineEachAndLandWhereTheyBelong) {
  testing::writeFile(book(u"내 폴더/10000000401.kpub"), "old");
  auto entries = firstTab();
  entries.erase(entries.begin() + 2);  // 겨울 숲 is not chosen
  TransferJob job(listener);
  job.startDownload(entries, access, paths);
  listener.waitFor([&] { return listener.ended; });
  job.join();
  EXPECT_EQ(listener.log, u"바람의 노래 완료.\r\n별빛 항해 완료.\r\n소리 이야기-1권 완료.\r\n완료 되었습니다.\r\n");
  EXPECT_EQ(job.log(), listener.log);
  EXPECT_EQ(listener.overall, std::make_pair(3, 3));
  EXPECT_TRUE(listener.bytesSeen);
  EXPECT_EQ(testing::readFile(book(u"기본책꽂이/10000000101.qzb")), tests::bookBytes("10000000101.qzb"));
  EXPECT_EQ(testing::readFile(book(u"내 폴더/10000000401.kpub")), tests::bookBytes("10000000401.kpub"));
  EXPECT_FALSE(std::filesystem::exists(book(u"기본책꽂이/10000000401.kpub")));
  EXPECT_EQ(testing::readFile(book(u"오디오북/10000000801.baud")), tests::bookBytes("10000000801.baud"));
}

// 작은 정원 (".epb") already lies in the shelf's own folder: its line reads
// "Y", the download refreshes that copy and makes no second one, and the
// line still reads "Y" afterwards.
TEST_F(Jobs, ABookAlreadyOnDiskIsDownloadedOverItsCopy) {
  testing::writeFile(book(u"Vantiro내서재/10000000301.epb"), "old");
  std::vector<ProductEntry> garden;
  for (const auto& entry : tab(3))
    if (entry.title == u"작은 정원") garden.push_back(entry);
  ASSERT_EQ(garden.size(), 1u);
  ASSERT_TRUE(garden[0].hasLocalCopy());
  TransferJob job(listener);
  job.startDownload(garden, access, paths);
  listener.waitFor([&] { return listener.ended; });
  job.join();
  EXPECT_EQ(listener.log, u"작은 정원 완료.\r\n완료 되었습니다.\r\n");
  EXPECT_EQ(testing::readFile(book(u"Vantiro내서재/10000000301.epb")), tests::bookBytes("10000000301.epb"));
  EXPECT_FALSE(std::filesystem::exists(book(u"기본책꽂이/10000000301.epb")));
  for (const auto& entry : tab(3)) {
    if (entry.title == u"작은 정원") {
      EXPECT_EQ(entry.folder, fromNativePath(book(u"Vantiro내서재")));
    }
  }
}

// The first book's transfer hangs half-way; the stop cancels it at once:
// no file under its name, no part file, no further book.
TEST_F(Jobs, AStopCancelsTheBookUnderWayAndEndsTheJob) {
  const lumeno::testing::HeldTransfer hold(store.simulator(), "shelf.book_file");
  ASSERT_TRUE(hold.held());
  auto entries = firstTab();
  TransferJob job(listener);
  job.startDownload(entries, access, paths);
  listener.waitFor([&] { return listener.bytesSeen; });
  job.stop();
  listener.waitFor([&] { return listener.ended; });
  job.join();
  EXPECT_EQ(listener.log, u"바람의 노래 실패.\r\n중지 되었습니다.\r\n완료 되었습니다.\r\n");
  EXPECT_EQ(listener.overall, std::make_pair(0, 4)) << "the cancelled book is not counted as done";
  std::vector<std::filesystem::path> shelfFiles(std::filesystem::directory_iterator(book(u"기본책꽂이")), {});
  EXPECT_TRUE(shelfFiles.empty());
  EXPECT_EQ(store.simulator().requestsOf("shelf.book_file").size(), 1u);
}

TEST_F(Jobs, CopiesOwnFormatFilesOfDownloadedBooksToTheDevice) {
  testing::ScratchFolder device;
  tests::connectDevice(device.path() / "W618");
  testing::writeFile(book(u"기본책꽂이/10000000101.qzb"), "book one");
  auto entries = firstTab();  // only 바람의 노래 has a copy
  shelf::W618Device binding(tests::buildProgramFolder());
  ASSERT_EQ(binding.status(), shelf::kDeviceReady);
  {
    TransferJob job(listener, std::chrono::milliseconds(0));
    job.startCopy(entries, binding);
    job.join();
  }
  EXPECT_EQ(listener.log, u"바람의 노래 완료.\r\n완료 되었습니다.\r\n");
  EXPECT_EQ(testing::readFile(device.path() / "W618" / "10000000101.qzb"), "book one");
  EXPECT_EQ(listener.titles, std::vector<std::u16string>{u"바람의 노래"});

  // The device goes away between the status check and the copy.
  std::filesystem::remove_all(device.path() / "W618");
  TransferJob again(listener, std::chrono::milliseconds(0));
  again.startCopy(entries, binding);
  again.join();
  EXPECT_EQ(listener.log,
            u"바람의 노래 (단말기연결 오류) 실패.\r\n1권 중 1권 실패 하였습니다. (단말기연결 오류 1권)\r\n");
}

// Every book of a job fails, for one cause at a time: each line tells the
// cause, the job ends by counting the failures instead of telling it
// finished, and the overall bar counts no book as done.
TEST_F(Jobs, AJobWhoseBooksAllFailSaysHowManyFailedAndWhy) {
  struct Case {
    const char* what;
    const char* fault;  // the simulator's switch, on `route`
    const char* route;
    bool fullDisk;
    std::u16string_view cause;
  };
  const Case cases[] = {
      {"store unreachable", "cut", "catalogue.product_list", false, kStoreUnreachedCause},
      {"store refused", "error_row", "shelf.certificate", false, kStoreRefusedCause},
      {"store's server failed", "status_500", "shelf.book_file", false, kStoreFailedCause},
      {"too many requests", "status_429", "shelf.book_file", false, kStoreBusyCause},
      {"request waited too long", "status_408", "shelf.book_file", false, kStoreBusyCause},
      {"disk full", nullptr, nullptr, true, kNotWrittenCause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto entries = firstTab();
    entries.erase(entries.begin() + 2);
    std::u16string expected;
    for (const auto& entry : entries) expected += entry.title + u" (" + std::u16string(c.cause) + u") 실패.\r\n";
    expected += u"3권 중 3권 실패 하였습니다. (" + std::u16string(c.cause) + u" 3권)\r\n";
    if (c.fault) {
      ASSERT_TRUE(store.simulator().setFault(c.fault, c.route));
    }
    // A busy store is asked again before a book fails: at once here.
    ASSERT_TRUE(store.simulator().setFault("retry_after"));
    RecordingListener reports;
    {
      std::optional<testing::FullDisk> full;
      if (c.fullDisk) full.emplace();
      TransferJob job(reports, std::chrono::milliseconds(0));
      job.startDownload(entries, access, paths);
      job.join();
    }
    ASSERT_TRUE(store.simulator().clearFaults());
    EXPECT_EQ(reports.log, expected);
    EXPECT_EQ(reports.overall, std::make_pair(0, 3));
    EXPECT_TRUE(reports.ended);
    EXPECT_FALSE(std::filesystem::exists(book(u"기본책꽂이/10000000101.qzb")));
  }

  // A book the store answered busy once, or twice, is fetched on a later
  // try; one it names a pause too long for is told busy at once.
  const struct {
    const char* fault;
    int count;
    long retryAfter;
    size_t requests;
    std::u16string log;
  } busy[] = {
      {"status_429", 1, 0, 2, u"바람의 노래 완료.\r\n완료 되었습니다.\r\n"},
      {"status_408", 2, 0, 3, u"바람의 노래 완료.\r\n완료 되었습니다.\r\n"},
      {"status_429", 1, 3600, 1,
       u"바람의 노래 (스토어 혼잡) 실패.\r\n1권 중 1권 실패 하였습니다. (스토어 혼잡 1권)\r\n"},
  };
  for (const auto& c : busy) {
    SCOPED_TRACE(std::string(c.fault) + " *" + std::to_string(c.count) + " after " + std::to_string(c.retryAfter));
    std::filesystem::remove(book(u"기본책꽂이/10000000101.qzb"));
    const size_t before = store.simulator().requestsOf("shelf.book_file").size();
    ASSERT_TRUE(store.simulator().setFault(c.fault, "shelf.book_file", 0, c.count));
    ASSERT_TRUE(store.simulator().setFault("retry_after", "shelf.book_file", c.retryAfter, c.count));
    RecordingListener reports;
    {
      TransferJob job(reports, std::chrono::milliseconds(0));
      job.startDownload({firstTab().front()}, access, paths);
      job.join();
    }
    ASSERT_TRUE(store.simulator().clearFaults());
    EXPECT_EQ(reports.log, c.log);
    EXPECT_EQ(store.simulator().requestsOf("shelf.book_file").size() - before, c.requests);
  }

  // One book fails among others: the count names it alone.
  auto entries = firstTab();
  entries.erase(entries.begin() + 2);
  ASSERT_TRUE(store.simulator().setFault("status_404", "shelf.book_file@10000000101.qzb"));
  RecordingListener reports;
  TransferJob job(reports, std::chrono::milliseconds(0));
  job.startDownload(entries, access, paths);
  job.join();
  EXPECT_EQ(reports.log,
            u"바람의 노래 (스토어 거부) 실패.\r\n별빛 항해 완료.\r\n소리 이야기-1권 완료.\r\n"
            u"3권 중 1권 실패 하였습니다. (스토어 거부 1권)\r\n");
  EXPECT_EQ(reports.overall, std::make_pair(2, 3));
  ASSERT_TRUE(store.simulator().clearFaults());

  // A refusal and a failing server are told and counted apart.
  ASSERT_TRUE(store.simulator().setFault("status_404", "shelf.book_file@10000000101.qzb"));
  ASSERT_TRUE(store.simulator().setFault("status_500", "shelf.book_file@10000000401.kpub"));
  RecordingListener apart;
  TransferJob second(apart, std::chrono::milliseconds(0));
  second.startDownload(entries, access, paths);
  second.join();
  EXPECT_EQ(apart.log,
            u"바람의 노래 (스토어 거부) 실패.\r\n별빛 항해 (스토어 서버 오류) 실패.\r\n"
            u"소리 이야기-1권 완료.\r\n3권 중 2권 실패 하였습니다. (스토어 거부 1권, 스토어 서버 오류 1권)\r\n");
  EXPECT_EQ(apart.overall, std::make_pair(1, 3));
}

}  // namespace
}  // namespace lumeno::fetchery
