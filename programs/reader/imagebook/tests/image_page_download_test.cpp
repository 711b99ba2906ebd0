// The page downloader against the store simulator's image server: the
// order pages are fetched in, restarts on a new request, the cache, failed
// pages, the free-space check, https, and stopping during a stalled
// transfer.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>

#include "image_book_fixture.h"
#include "imagebook/qzx_image_book.h"
#include "testing/closed_port.h"
#include "testing/scoped_environment.h"
#include "testing/state_wait.h"
#include "testing/store_simulator.h"

namespace Qorin {
namespace {

using lumeno::testing::StoreSimulatorProcess;
using testing::DescribedBook;
using testing::Description;

// The simulator's eight-page image book: book 100000002, volume 02.
constexpr char kDescriptionName[] = "10000000202.bbi";
// The path is joined to a simulator's own base address by url16, so the same book can be opened
// from the shared server or from a second one started for a single test.
constexpr char kImageAddress[] = "/ibook/100000002/10000000202.bbi";

// One server process serves the whole suite, while googletest builds a new fixture object for each
// test. The server's request log therefore runs on from test to test, but seen_ starts again at 0.
// A test that checks the order of requests first calls PagesFetched and drops the result, to skip
// what earlier tests left in the log.
class ImagePageDownloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { simulator_ = new StoreSimulatorProcess(); }
  static void TearDownTestSuite() {
    delete simulator_;
    simulator_ = nullptr;
  }
  // Faults live in the shared process, so one set by an earlier test would otherwise still spoil
  // the pages of the next.
  void SetUp() override { simulator_->clearFaults(); }

  // Writes a description whose last page is `last`, then opens it without starting the downloader,
  // so a test can still set callbacks, faults or the free-space function. A failed open is
  // reported with EXPECT, because ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<DescribedBook> OpenBook(const std::u16string& last = u"0008",
                                          StoreSimulatorProcess* simulator = nullptr) {
    simulator = simulator ? simulator : simulator_;
    Description d;
    d.last = last;
    auto book = std::make_unique<DescribedBook>(books_.path(), kDescriptionName, d, simulator->url16(kImageAddress));
    EXPECT_TRUE(book->Open());
    return book;
  }

  // The page numbers fetched since the last call, in order.
  std::vector<int> PagesFetched(StoreSimulatorProcess* simulator = nullptr) {
    simulator = simulator ? simulator : simulator_;
    std::vector<int> pages;
    const auto lines = simulator->requestsOf("imagebook.page");
    for (size_t i = seen_; i < lines.size(); ++i) {
      // The searched text is 12 characters long, so the four digits of the page number begin at
      // `at + 12`: "10000000202H0005" gives 5. Log lines without it are passed over.
      const size_t at = lines[i].find("10000000202H");
      if (at != std::string::npos) pages.push_back(std::stoi(lines[i].substr(at + 12, 4)));
    }
    // The whole log counts as seen, including lines that named no page, so the next call starts
    // after them.
    seen_ = lines.size();
    return pages;
  }

  // Polls every 10 ms until the pass has ended. The ASSERT leaves only this helper on a timeout;
  // the calling test goes on and its own checks then run against an unfinished pass.
  static void WaitUntilDone(QzxImageBook& book) {
    ASSERT_TRUE(lumeno::testing::waitForState([&] { return !book.IsDownloading(); },
                                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }));
  }

  // Pages are numbered from 1, so the state of page n is at index n - 1 of the result.
  static std::vector<int32_t> States(const QzxImageBook& book) {
    std::vector<int32_t> states;
    for (int32_t page = 1; page <= book.PageCount(); ++page) states.push_back(book.PageState(page));
    return states;
  }

  static StoreSimulatorProcess* simulator_;
  lumeno::testing::TemporaryHome home_;
  lumeno::testing::ScratchFolder books_;
  size_t seen_ = 0;
};

StoreSimulatorProcess* ImagePageDownloadTest::simulator_ = nullptr;

TEST_F(ImagePageDownloadTest, VisitsEveryPageOnceFromTheRequestedPageWrappingRound) {
  PagesFetched();
  auto book = OpenBook();
  book->book->StartDownloader(5);
  WaitUntilDone(*book->book);
  // Eight pages asked for from 5: the pass runs to 8, then goes round to 1 and stops at 4, just
  // before its starting page.
  EXPECT_EQ(PagesFetched(), (std::vector<int>{5, 6, 7, 8, 1, 2, 3, 4}));
  EXPECT_EQ(States(*book->book), std::vector<int32_t>(8, kPageOnDisk));
  const std::string first = lumeno::testing::readFile(lumeno::toNativePath(book->book->PagePath(1, u'H', kPageFile)));
  EXPECT_TRUE(first.starts_with("\x89PNG"));
}

