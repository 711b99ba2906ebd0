// Downloading a product's book file from the store simulator: where it
// lands, the progress reports, and what a failed download leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>

#include "platform/paths.h"
#include "store_fixture.h"
#include "testing/state_wait.h"

namespace lumeno::drusk::tests {
namespace {

// The progress callback has no context argument, so the calls of the
// running test are collected here.
struct ProgressCall {
  int32_t contentLength;
  int32_t bytes;
};
std::vector<ProgressCall> progressCalls;
void recordProgress(int32_t contentLength, int32_t bytes) { progressCalls.push_back({contentLength, bytes}); }

int64_t bytesReported() {
  return std::accumulate(progressCalls.begin(), progressCalls.end(), int64_t{0},
                         [](int64_t sum, const ProgressCall& call) { return sum + call.bytes; });
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    progressCalls.clear();
    ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
    ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
    ASSERT_EQ(Drusk_getProductCount(handle, 0), 2);
  }
  std::u16string folderText() const { return fromNativePath(folder.path()); }
  bool download(int32_t tab, int32_t index) {
    return Drusk_download(handle, tab, index, folderText().c_str(), recordProgress);
  }

  CatalogueStore store;
  Handle handle;
  testing::ScratchFolder folder;
};

TEST_F(Download, LandsInTheFolderWithProgressSummingToTheContentLength) {
  ASSERT_TRUE(download(0, 0));
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"100000001010.qzb"});
  EXPECT_TRUE(testing::readFile(folder.path() / "100000001010.qzb") == bookBytes(kFirstBookSize, 'a'));
  ASSERT_FALSE(progressCalls.empty());
  for (const auto& call : progressCalls) EXPECT_EQ(call.contentLength, static_cast<int32_t>(kFirstBookSize));
  EXPECT_EQ(bytesReported(), static_cast<int64_t>(kFirstBookSize));  // the last call reaches 100 %
}

TEST_F(Download, AFolderWithOrWithoutATrailingSeparatorSavesToTheSamePath) {
  for (const std::u16string suffix : {u"", u"\\", u"/"}) {
    const std::u16string target = folderText() + suffix;
    ASSERT_TRUE(Drusk_download(handle, 0, 0, target.c_str(), nullptr)) << suffix.size();
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"100000001010.qzb"});
  }
}

TEST_F(Download, AnotherTabsProductIsTakenFromThatTabsFreshList) {
  ASSERT_TRUE(download(1, 0));
  EXPECT_TRUE(testing::readFile(folder.path() / "se00010019.qzb") == bookBytes(kEpisodeSize, 's'));
  DruskProductRecord records[2];
  ASSERT_EQ(Drusk_getProductList(handle, records, 2), 2);
  EXPECT_EQ(fieldText(records[0].bookNum), u"se0001");
  EXPECT_EQ(records[0].tabIndex, 1);
  EXPECT_EQ(records[1].listIndex, 1);
}

TEST_F(Download, RefusesBadIndexesAndProductsTheMemberDoesNotOwn) {
  const struct {
    int32_t tab, index;
  } cases[] = {{-1, 0}, {kTabCount, 0}, {0, -1}, {0, 2}, {2, 0}, {0, 1}};
  for (const auto& c : cases) EXPECT_FALSE(download(c.tab, c.index)) << c.tab << "/" << c.index;
  EXPECT_TRUE(filesIn(folder.path()).empty());
  EXPECT_FALSE(Drusk_download(handle, 0, 0, nullptr, nullptr));
}

// A failed download leaves no file of its own and an earlier file of the
// same name as it was.
TEST_F(Download, AFailedDownloadLeavesNoFileAndKeepsAnEarlierOne) {
  const struct {
    const char* fault;
    const char* route;
  } cases[] = {
      {"cut", "shelf.book_file"},          {"status_404", "shelf.book_file"},
      {"html_page", "shelf.book_file"},
      {"error_row", "shelf.certificate"},  {"html_page", "shelf.certificate"},
      {"cut", "shelf.certificate"},        {"status_500", "shelf.certificate"},
  };
  const auto earlier = folder.path() / "100000001010.qzb";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " " + c.route);
    testing::writeFile(earlier, "earlier");
    ASSERT_TRUE(store.simulator().setFault(c.fault, c.route, 0, 1));
    EXPECT_FALSE(download(0, 0));
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"100000001010.qzb"});
    EXPECT_TRUE(testing::readFile(earlier) == "earlier");
    ASSERT_TRUE(download(0, 0));  // the switch is used up
    EXPECT_TRUE(testing::readFile(earlier) == bookBytes(kFirstBookSize, 'a'));
  }
}

// A transfer that stops sending is given up (here after 200 ms instead of
// the usual 30 s) like a cut one; a slow reply still arrives whole.
TEST_F(Download, AStalledTransferIsGivenUpAndASlowOneCompletes) {
  setenv("LUMENO_HTTP_STALL_MS", "200", 1);
  ASSERT_TRUE(store.simulator().setFault("stall", "shelf.book_file", 5000, 1));
  EXPECT_FALSE(download(0, 0));
  EXPECT_TRUE(filesIn(folder.path()).empty());
  unsetenv("LUMENO_HTTP_STALL_MS");
  ASSERT_TRUE(store.simulator().setFault("delay", "shelf.book_file", 300, 1));
  EXPECT_TRUE(download(0, 0));
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"100000001010.qzb"});
}

// A cancel from another thread ends a transfer that hangs half-way at
// once, leaving neither the cut file nor its part; an earlier file stays.
// The cancel holds for later downloads until it is lifted.
TEST_F(Download, ACancelEndsTheRunningDownloadAndLeavesNoFile) {
  const auto earlier = folder.path() / "100000001010.qzb";
  testing::writeFile(earlier, "earlier");
  ASSERT_TRUE(store.simulator().setFault("stall", "shelf.book_file", 60000, 1));
  static std::atomic<bool> bytesArrived;
  bytesArrived = false;
  std::thread canceller([&] {
    lumeno::testing::waitForState([] { return bool(bytesArrived); },
                                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    Drusk_cancelDownloads(handle, true);
  });
  EXPECT_FALSE(Drusk_download(handle, 0, 0, folderText().c_str(),
                              [](int32_t, int32_t bytes) { if (bytes > 0) bytesArrived = true; }));
  canceller.join();
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"100000001010.qzb"});
  EXPECT_TRUE(testing::readFile(earlier) == "earlier");
  EXPECT_FALSE(download(0, 0));
  EXPECT_TRUE(testing::readFile(earlier) == "earlier");
  Drusk_cancelDownloads(handle, false);
  Drusk_cancelDownloads(nullptr, true);
  EXPECT_TRUE(download(0, 0));
  EXPECT_TRUE(testing::readFile(earlier) == bookBytes(kFirstBookSize, 'a'));
}

TEST_F(Download, AChunkedBodyReportsAnUnknownLengthAndStillEveryByte) {
  ASSERT_TRUE(store.simulator().setFault("chunked", "shelf.book_file", 0, 1));
  ASSERT_TRUE(download(0, 0));
  EXPECT_TRUE(testing::readFile(folder.path() / "100000001010.qzb") == bookBytes(kFirstBookSize, 'a'));
  EXPECT_EQ(bytesReported(), static_cast<int64_t>(kFirstBookSize));
}

}  // namespace
}  // namespace lumeno::drusk::tests
