// The download strip against the store simulator: three books fetched one
// after another into the book folder; a transfer paused (the strip says
// so), resumed from the start and finished; a queue cancelled half way; a
// 404, a cut body and a stalled body each reported as that book's failure
// with any earlier file of the book kept.
// Screenshots of the strip running and paused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QWidget>
#include <filesystem>
#include <fstream>

#include "book_file_down_dlg.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "shelf/book_file_download.h"
#include "shelf/book_shelf.h"
#include "shelf/vantiro_shelf.h"
#include "shelf_fixture.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp::testing {
namespace {

// Runs the download strip against the simulated store and checks what its owner is told, what the
// strip shows and which files remain. The recording owner writes each callback into one trace
// string and counts finished queues, so a test waits on the count and then compares the whole
// order of events at once. The fixture supplies a shown window, a shelf and library records made
// from order rows. Each test queues such records, may hold or break the transfer in the simulator,
// and ends by looking into the book folder.
class RecordingOwner : public BookFileDownOwner {
 public:
  void onDownloadError(BookDTO& record, int32_t, std::u16string_view, std::u16string_view) override {
    trace += "error " + title(record) + ";";
  }
  // Lists nothing, so the file takes its name at once.
  void onDownloadDone(BookDTO& record) override {
    shelf::settleUnlistedFile(record.getFileName(), true);
    trace += "done " + title(record) + ";";
  }
  void onDownloadStopped() override { trace += "stopped;"; }
  void onQueueFinished() override {
    trace += "finished;";
    // Raised after the trace entry, so the trace already holds "finished;" when a wait on this
    // count ends.
    ++finished;
  }
  // toStdString gives UTF-8, which is what the titles in the expected traces are compared as.
  static std::string title(const BookDTO& record) {
    return QString::fromStdU16String(record.getTitle()).toStdString();
  }
  std::string trace;
  int finished = 0;
};

class DownloadStrip : public ::testing::Test {
 protected:
  // The window's size feeds the geometry expected of the strip, and it must be shown because a
  // child of a hidden window never counts as visible.
  DownloadStrip() {
    surroundings.markMigrated();
    shelf = shelf::VantiroShelf::create();
    window.resize(1022, 753);
    window.show();
    strip = new CBookFileDownDlg(&window);
    strip->setOwner(&owner, shelf);
  }
  // Deletes the strip while owner, shelf and window still exist. Its destructor takes it off the
  // window's list of children, so the window does not delete it again.
  ~DownloadStrip() override { delete strip; }

  // A library record of one of the store's books, merged as the order list
  // would.
  FW::RefPtr<BookDTO> book(const char16_t* number, const char16_t* fileType, const char16_t* title) {
    // Book and split numbers form the file's name, and the file type its extension: 100000003 with
    // 01 and type 6 is expected as 10000000301.epb.
    auto row = OrderDTO::create();
    row->setUserNum(u"1000001");
    row->setBookNum(number);
    row->setSplitNum(u"01");
    row->setFileType(fileType);
    row->setTitle(title);
    row->setServiceType(u"buy");
    shelf::BookShelf merge(shelf->getLibraryRef());
    DTOList<BookDTO> records = merge.addBook(u"1000001", *row, shelf::VantiroShelf::defaultBookshelfId);
    EXPECT_EQ(records.size(), 1u);
    // EXPECT does not end the function, so an empty result must be caught before front() is
    // called.
    return records.empty() ? FW::RefPtr<BookDTO>() : records.front();
  }
  std::filesystem::path bookFolder() const { return toNativePath(shelf->getRegistry()->getBookFolder()); }
  std::filesystem::path fileOf(const std::string& name) const { return bookFolder() / name; }
  // With the error code, a book folder that does not exist yet gives an empty range, hence false,
  // rather than an exception.
  bool partFilesLeft() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bookFolder(), error))
      if (entry.path().extension() == ".part") return true;
    return false;
  }
  // The count runs over the whole test and is not reset, so callers pass the total of queues
  // finished so far, not 1 each time.
  bool waitFinished(int count) { return waitUntil([&] { return owner.finished >= count; }); }

  // Members are destroyed in reverse order, so the surroundings outlast the shelf, the window and
  // the owner.
  ShelfSurroundings surroundings;
  FW::RefPtr<shelf::VantiroShelf> shelf;
  QWidget window;
  RecordingOwner owner;
  CBookFileDownDlg* strip = nullptr;
};

TEST_F(DownloadStrip, FetchesThreeBooksInOrder) {
  // The records are made first: queued one by one between library writes,
  // the first book could be fetched before the next is queued.
  const FW::RefPtr<BookDTO> books[] = {book(u"100000001", u"0", u"바람의 노래"), book(u"100000003", u"6", u"작은 정원"),
                                       book(u"100000005", u"A", u"푸른 바다")};
  for (const auto& queued : books) ASSERT_TRUE(strip->addJob(queued));
  EXPECT_TRUE(strip->isVisible());
  // Centred in the part right of x 220: 247 pixels are spare, half of that is 123, so x is 343; y
  // is 702, one pixel above the window's bottom.
  EXPECT_EQ(strip->geometry(), QRect(220 + (1022 - 220 - 555) / 2, 753 - 1 - 50, 555, 50));
  ASSERT_TRUE(waitFinished(1));
  // One "finished;" closes the whole queue, after a "done" for each book in the order queued.
  EXPECT_EQ(owner.trace, "done 바람의 노래;done 작은 정원;done 푸른 바다;finished;");
  EXPECT_FALSE(strip->isVisible());
  EXPECT_TRUE(std::filesystem::exists(fileOf("10000000101.qzb")));
  EXPECT_TRUE(std::filesystem::exists(fileOf("10000000301.epb")));
  EXPECT_TRUE(std::filesystem::exists(fileOf("10000000501.bpub")));
  EXPECT_FALSE(partFilesLeft());
  EXPECT_TRUE(strip->lineOne().isEmpty());
}

