// Book-file and cover downloads against the store simulator: the saved file
// and its progress reports, chunked bodies, cancels by the caller and by
// the owner, broken transfers, the store's refusals, covers, and the names
// the files get.  A failed or cancelled download always leaves the earlier
// file as it was and no part file behind.
#include "shelf/book_file_download.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/shelf_queues.h"
#include "shelf_store.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"

namespace shelf {
namespace {

namespace fs = std::filesystem;

// Records every report, and cancels at the first progress when asked.
class RecordingCallBack : public DownloadCallBack {
 public:
  // The total is the size the store announced, or -1 when the body comes without one. A false
  // answer here declines the download before any progress is reported.
  bool onStart(int32_t total) override {
    trace += "start " + std::to_string(total) + ";";
    return !declineAtStart;
  }
  // Progress is counted apart from the trace, because the number of steps is not fixed; the trace
  // can then be compared as a whole string.
  bool onProgress(int32_t received) override {
    ++progressSteps;
    lastProgress = received;
    return !cancelAtProgress;
  }
  void onError(int32_t code, std::u16string_view message, std::u16string_view userId) override {
    // A space follows the message even when the user id is empty, so such a report ends in " ;".
    trace +=
        "error " + std::to_string(code) + " " + lumeno::utf16ToUtf8(message) + " " + lumeno::utf16ToUtf8(userId) + ";";
  }
  void onDone(int32_t received) override { trace += "done " + std::to_string(received) + ";"; }
  void onCancelled() override { trace += "cancelled;"; }
  void onFileName(DownloadDTO&, std::u16string_view path) override { savedPath = path; }

  bool declineAtStart = false;
  bool cancelAtProgress = false;
  std::string trace;
  int progressSteps = 0;
  int32_t lastProgress = 0;
  std::u16string savedPath;
};

// The record belongs to member 1000001 unless a test sets another user number afterwards.
FW::RefPtr<BookDTO> bookRecord(std::u16string bookNum, std::u16string splitNum, std::u16string fileType) {
  auto record = BookDTO::create();
  record->setUserNum(u"1000001");
  record->setBookNum(std::move(bookNum));
  record->setSplitNum(std::move(splitNum));
  record->setFileType(std::move(fileType));
  return record;
}

class BookFileDownloadTest : public ::testing::Test {
 protected:
  // The default of no faults lets the fixture be built without arguments, as TEST_F needs.
  explicit BookFileDownloadTest(std::vector<std::string> faults = {}) : store_(std::move(faults)) {}

  std::u16string folder() const { return lumeno::fromNativePath(books_.path()); }
  fs::path saved(const char* name) const { return books_.path() / name; }
  std::string fixtureBook(const char* name) const {
    return lumeno::testing::readFile(store_.simulator().fixtures() / "books" / name);
  }
  // The job gets the callback's bare address, so the callback must live until the run returns. A
  // default stop token can never ask for a stop, so tests that pass none are cancelled only
  // through their callback.
  void run(FW::RefPtr<BookDTO> record, RecordingCallBack& callback, std::stop_token stop = {}) {
    BookFileDownload(folder(), std::move(stop)).run(*BookFileJob::create(std::move(record), &callback));
  }
  // Looks for the extension on any entry, so a part file under an unexpected name is noticed too.
  bool partFilesLeft() const {
    for (const auto& entry : fs::directory_iterator(books_.path())) {
      if (entry.path().extension() == ".part") return true;
    }
    return false;
  }