TEST_F(ImagePageDownloadTest, ANewRequestRestartsThePassAfterThePageUnderWay) {
  PagesFetched();
  auto book = OpenBook();
  QzxImageBook& images = *book->book;
  std::vector<int32_t> arrived;
  std::mutex lock;
  // Set before the start, so that page 5 cannot arrive unnoticed. The callback refers to locals
  // that are destroyed before the book, which is declared above them; the wait below makes sure
  // the pass is over by then.
  images.SetPageCallback([&](int32_t page, int32_t) {
    std::lock_guard hold(lock);
    arrived.push_back(page);
    if (page == 6) images.RequestPage(2);  // asked for while page 6 was on its way
  });
  images.StartDownloader(5);
  WaitUntilDone(images);
  // The request made as page 6 arrives moves the pass to 2. It fetches 2, 3 and 4, passes over 5
  // and 6, which are already there, takes 7 and 8 and goes round to 1. No page is fetched twice.
  EXPECT_EQ(PagesFetched(), (std::vector<int>{5, 6, 2, 3, 4, 7, 8, 1}));
  std::lock_guard hold(lock);
  EXPECT_EQ(arrived, (std::vector<int32_t>{5, 6, 2, 3, 4, 7, 8, 1}));
}

TEST_F(ImagePageDownloadTest, KeepsExactlySizedCachedPagesAndReplacesOthers) {
  auto first = OpenBook();
  first->book->StartDownloader();
  WaitUntilDone(*first->book);
  const std::filesystem::path path2 = lumeno::toNativePath(first->book->PagePath(2, u'H', kPageFile));
  const std::filesystem::path path3 = lumeno::toNativePath(first->book->PagePath(3, u'H', kPageFile));
  const std::string original = lumeno::testing::readFile(path2);
  ASSERT_FALSE(original.empty());
  // Page 2: same size, other bytes (kept); page 3: shorter (fetched again).
  const std::string sameSize(original.size(), 'x');
  lumeno::testing::writeFile(path2, sameSize);
  lumeno::testing::writeFile(path3, "short");
  first->book->Clear();

  auto again = OpenBook();
  again->book->StartDownloader();
  WaitUntilDone(*again->book);
  // The foreign bytes survive, so a cached page is judged by its size alone and its content is not
  // compared.
  EXPECT_EQ(lumeno::testing::readFile(path2), sameSize);
  EXPECT_TRUE(lumeno::testing::readFile(path3).starts_with("\x89PNG"));
  EXPECT_EQ(States(*again->book), std::vector<int32_t>(8, kPageOnDisk));
}

TEST_F(ImagePageDownloadTest, MissingAndCutPagesFailAndAreTriedAgainOnALaterRequest) {
  // Pages 9 and 10 are not on the server: the store refused them.
  auto book = OpenBook(u"0010");
  QzxImageBook& images = *book->book;
  images.StartDownloader();
  WaitUntilDone(images);
  // The description promises ten pages and the server has eight. The pass does not stop at the
  // first refusal: page 10 is tried after page 9, and both end as unusable.
  EXPECT_EQ(States(images), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, kPageUnusable, kPageUnusable}));
  EXPECT_FALSE(std::filesystem::exists(lumeno::toNativePath(images.PagePath(9, u'H', kPageFile))));
  images.Clear();

  // A body cut short leaves no page file and no part file behind.
  std::filesystem::remove_all(images.CacheRoot());
  auto cut = OpenBook(u"0002");
  ASSERT_TRUE(simulator_->setFault("cut", "imagebook.page"));
  cut->book->StartDownloader();
  WaitUntilDone(*cut->book);
  EXPECT_EQ(States(*cut->book), (std::vector<int32_t>{kPageFailed, kPageFailed}));
  // is_empty throws for a folder that does not exist, so this also requires that the page folder
  // was made before the transfers broke off.
  EXPECT_TRUE(std::filesystem::is_empty(cut->book->CacheFolder() / "H"));

  // Once the server answers again, a later pass fetches them.
  simulator_->clearFaults();
  // The same book object starts a second pass without being opened again; pages marked failed are
  // not skipped by it.
  cut->book->StartDownloader();
  WaitUntilDone(*cut->book);
  EXPECT_EQ(States(*cut->book), (std::vector<int32_t>{kPageOnDisk, kPageOnDisk}));
}

