// Own-format and image books keep their place in their ".bri" file, yet the
// shelf learns from the library that they were read: read through the
// reading host to a middle page and to the last page and closed, each book's
// library entry holds the figure its footer showed and a read time (so the
// NEW mark goes), both count among the recently read books, and no reading
// note is made for the store to receive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "db/shelvane.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "storebook/book_folders.h"
#include "platform/text.h"
#include "reader/reader_host.h"
#include "reader_notes/shelvane_library.h"
#include "reader_testing/hosted_reader.h"
#include "reader_xml/qzx_player.h"
#include "sample_book.h"
#include "storebook/progress_text.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace Qorin {
namespace {

using lumeno::testing::StoreSimulatorProcess;

constexpr char16_t kBookNum[] = u"100000002";
constexpr char kImageAddress[] = "/ibook/100000002/10000000202.bbi";

struct LibraryBook {
  const char* file;
  const char16_t* splitNum;
  const char16_t* fileType;
};
constexpr LibraryBook kTextBook{"10000000201.qzb", u"01", u"0"};
constexpr LibraryBook kImageBook{"10000000202.bbi", u"02", u"1"};

class LastReadLibraryTest : public ::testing::Test, protected testing::HostedReader {
 protected:
  void SetUp() override {
    // The library's own state only: nothing is sent to a store here.
    VantiroRegistry::create()->setUserInfoSync(false);
    const char* programFolder = std::getenv("LUMENO_PROGRAM_FOLDER");
    ASSERT_NE(programFolder, nullptr);
    ASSERT_TRUE(InstallShelvaneNoteContexts(services, lumeno::utf8ToUtf16(programFolder)));
    RegisterQzxPlayers(services);
    library = Shelvane::create();
    // The library's own book folder: a file elsewhere is no library book.
    folder = lumeno::toNativePath(lumeno::bookFolders().defaultShelf);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(testing::WriteSampleQzxBook(folder / kTextBook.file, 60));
    std::filesystem::copy_file(simulator.fixtures() / "ibook" / "100000002" / kImageBook.file,
                               folder / kImageBook.file);
    for (const LibraryBook& book : {kTextBook, kImageBook}) AddToLibrary(book);

    Start([](ReaderConfig& settings) { settings.view.twoPageView = settings.view.imageTwoPageView = false; });
  }
  void TearDown() override { host.reset(); }

  void AddToLibrary(const LibraryBook& book) {
    auto row = DownloadDTO::create();
    row->setServiceType(1);
    row->setBookNum(kBookNum);
    row->setSplitNum(book.splitNum);
    row->setFileType(book.fileType);
    row->setFileName(lumeno::fromNativePath(folder / book.file));
    row->setDownloadTime(1700000000);
    ASSERT_TRUE(library->insertDownload(row.get()));
    auto entry = BookDTO::create();
    entry->setBookNum(kBookNum);
    entry->setSplitNum(book.splitNum);
    entry->setFileType(book.fileType);
    entry->setDownloadId(row->getId());
    entry->setTitle(u"읽은 책");
    ASSERT_TRUE(library->insertBook(entry.get()));
  }

  // The player of the book, opened and shown; null when the open failed.
  CQzxPlayer* Open(const LibraryBook& book) {
    config->urlArg = book.fileType == kImageBook.fileType ? simulator.url16(kImageAddress) : u"";
    return HostedReader::Open(lumeno::fromNativePath(folder / book.file)) == 100
               ? dynamic_cast<CQzxPlayer*>(host->CurrentPlayer())
               : nullptr;
  }
  FW::RefPtr<DownloadDTO> Entry(const LibraryBook& book) {
    return library->selectDownloadByBookNum(kBookNum, book.splitNum, book.fileType);
  }

  StoreSimulatorProcess simulator;
  lumeno::testing::TemporaryHome home;
  std::filesystem::path folder;
  FW::RefPtr<Shelvane> library;
};

// How far the end of a text page lies into the book's objects: what its
// footer shows.
double TextPageFigure(const QzxBook& book, int32_t page) {
  if (page >= book.PageCount()) return 100.0;
  return 100.0 * double(book.pageStarts[size_t(page)]) / double(book.objects.size() - 1);
}

TEST_F(LastReadLibraryTest, ClosingAnOwnFormatOrImageBookGivesTheShelfItsFigureAndReadTime) {
  const int64_t before = int64_t(std::time(nullptr));
  EXPECT_EQ(library->getRecentReadCount(10, true), 0);
  struct Case {
    LibraryBook book;
    bool lastPage;
  } const cases[] = {{kTextBook, false}, {kTextBook, true}, {kImageBook, false}, {kImageBook, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.book.file << (c.lastPage ? " last page" : " middle"));
    CQzxPlayer* player = Open(c.book);
    ASSERT_NE(player, nullptr) << (messages.empty() ? "" : lumeno::utf16ToUtf8(messages[0]));
    const int32_t count = host->PageCount();
    ASSERT_GE(count, 3);
    const int32_t page = c.lastPage ? count : count / 2;
    ASSERT_TRUE(host->GoTo(kGoPageIndexToo, page));
    ASSERT_EQ(player->GetShownPage(), page);
    const double figure = player->GetImageBook() ? 100.0 * page / count : TextPageFigure(*player->Book(), page);
    host->CloseCurrentBook();

    const FW::RefPtr<DownloadDTO> entry = Entry(c.book);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getReadProgress(), lumeno::progressText(figure));
    EXPECT_GE(entry->getLastReadTime(), before);  // the shelf's NEW mark goes with a read time
  }
  EXPECT_EQ(Entry(kTextBook)->getReadProgress(), u"100.0");
  EXPECT_EQ(library->getRecentReadCount(10, true), 2);
  // The place itself stays in the ".bri" file; the store receives no note of it.
  for (const LibraryBook& book : {kTextBook, kImageBook})
    EXPECT_FALSE(library->selectPositionByBookFile(kBookNum, book.splitNum, book.fileType));
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace Qorin