  tests::ShelfStore store_;
  lumeno::testing::ScratchFolder books_;
};

TEST_F(BookFileDownloadTest, SavesTheBookFileUnderItsNumbersWithProgress) {
  RecordingCallBack callback;
  run(bookRecord(u"100000001", u"01", u"0"), callback);
  const std::string expected = fixtureBook("10000000101.qzb");
  // The name is the book number, the split number and an extension chosen by the file type:
  // 100000001, 01 and type "0" give 10000000101.qzb.
  EXPECT_EQ(callback.savedPath, folder() + u"/10000000101.qzb");
  // Comparing the whole trace also proves that no error or cancel was reported, and that both
  // reports carry the full size.
  EXPECT_EQ(callback.trace,
            "start " + std::to_string(expected.size()) + ";done " + std::to_string(expected.size()) + ";");
  EXPECT_GE(callback.progressSteps, 1);
  EXPECT_EQ(lumeno::testing::readFile(saved("10000000101.qzb")), expected);
  EXPECT_FALSE(partFilesLeft());
  EXPECT_EQ(store_.requestsOf("shelf.certificate").size(), 1u);
}

TEST_F(BookFileDownloadTest, ASerialEpisodeIsAskedOfTheSerialService) {
  RecordingCallBack callback;
  auto record = bookRecord(u"", u"001", u"0");
  record->setSerialNum(u"se0001");
  record->setServiceType(0x10000);
  run(record, callback);
  EXPECT_EQ(lumeno::testing::readFile(saved("se0001001.qzb")), fixtureBook("se0001001.qzb"));
  const auto requests = store_.requestsOf("shelf.certificate_serial");
  ASSERT_EQ(requests.size(), 1u);
  // The number asked for is the serial number, split number and file type run together: se0001,
  // 001 and 0 give se00010010. The saved name leaves the type out, hence se0001001.qzb.
  EXPECT_NE(requests[0].find("\"booknum\":\"se00010010\""), std::string::npos) << requests[0];
}

TEST_F(BookFileDownloadTest, ARecordsOwnAddressIsAskedWhateverItsNumber) {
  RecordingCallBack callback;
  auto record = bookRecord(u"100000006", u"01", u"B");
  // The book number alone is not a serial's, so a request at the serial address can only come from
  // the address set on the record.
  record->setUrl(store_.simulator().url16("/download/certificate_serial.asp"));
  run(record, callback);
  EXPECT_EQ(store_.requestsOf("shelf.certificate_serial").size(), 1u);
  EXPECT_TRUE(fs::exists(saved("10000000601.bpdf")));
}

TEST_F(BookFileDownloadTest, CancelsKeepTheEarlierFile) {
  // Planted under the very name the downloads below would write, so a cancel that replaced or
  // removed it would show at the end.
  lumeno::testing::writeFile(saved("10000000101.qzb"), "earlier copy");
  RecordingCallBack caller;
  caller.cancelAtProgress = true;
  run(bookRecord(u"100000001", u"01", u"0"), caller);
  // The start report holds the file's size, so the trace is compared only from behind its first
  // semicolon.
  EXPECT_EQ(caller.trace.substr(caller.trace.find(';') + 1), "cancelled;");

  // An owner that stopped already: nothing is asked, the job ends cancelled.
  RecordingCallBack owner;
  std::stop_source stopped;
  // The stop is requested before the run begins, so not even a start may appear in the trace.
  stopped.request_stop();
  run(bookRecord(u"100000001", u"01", u"0"), owner, stopped.get_token());
  EXPECT_EQ(owner.trace, "cancelled;");

  RecordingCallBack declined;
  declined.declineAtStart = true;
  run(bookRecord(u"100000001", u"01", u"0"), declined);
  EXPECT_EQ(declined.progressSteps, 0);

  // Checked once after all three runs, since damage by any one of them would still be visible
  // here.
  EXPECT_EQ(lumeno::testing::readFile(saved("10000000101.qzb")), "earlier copy");
  EXPECT_FALSE(partFilesLeft());
}

TEST_F(BookFileDownloadTest, TheStoresRefusalsReachTheCallBack) {
  RecordingCallBack notOwned;
  auto record = bookRecord(u"100000001", u"01", u"0");
  record->setUserNum(u"1000002");
  run(record, notOwned);
  // Searching backwards from position 0 can match only at the very beginning, so this tests for a
  // prefix.
  EXPECT_EQ(notOwned.trace.rfind("error -2", 0), 0u) << notOwned.trace;

  RecordingCallBack unsafe;
  // A number with path parts would lead out of the book folder if it became a file name.
  run(bookRecord(u"../../x", u"01", u"0"), unsafe);
  EXPECT_EQ(unsafe.trace, "error 0 구매정보 조회에 실패 하였습니다. ;");
  EXPECT_TRUE(store_.requestsOf("shelf.certificate").size() == 1u);  // only the first asked
  EXPECT_TRUE(fs::is_empty(books_.path()));
}

TEST(BookFileInfoReply, ReadsTheAddressErrorAndUser) {
  tests::ShelfStore store;
  BookFileInfo info;
  // The last number is again book, split and type in one: 100000001, 01 and 0.
  EXPECT_TRUE(
      requestBookFileInfo(u"1000001", store.simulator().url16("/download/certificate.asp"), u"100000001010", info));
  EXPECT_FALSE(info.downloadUrl.empty());
  EXPECT_EQ(info.userId, u"reader");
  EXPECT_EQ(info.errorNum, 0);
}

// The faults of the book-file routes: nothing is saved, the earlier file stays.
TEST(BookFileDownloadFaults, EveryFaultIsReportedAndKeepsTheEarlierFile) {
  // The client's stall time-out is shortened, yet long enough that a busy
  // machine's slow answer before the stall is not taken for the stall.
  lumeno::testing::ScopedEnvironment shortStall("LUMENO_HTTP_STALL_MS", "5000");
  struct Case {
    const char* fault;
    const char* reportStart;
  };
  // Faults that strike before a usable body leave the error as the first report. A cut or stalled
  // body has already been announced, so its trace opens with the start and the error follows
  // later.
  const Case cases[] = {
      {"html_page:shelf.certificate", "error 0 구매정보"},
      {"status_500:shelf.certificate", "error 0 구매정보"},
      {"error_row:shelf.certificate", "error -1"},
      {"html_page:shelf.book_file", "error 0"},
      {"status_500:shelf.book_file", "error 0"},
      {"cut:shelf.book_file", "start"},
      {"stall:shelf.book_file=600000", "start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // A store and folder of its own for each case keep one fault or file from reaching the next.
    tests::ShelfStore store({c.fault});
    lumeno::testing::ScratchFolder books;
    lumeno::testing::writeFile(books.path() / "10000000101.qzb", "earlier copy");
    RecordingCallBack callback;
    BookFileDownload(lumeno::fromNativePath(books.path()))
        .run(*BookFileJob::create(bookRecord(u"100000001", u"01", u"0"), &callback));
    EXPECT_EQ(callback.trace.rfind(c.reportStart, 0), 0u) << callback.trace;
    EXPECT_NE(callback.trace.find("error"), std::string::npos) << callback.trace;
    EXPECT_EQ(callback.trace.find("done"), std::string::npos) << callback.trace;
    EXPECT_EQ(lumeno::testing::readFile(books.path() / "10000000101.qzb"), "earlier copy");
    EXPECT_FALSE(fs::exists(books.path() / "10000000101.qzb.part"));
  }
}

TEST(BookFileDownloadChunked, AChunkedBodyStartsWithAnUnknownSize) {
  tests::ShelfStore store({"chunked:shelf.book_file"});
  lumeno::testing::ScratchFolder books;
  RecordingCallBack callback;
  BookFileDownload(lumeno::fromNativePath(books.path()))
      .run(*BookFileJob::create(bookRecord(u"100000001", u"01", u"0"), &callback));
  // The final size is left open; what matters is that done follows directly on a start with -1.
  EXPECT_EQ(callback.trace.rfind("start -1;done ", 0), 0u) << callback.trace;
  EXPECT_TRUE(fs::exists(books.path() / "10000000101.qzb"));
}

TEST(Covers, FetchesBookSeriesAndSerialCoversUnderTheirNumbers) {
  tests::ShelfStore store;
  lumeno::testing::ScratchFolder covers;
  const std::u16string folder = lumeno::fromNativePath(covers.path());
  EXPECT_TRUE(fetchCover(folder, u"100000001"));
  EXPECT_TRUE(fetchCover(folder, u"10000000201"));  // counted by its first nine characters
  EXPECT_TRUE(fetchCover(folder, u"se0001"));
  EXPECT_TRUE(fs::exists(covers.path() / "100000001.jpg"));
  EXPECT_TRUE(fs::exists(covers.path() / "100000002.jpg"));
  EXPECT_TRUE(fs::exists(covers.path() / "se0001.jpg"));
  // FF D8 are the two bytes a JPEG file begins with.
  EXPECT_EQ(lumeno::testing::readFile(covers.path() / "100000001.jpg").substr(0, 2), "\xFF\xD8");
  const auto requests = store.requestsOf("shelf.cover");
  ASSERT_EQ(requests.size(), 3u);
  // A book's cover lies in a folder named like the number's first four digits, 1000 for 100000001;
  // a serial's cover has no such folder.
  EXPECT_NE(requests[0].find("/150/1000/100000001.jpg"), std::string::npos) << requests[0];
  EXPECT_NE(requests[2].find("/150/se0001.jpg"), std::string::npos) << requests[2];
  // No picture, or a number that cannot name a file: nothing written.
  EXPECT_FALSE(fetchCover(folder, u"999999999"));
  EXPECT_FALSE(fetchCover(folder, u"../../../x"));
  // This one begins like a valid serial number, so a look at the prefix alone would let it
  // through.
  EXPECT_FALSE(fetchCover(folder, u"se00/../1"));
  // Counts every entry, so a leftover under any name would make it more than the three covers.
  EXPECT_EQ(std::distance(fs::directory_iterator(covers.path()), fs::directory_iterator()), 3);
}

TEST(Covers, AnAnswerThatIsNotAPictureWritesNoFile) {
  tests::ShelfStore store({"html_page:shelf.cover"});
  lumeno::testing::ScratchFolder covers;
  EXPECT_FALSE(fetchCover(lumeno::fromNativePath(covers.path()), u"100000001"));
  EXPECT_TRUE(fs::is_empty(covers.path()));
}

}  // namespace
}  // namespace shelf