// A page the store answered for without a picture is unusable; one that
// never came (no server, a body broken off) failed.  A web page sent as the
// picture is saved: the drawing finds it is none.
TEST_F(ImagePageDownloadTest, TellsAStoreThatAnsweredFromOneThatWasNotReached) {
  const struct {
    const char* fault;
    int32_t state;
  } cases[] = {
      {"status_404", kPageUnusable},
      {"status_500", kPageUnusable},
      {"html_page", kPageOnDisk},
      {"cut", kPageFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // The cache goes before each case, or a page saved by an earlier one could be taken from disk
    // and the fault never met.
    std::filesystem::remove_all(QzxImageBook::CacheRoot());
    simulator_->clearFaults();
    ASSERT_TRUE(simulator_->setFault(c.fault, "imagebook.page"));
    auto book = OpenBook(u"0001");
    book->book->StartDownloader();
    WaitUntilDone(*book->book);
    EXPECT_EQ(States(*book->book), (std::vector<int32_t>{c.state}));
  }
  const lumeno::testing::ClosedPort closed;
  Description d;
  d.last = u"0001";
  // Built directly, because OpenBook takes its address from a running simulator and here nothing
  // listens on the port.
  DescribedBook unreachable(books_.path(), kDescriptionName, d,
                            lumeno::utf8ToUtf16("http://" + closed.hostAndPort() + kImageAddress));
  ASSERT_TRUE(unreachable.Open());
  unreachable.book->StartDownloader();
  WaitUntilDone(*unreachable.book);
  EXPECT_EQ(States(*unreachable.book), (std::vector<int32_t>{kPageFailed}));
}

TEST_F(ImagePageDownloadTest, ShortOfSpaceOtherBooksCachesGo) {
  const std::filesystem::path root = QzxImageBook::CacheRoot();
  for (bool shortOfSpace : {false, true}) {
    SCOPED_TRACE(shortOfSpace);
    // Two neighbours in the cache root: another book's folder, which may go, and a loose file,
    // which has to stay in both rounds.
    lumeno::testing::writeFile(root / "999999999" / "H" / "99999999901H0001.qzi", "old page");
    lumeno::testing::writeFile(root / "notes.txt", "a file of the cache root");
    auto book = OpenBook(u"0001");
    std::filesystem::path asked;
    book->book->SetFreeSpaceFunction([&](const std::filesystem::path& folder) -> std::optional<uintmax_t> {
      asked = folder;
      // Both sides of the limit, in bytes: 500 << 20 is 524,288,000 and still enough, 499 << 20 is
      // 523,239,424 and makes the other book's folder go.
      return shortOfSpace ? uintmax_t(499) << 20 : uintmax_t(500) << 20;
    });
    book->book->StartDownloader();
    WaitUntilDone(*book->book);
    EXPECT_EQ(asked, book->book->CacheFolder());
    EXPECT_EQ(std::filesystem::exists(root / "999999999"), !shortOfSpace);
    EXPECT_TRUE(std::filesystem::exists(root / "notes.txt"));
    EXPECT_EQ(book->book->PageState(1), kPageOnDisk);
    EXPECT_TRUE(std::filesystem::exists(book->book->CacheFolder() / "H" / "10000000202H0001.qzi"));
  }
}

TEST_F(ImagePageDownloadTest, FetchesOverHttps) {
  lumeno::testing::StoreSimulatorOptions options;
  options.tls = true;
  StoreSimulatorProcess secure(options);
  // Names the simulator's own certificate file before the book is opened, so that the downloader
  // can accept the server's https connection.
  lumeno::testing::ScopedEnvironment trust("LUMENO_CA_FILE", secure.certificateFile().string());
  auto book = OpenBook(u"0003", &secure);
  ASSERT_TRUE(book->book->ImageFolderAddress().starts_with(u"https://"));
  book->book->StartDownloader();
  WaitUntilDone(*book->book);
  EXPECT_EQ(States(*book->book), std::vector<int32_t>(3, kPageOnDisk));
  // Nothing has been counted in this test yet, so seen_ is 0 and the second simulator's log is
  // read from its beginning.
  EXPECT_EQ(PagesFetched(&secure), (std::vector<int>{1, 2, 3}));
}

TEST_F(ImagePageDownloadTest, ClearEndsAStalledTransferAtOnce) {
  // Half of each page, then nothing until the clear.
  const lumeno::testing::HeldTransfer hold(*simulator_, "imagebook.page", -1);
  ASSERT_TRUE(hold.held());
  // Brings seen_ up to the present end of the log, so the wait below ends on this book's first
  // request and not on one from an earlier test.
  PagesFetched();
  auto book = OpenBook();
  book->book->StartDownloader();
  lumeno::testing::waitForState([&] { return simulator_->requestsOf("imagebook.page").size() > seen_; },
                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
  // The reply is under way; let the first half of the body arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(book->book->PageState(1), kPageFetching);
  const auto start = std::chrono::steady_clock::now();
  book->book->Clear();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::cout << "Clear during a stalled page took " << elapsed.count() << " ms\n";
  RecordProperty("clear_ms", int(elapsed.count()));
  // Checked without waiting: Clear has to return only after the downloader has stopped, even with
  // half a page received. It also empties the page list, hence the count of 0.
  EXPECT_FALSE(book->book->IsDownloading());
  EXPECT_EQ(book->book->PageCount(), 0);
}

}  // namespace
}  // namespace Qorin