TEST_F(DownloadStrip, PauseStopsTheTransferAndResumeFetchesTheBookAgain) {
  // Half the body, then a long silence: the transfer stays under way.
  const lumeno::testing::HeldTransfer hold(surroundings.simulator(), "shelf.book_file");
  ASSERT_TRUE(hold.held());
  ASSERT_TRUE(strip->addJob(book(u"100000003", u"6", u"작은 정원")));
  // 40 lies below the half that arrives, so the wait ends while the transfer is still held.
  ASSERT_TRUE(waitUntil([&] { return strip->state().percent >= 40; }));
  EXPECT_EQ(strip->lineTwoPrefix(), QStringLiteral("(%1%) ").arg(strip->state().percent));
  saveScreenshot(window, QStringLiteral("download_strip"));

  strip->button(CBookFileDownDlg::kIdStop)->click();
  EXPECT_EQ(strip->lineTwoPrefix(), QStringLiteral("중지되었습니다."));
  // Pausing changes only the second line's prefix; the first line keeps its count.
  EXPECT_EQ(strip->lineOne(), QStringLiteral("1/1 다운로드 중입니다."));
  EXPECT_FALSE(strip->button(CBookFileDownDlg::kIdStop)->isVisible());
  EXPECT_TRUE(strip->button(CBookFileDownDlg::kIdResume)->isVisible());
  saveScreenshot(window, QStringLiteral("download_strip_paused"));
  EXPECT_FALSE(partFilesLeft());

  strip->button(CBookFileDownDlg::kIdResume)->click();
  ASSERT_TRUE(waitFinished(1));
  EXPECT_EQ(owner.trace, "done 작은 정원;finished;");
  EXPECT_TRUE(std::filesystem::exists(fileOf("10000000301.epb")));
  // Two requests for one book show that resuming asks the store again.
  EXPECT_EQ(surroundings.simulator().requestsOf("shelf.book_file").size(), 2u);
}

TEST_F(DownloadStrip, CancelEndsTheQueueAndLetsTheBooksBeAddedAgain) {
  const lumeno::testing::HeldTransfer hold(surroundings.simulator(), "shelf.book_file");
  ASSERT_TRUE(hold.held());
  auto first = book(u"100000001", u"0", u"바람의 노래");
  ASSERT_TRUE(strip->addJob(first));
  ASSERT_TRUE(strip->addJob(book(u"100000003", u"6", u"작은 정원")));
  // A book that is still queued is refused; the same record is accepted again once the queue has
  // been cancelled.
  EXPECT_FALSE(strip->addJob(first));
  ASSERT_TRUE(waitUntil([&] { return strip->state().total != 0; }));
  strip->button(CBookFileDownDlg::kIdCancel)->click();
  ASSERT_TRUE(waitFinished(1));
  // Cancelling two queued books gives a single "stopped;" and neither a "done" nor an "error" for
  // them.
  EXPECT_EQ(owner.trace, "stopped;finished;");
  EXPECT_FALSE(strip->isVisible());
  EXPECT_FALSE(std::filesystem::exists(fileOf("10000000101.qzb")));
  EXPECT_FALSE(partFilesLeft());
  EXPECT_TRUE(strip->addJob(first));
  // The cancelled queue already counted as one, so this second queue brings the count to 2.
  ASSERT_TRUE(waitFinished(2));
  EXPECT_TRUE(std::filesystem::exists(fileOf("10000000101.qzb")));
}

TEST_F(DownloadStrip, FailedTransfersKeepTheEarlierFile) {
  // The variable belongs to the whole process, so it is removed after the loop to keep it from
  // later tests.
  setenv("LUMENO_HTTP_STALL_MS", "400", 1);
  struct Case {
    const char* fault;
    long value;
  };
  const Case cases[] = {{"status_404", 0}, {"cut", 0}, {"stall", 5000}};
  int runs = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.fault);
    std::filesystem::create_directories(bookFolder());
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the download starts.
    std::ofstream(fileOf("10000000101.qzb")) << "earlier";
    ASSERT_TRUE(surroundings.simulator().setFault(test.fault, "shelf.book_file", test.value, 1));
    // All three rounds share one owner: the trace is cleared, but the finished count goes on,
    // which is why the wait uses ++runs.
    owner.trace.clear();
    // The same book is queued in each round, so this also checks that a failed job does not block
    // its book from being added again.
    ASSERT_TRUE(strip->addJob(book(u"100000001", u"0", u"바람의 노래")));
    ASSERT_TRUE(waitFinished(++runs));
    EXPECT_EQ(owner.trace, "error 바람의 노래;finished;");
    std::ifstream kept(fileOf("10000000101.qzb"));
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "earlier");
    EXPECT_FALSE(partFilesLeft());
  }
  unsetenv("LUMENO_HTTP_STALL_MS");
}

}  // namespace
}  // namespace lumeno::shelfapp::testing
