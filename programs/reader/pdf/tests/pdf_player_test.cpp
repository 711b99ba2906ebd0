// The PDF player over real PDF books written at test time: the open steps
// and metadata, page moves in both reading directions, zoom and scroll
// across page turns, bookmarks through the reading notes, what reaches the
// page surface, hostile documents, and pictures of one- and two-page views
// written to PNG files to be looked at.
#include "reader_pdf/pdf_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fake_read_info_context.h"
#include "pdf_test_books.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/image_codec.h"
#include "reader/book_types.h"
#include "reader/note_list_runner.h"
#include "reader/save_failure_messages.h"
#include "store/adjacent_volume_flow.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using fakes::FakeNotes;

// The store context of a PDF volume whose next volume the library holds on
// disk; its record tells of no sale, so only the player's own rule can make
// the book a purchase.
class NextVolumeOnDisk : public StoreContext {
 public:
  // `next` is only handed back as a path, so no file needs to exist there.
  explicit NextVolumeOnDisk(std::u16string next) : next_(std::move(next)) {}
  bool IsStorePurchase() override { return false; }
  bool IsStoreRental() override { return false; }
  bool LoadBookRecord() override { return true; }
  ShelvaneBookInfo GetBookRecord() override { return {}; }
  // Only direction 1, the following volume, has an answer; any other direction gets an empty path.
  std::u16string GetNextBookInfo(int32_t direction) override { return direction == 1 ? next_ : u""; }
  // The store side finds nothing, so the volume on disk is the only thing the flow can offer.
  bool QueryAdjacentOrder(int32_t) override { return false; }
  bool QueryCouponList(int32_t, std::u16string_view) override { return false; }
  StoreBookInfo GetStoreBookInfo() override { return {}; }
  const std::vector<StoreCoupon>& GetCouponList() override { return coupons_; }
  bool AddToCart(std::u16string_view) override { return false; }
  bool PayOrder(int32_t, std::u16string_view, std::u16string_view, std::u16string_view, std::u16string_view,
                std::u16string_view) override {
    return false;
  }
  bool OrderWithoutPayment(std::u16string_view) override { return false; }
  bool DownloadAndRegister(std::u16string_view) override { return false; }
  std::u16string GetDownloadedFilePath() override { return {}; }
  bool ValidatePassword(std::u16string_view, std::u16string_view) override { return false; }

 private:
  std::u16string next_;
  std::vector<StoreCoupon> coupons_;
};

// A reader who says yes to every question; what was shown and opened.
struct YesSayer : AdjacentVolumeUi {
  // The text is recorded before the answer, so a test can tell from `shown` how often the reader
  // was asked.
  bool AskYesNo(std::u16string_view text) override {
    shown.emplace_back(text);
    return true;
  }
  void ShowAlert(std::u16string_view text) override { shown.emplace_back(text); }
  void ShowMessage(std::u16string_view text) override { shown.emplace_back(text); }
  // Runs the work at once on the calling thread, so its result is there when the call returns.
  bool RunStoreWork(const std::function<bool()>& work) override { return work(); }
  bool ChooseService(const StoreBookInfo&, int32_t, std::u16string&, int32_t&) override { return false; }
  bool Pay(const StoreBookInfo&, std::u16string_view, int32_t) override { return false; }
  void OpenVolume(std::u16string_view path) override { opened = path; }
  std::vector<std::u16string> shown;
  std::u16string opened;
};

// The reading host's page surface.
constexpr int32_t kClientWidth = 1024;
// The player keeps 88 pixels of this for the band below the pages, which leaves a page area of 755
// - 88 = 667; the drawing test relies on that.
constexpr int32_t kClientHeight = 755;

// The scratch folder and the ten-page PDF are made once and shared by the tests, which write their
// own books from them. Notes, messages and progress belong to a single test.
class PdfPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    books = new lumeno::testing::ScratchFolder;
    // The default options give ten pages with an outline, of which pages 3 and 7 are landscape.
    tenPages = new std::string(pdftest::MakeTestPdf({}));
    // Fails the suite here when the PDF could not be made, rather than in each test with a less
    // telling error.
    ASSERT_FALSE(tenPages->empty());
  }
  static void TearDownTestSuite() {
    delete tenPages;
    delete books;
  }

  // The player gets a copy of notesTemplate, so a test must set the template's fields before it
  // opens the player. `notes` points at the newest copy, which the player holds, and must not be
  // used once that player has let go of it.
  void SetUp() override {
    services.readInfo = [this](COstraNav&, std::u16string_view, std::u16string_view) {
      auto made = std::make_unique<FakeNotes>(notesTemplate);
      notes = made.get();
      return made;
    };
  }

  // A ".bpdf" book with its ".hsc" companion.
  std::u16string Book(const std::string& name, const std::string& pdf,
                      const pdftest::Metadata& companion = {{"title", "루메노 PDF"}, {"author", "김작가"}},
                      bool adult = false) {
    const auto file = books->path() / name;
    // `adult` is written to the book's own metadata, not to the companion. A failed write is
    // recorded as a test failure, yet the path is still returned.
    EXPECT_TRUE(pdftest::WritePdfBook(file, pdf, {{"adult", adult ? "Y" : "N"}}, companion));
    return file.u16string();
  }

  // The defaults are one page, read left to right. Direction 1 reads right to left, scale 1
  // returns to the whole page on each turn, and focus 2 keeps the place within the page when the
  // scale is 0.
  struct View {
    bool twoPages = false;
    int32_t direction = 0;
    int32_t firstSide = 0;
    int32_t scale = 0;
    int32_t focus = 2;
    bool wide = false;
  };

  // Sets the player up as the reading host does and runs the open steps
  // and the first page move.
  bool Open(CPdfPlayer& player, const View& view) {
    // Services, surface, size and view settings are all given before the first open step. The
    // chain then stops at the first step that fails, so false means that some step refused the
    // book.
    player.UseServices(services);
    player.SetMessageCallback([this](int32_t id, int32_t) { messages.push_back(id); });
    player.SetProgressCallback([this](int32_t percent) { progress.push_back(percent); });
    player.SetDC(&dc);
    player.SetClientSize(kClientWidth, kClientHeight);
    player.SetWidePageView(view.wide);
    player.SetImageTwoPageView(view.twoPages);
    player.SetNextPageScale(view.scale);
    player.SetNextPageFocus(view.focus);
    player.SetPageDirection(view.direction);
    player.SetFirstSide(view.firstSide);
    return player.IsReady() && player.PrepareBook() && player.ReadBook() && player.BuildBook() &&
           player.Paginate() > 0 && player.GoTo(kGoAnchor, 0, u"");
  }

  // Gives the left and right page indexes, counted from 0. A blank half shows as -1 before the
  // first page, or as the page count after the last.
  static std::pair<int32_t, int32_t> Pair(CPdfPlayer& player) {
    return {player.Layout().currentPage, player.Layout().rightPage};
  }

  static lumeno::testing::ScratchFolder* books;
  static std::string* tenPages;
  lumeno::DeviceContext dc;
  FakeNotes notesTemplate;
  FakeNotes* notes = nullptr;
  ReaderServices services;
  std::vector<int32_t> messages;
  // Both lists keep growing over repeated opens within a test, so a test that opens more than one
  // player clears or compares them accordingly.
  std::vector<int32_t> progress;
};

lumeno::testing::ScratchFolder* PdfPlayerTest::books = nullptr;
std::string* PdfPlayerTest::tenPages = nullptr;

TEST_F(PdfPlayerTest, OpenStepsReadTheCompanionAndCountThePages) {
  CPdfPlayer player(Book("open.bpdf", *tenPages));
  EXPECT_EQ(player.GetBookType(), kBookBpdf);
  // Title, author and purchase state are asked before any open step, so they have to come from the
  // companion without the PDF being opened.
  EXPECT_EQ(player.GetTitle(), u"루메노 PDF");
  EXPECT_EQ(player.GetAuthor(), u"김작가");
  // No store context is set up here, so the purchase follows from the ".hsc" companion alone.
  EXPECT_TRUE(player.IsStorePurchase());
  EXPECT_FALSE(player.IsStoreRental());
  EXPECT_EQ(player.GetViewKind(), kViewNone);
  ASSERT_TRUE(Open(player, {}));
  // The exact list is compared before the second Open below, which would add its own steps to it.
  EXPECT_EQ(progress, (std::vector<int32_t>{5, 10}));
  EXPECT_EQ(player.GetViewKind(), kViewPdf);
  EXPECT_EQ(player.GetPageCount(), 10);
  EXPECT_TRUE(player.HasEngine());
  ASSERT_NE(player.Wrap(), nullptr);
  // Three chapters and the one section beneath the second.
  EXPECT_EQ(player.Wrap()->GetToc().GetCount(), 4);
  player.CloseBook();
  EXPECT_FALSE(player.IsOpened());
  // After closing, moves are refused instead of working on a document that is gone.
  EXPECT_FALSE(player.GoTo(kGoNextPage, 0, u""));
  EXPECT_FALSE(player.CanGoForward());
  // A closed player opens again.
  ASSERT_TRUE(Open(player, {}));
  EXPECT_EQ(player.GetPageCount(), 10);
}

TEST_F(PdfPlayerTest, APpdfBookIsNamedByItsFileAndAHulCompanionMarksARental) {
  const auto ppdf = books->path() / "혼자 읽는 책.ppdf";
  // With neither metadata nor companion, the file name without its extension is the only source
  // for a title.
  ASSERT_TRUE(pdftest::WritePdfBook(ppdf, *tenPages, {}, {}));
  CPdfPlayer plain(ppdf.u16string());
  EXPECT_EQ(plain.GetBookType(), kBookPpdf);
  EXPECT_EQ(plain.GetTitle(), u"혼자 읽는 책");
  EXPECT_EQ(plain.GetAuthor(), u"");
  EXPECT_TRUE(Open(plain, {}));

  const auto rented = books->path() / "rented.bpdf";
  ASSERT_TRUE(pdftest::WritePdfBook(rented, *tenPages, {}, {{"title", "빌린 책"}, {"adult", "Y"}}));
  // The rental mark is the companion's extension, and upper case must count as well; the
  // adjacent-volume test uses lower case. The rename comes before the player is made, because the
  // player is asked about the rental without being opened.
  std::filesystem::rename(books->path() / "rented.hsc", books->path() / "rented.HUL");
  CPdfPlayer rental(rented.u16string());
  EXPECT_TRUE(rental.IsStoreRental());
  EXPECT_EQ(rental.GetTitle(), u"빌린 책");
  // The book's own metadata is empty here, so the adult mark can only come from the companion.
  EXPECT_TRUE(rental.IsAdult());
}

// A page turn past the last page of a bought volume hands over to the
// adjacent-volume flow, which offers the next volume the library holds; a
// rented volume is no purchase and offers nothing.  The store context lives
// from the build step to the close.
TEST_F(PdfPlayerTest, TheLastPageOfABoughtVolumeOffersTheNextVolume) {
  const std::u16string next = (books->path() / "series-02.bpdf").u16string();
  std::vector<std::u16string> contexts;
  // Records each path a context is asked for, so the test can see that opening makes exactly one,
  // for this book.
  services.storeContext = [&](std::u16string_view path, std::u16string_view) {
    contexts.emplace_back(path);
    return std::make_unique<NextVolumeOnDisk>(next);
  };
  const std::u16string bought = Book("series-01.bpdf", *tenPages);
  CPdfPlayer player(bought);
  // Constructing the player makes no store context yet.
  EXPECT_EQ(player.GetStoreContext(), nullptr);
  ASSERT_TRUE(Open(player, {}));
  EXPECT_EQ(contexts, std::vector<std::u16string>{bought});
  player.GoTo(kGoLastPage, 0, u"");
  // The flow is for a turn that has no page left to go to, so the test first makes sure the player
  // is there.
  EXPECT_FALSE(player.CanGoForward());
  YesSayer reader;
  OpenAdjacentVolume(&player, reader, 1);
  // One entry means a single question and no alert or message besides.
  EXPECT_EQ(reader.shown.size(), 1u) << "asked whether to go on";
  EXPECT_EQ(reader.opened, next);
  player.CloseBook();
  EXPECT_EQ(player.GetStoreContext(), nullptr);
  // With the context gone the player answers with an empty path instead of asking the store.
  EXPECT_EQ(player.GetNextBookInfo(1), u"");

  const auto rented = books->path() / "rented-01.bpdf";
  // The store context maker from above is still in place and would name a next volume, so the
  // silence below comes from the rental alone.
  ASSERT_TRUE(pdftest::WritePdfBook(rented, *tenPages, {}, {{"title", "빌린 책"}}));
  std::filesystem::rename(books->path() / "rented-01.hsc", books->path() / "rented-01.hul");
  CPdfPlayer rental(rented.u16string());
  ASSERT_TRUE(Open(rental, {}));
  rental.GoTo(kGoLastPage, 0, u"");
  YesSayer renter;
  OpenAdjacentVolume(&rental, renter, 1);
  EXPECT_TRUE(renter.shown.empty());
  EXPECT_TRUE(renter.opened.empty());
}

// Follows the spreads of four players: left to right, the same with the first page alone, right to
// left, and single pages.
TEST_F(PdfPlayerTest, PageMovesTurnSpreadsTowardsTheScreensRightInBothDirections) {
  CPdfPlayer ltr(Book("ltr.bpdf", *tenPages));
  ASSERT_TRUE(Open(ltr, {.twoPages = true}));
  EXPECT_EQ(Pair(ltr), std::make_pair(0, 1));
  ltr.GoTo(kGoPageIndex, 5, u"");
  // Pairs start on even pages here, so page 5 is shown as the right half of 4 and 5.
  EXPECT_EQ(Pair(ltr), std::make_pair(4, 5));
  ltr.GoTo(kGoNextPage, 0, u"");
  EXPECT_EQ(Pair(ltr), std::make_pair(6, 7));
  ltr.GoTo(kGoPageIndex, 8, u"");
  EXPECT_FALSE(ltr.CanGoForward());
  EXPECT_TRUE(ltr.CanGoBack());
  ltr.GoTo(kGoLastPage, 0, u"");
  EXPECT_EQ(Pair(ltr), std::make_pair(8, 9));

  CPdfPlayer firstAlone(Book("first-alone.bpdf", *tenPages));
  ASSERT_TRUE(Open(firstAlone, {.twoPages = true, .firstSide = 1}));
  firstAlone.GoTo(kGoFirstPage, 0, u"");
  // The first page stands alone on the right, so later pairs start on odd pages: 1 and 2 come
  // next.
  EXPECT_EQ(Pair(firstAlone), std::make_pair(-1, 0));
  // The page number is read after a draw, here and at the end of the test. It counts from 1, so
  // index 0 is page 1; taking the blank left half instead would give 0.
  firstAlone.DrawPage(&dc, RECT{0, 0, kClientWidth, kClientHeight});
  EXPECT_EQ(firstAlone.GetCurrentPage(), 1);  // named by its only page
  firstAlone.GoTo(kGoNextPage, 0, u"");
  EXPECT_EQ(Pair(firstAlone), std::make_pair(1, 2));

  CPdfPlayer rtl(Book("rtl.bpdf", *tenPages));
  ASSERT_TRUE(Open(rtl, {.twoPages = true, .direction = 1, .firstSide = 1}));
  rtl.GoTo(kGoFirstPage, 0, u"");
  // Read right to left, the left half holds the higher page.
  EXPECT_EQ(Pair(rtl), std::make_pair(1, 0));
  EXPECT_FALSE(rtl.CanGoForward());  // forward is to lower pages
  // The moves are named by the side of the screen and not by reading order, so "previous" leads to
  // higher pages here, from (1, 0) to (3, 2), and "next" leads back.
  rtl.GoTo(kGoPreviousPage, 0, u"");
  EXPECT_EQ(Pair(rtl), std::make_pair(3, 2));
  rtl.GoTo(kGoNextPage, 0, u"");
  EXPECT_EQ(Pair(rtl), std::make_pair(1, 0));

  CPdfPlayer single(Book("single.bpdf", *tenPages));
  ASSERT_TRUE(Open(single, {}));
  single.GoTo(kGoNextPage, 0, u"");
  single.GoTo(kGoNextPage, 0, u"");
  EXPECT_EQ(single.GetShownPage(), 2);
  single.DrawPage(&dc, RECT{0, 0, kClientWidth, kClientHeight});
  EXPECT_EQ(single.GetCurrentPage(), 3);  // the number shown, from 1
}

TEST_F(PdfPlayerTest, ZoomSurvivesPageTurnsUnlessEveryTurnResetsIt) {
  CPdfPlayer keep(Book("keep.bpdf", *tenPages));
  ASSERT_TRUE(Open(keep, {.twoPages = true, .scale = 0, .focus = 2}));
  keep.SetZoom(1.5);
  EXPECT_TRUE(keep.IsZoomedIn());
  // Moves the view off the centre. Otherwise a turn that centred the view again would give the
  // same numbers as one that kept it.
  keep.ScrollBy(-40, 30);
  const RECT before = keep.Layout().view;
  // The turn leads to pages 2 and 3, of which 3 is landscape, so the place is kept although the
  // shape of the spread changes.
  keep.GoTo(kGoNextPage, 0, u"");
  EXPECT_EQ(keep.GetZoom(), 1.5);
  EXPECT_EQ(keep.Layout().view.left, before.left);
  EXPECT_EQ(keep.Layout().view.top, before.top);

  CPdfPlayer reset(Book("reset.bpdf", *tenPages));
  // Scale 1 asks for a reset on each turn, so the zoom is lost and the view spans the full width
  // of the content again.
  ASSERT_TRUE(Open(reset, {.twoPages = true, .scale = 1}));
  reset.SetZoom(2.0);
  reset.GoTo(kGoNextPage, 0, u"");
  EXPECT_EQ(reset.GetZoom(), 1.0);
  EXPECT_EQ(reset.Layout().view.left, 0);
  EXPECT_EQ(reset.Layout().view.right, reset.Layout().contentSize.cx);
}

TEST_F(PdfPlayerTest, ARedrawAfterScrollingKeepsTheViewOnceThenLaysOutAgain) {
  // The move's argument must make no difference, so both values go through the same checks.
  for (int32_t stay : {0, kStayPosition}) {
    CPdfPlayer player(Book("redraw.bpdf", *tenPages));
    // Scale 1 would reset the zoom on a page turn, which shows that the anchor move below is
    // treated as a redraw and not as a turn.
    ASSERT_TRUE(Open(player, {.scale = 1}));
    player.SetZoom(2.0);
    player.ScrollBy(50, 60);
    const RECT scrolled = player.Layout().view;
    player.GoTo(kGoAnchor, stay, u"");
    EXPECT_EQ(player.GetZoom(), 2.0);
    EXPECT_EQ(player.Layout().view.left, scrolled.left);
    EXPECT_EQ(player.Layout().view.top, scrolled.top);
    player.GoTo(kGoRelayoutFont, stay, u"");
    EXPECT_EQ(player.GetZoom(), 1.0);  // laid out again: back to the whole page
  }
}

TEST_F(PdfPlayerTest, TheBookmarkButtonTogglesByWhatTheShownPagesHold) {
  CPdfPlayer player(Book("bookmarks.bpdf", *tenPages));
  ASSERT_TRUE(Open(player, {}));
  player.GoTo(kGoPageIndex, 4, u"");
  // The result tells whether a bookmark was added, so a removal gives false just as a failed
  // insert does. Only the list and the messages tell those two apart.
  EXPECT_TRUE(player.AddBookmark(0));
  ASSERT_EQ(notes->bookmarks.size(), 1u);
  // The stored position is the page index from 0, while the total is the plain number of pages.
  EXPECT_EQ(notes->bookmarks[0].position, 4);
  EXPECT_EQ(notes->bookmarks[0].totalPositions, 10);
  EXPECT_TRUE(player.IsPageBookmarked());
  EXPECT_FALSE(player.AddBookmark(0));  // the second press removes it
  EXPECT_TRUE(notes->bookmarks.empty());
  EXPECT_FALSE(player.IsPageBookmarked());

  // A library that refuses the insert deletes nothing, and the bookmark
  // not stored is told.
  player.GoTo(kGoPageIndex, 6, u"");
  notes->bookmarks.push_back(BookmarkItem{10, 2, 2, u"", u""});
  // This is set on the player's own copy of the notes, since changing the template would no longer
  // reach an open player.
  notes->insertFails = true;
  EXPECT_FALSE(player.AddBookmark(0));
  EXPECT_EQ(notes->bookmarks.size(), 1u);
  // The exact comparison also shows that the adding and removing above sent no message.
  EXPECT_EQ(messages, (std::vector<int32_t>{kMessageBookmarksNotSaved}));
}

TEST_F(PdfPlayerTest, ASpreadIsBookmarkedByItsShownRightPageInBothDirections) {
  struct Case {
    int32_t direction, firstSide, page, marked;
  };
  // The spreads are (4, 5), (3, 2), (9, 10) and (0, -1). The right half names the first two; in
  // the last two it lies outside the book, so the bookmark falls back to the left page, 9 and 0.
  const Case cases[] = {{0, 0, 4, 5}, {1, 1, 3, 2}, {0, 1, 9, 9}, {1, 0, 0, 0}};
  for (const Case& c : cases) {
    CPdfPlayer player(Book("spread-bookmarks.bpdf", *tenPages));
    ASSERT_TRUE(Open(player, {.twoPages = true, .direction = c.direction, .firstSide = c.firstSide}));
    player.GoTo(kGoPageIndex, c.page, u"");
    EXPECT_TRUE(player.AddBookmark(0));
    ASSERT_EQ(notes->bookmarks.size(), 1u);
    EXPECT_EQ(notes->bookmarks[0].page, c.marked) << c.direction << c.firstSide << " " << c.page;
    // The shown spread must be recognised by the same page the bookmark was stored under, or the
    // second press would add another one instead of removing it.
    EXPECT_TRUE(player.IsPageBookmarked());
    EXPECT_FALSE(player.AddBookmark(0));
    EXPECT_TRUE(notes->bookmarks.empty());
  }
}

TEST_F(PdfPlayerTest, TheNoteListShowsThisBooksBookmarksOnlyAtTheShownSpread) {
  std::vector<NoteListRequest> requests;
  // Catches the request instead of showing a list, so the test can look at what the player passes
  // on.
  services.noteList = [&](const NoteListRequest& request) { requests.push_back(request); };
  CPdfPlayer player(Book("note-list.bpdf", *tenPages));
  ASSERT_TRUE(Open(player, {.twoPages = true}));
  player.GoTo(kGoPageIndex, 4, u"");
  player.ShowScrapList();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].engine, player.Wrap());
  // The list gets the very notes object the player uses, so changes made in the list and in the
  // player meet in one place.
  EXPECT_EQ(requests[0].notes, notes);
  EXPECT_EQ(requests[0].currentPage, player.GetShownPage());
  EXPECT_TRUE(requests[0].twoPage);
  EXPECT_TRUE(requests[0].bookmarksOnly);
}

// The contents dialog is given the wrap, whose contents are the outline;
// the page an entry leads to is the page the player then shows.
TEST_F(PdfPlayerTest, TheContentsShowTheOutlineAndAnEntryLeadsToItsPage) {
  std::vector<std::u16string> rows;
  // Stays empty if the dialog is never called or the entry leads nowhere, so the comparison below
  // fails instead of passing on a default page.
  std::optional<PageIndex> linked;
  services.dialogs.contents = [&](COstraNav& nav) {
    // Each level below the first is indented by four spaces, so the section at depth 2 appears
    // under its chapter.
    for (const CTocItem& item : nav.GetToc().Items())
      rows.push_back(std::u16string(size_t(item.depth - 1) * 4, u' ') + item.label);
    // Entry 2 is the section, third in reading order, which the test PDF links to page 5.
    linked = nav.GetLink(nav.GetToc().GetAt(2).target, u"");
  };
  CPdfPlayer player(Book("contents.bpdf", *tenPages));
  ASSERT_TRUE(Open(player, {}));
  player.ShowContents();
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"1장 시작", u"2장 가운데", u"    2.1 그림", u"3장 끝"}));
  ASSERT_EQ(linked, PageIndex{5});
  ASSERT_TRUE(player.GoTo(kGoPageIndexToo, linked->value, u""));
  EXPECT_EQ(player.GetShownPage(), 5);
}

TEST_F(PdfPlayerTest, WithoutReadingNotesABookmarkReportsTheMissingLibrary) {
  // No reading-note maker at all, then notes without the library's table.
  for (bool maker : {false, true}) {
    notesTemplate.library = false;
    // The first round runs with no maker at all. The second keeps the maker, but its notes are
    // copied from a template without a library.
    if (!maker) services.readInfo = {};
    CPdfPlayer player(Book("no-notes.bpdf", *tenPages));
    ASSERT_TRUE(Open(player, {}));
    // Drops the messages of the opening and of the round before, so that only the bookmark's
    // message is compared.
    messages.clear();
    EXPECT_FALSE(player.AddBookmark(0));
    EXPECT_EQ(messages, std::vector<int32_t>{49});
    // Puts back the maker that the first round removed; without this the second round would repeat
    // the first.
    SetUp();
  }
}

TEST_F(PdfPlayerTest, TheLastReadPageComesBackAndAnEmptyHalfIsNeverSaved) {
  notesTemplate.lastRead = 7;
  CPdfPlayer player(Book("last-read.bpdf", *tenPages));
  ASSERT_TRUE(Open(player, {.twoPages = true, .firstSide = 1}));
  player.GoTo(kGoLastRead, 0, u"");
  // With the first page alone pairs start on odd pages, so the saved page 7 is shown with 8.
  EXPECT_EQ(Pair(player), std::make_pair(7, 8));
  player.GoTo(kGoFirstPage, 0, u"");
  player.SaveReadPosition();
  // The spread is (-1, 0). Saving its left half would store -1, which is no page.
  EXPECT_EQ(notes->calls.back(), "save 0");
}

TEST_F(PdfPlayerTest, DestinationsReachTheLastReadPageABookmarkAndStayForAnAnchor) {
  notesTemplate.lastRead = 7;
  CPdfPlayer player(Book("destinations.bpdf", *tenPages));
  ASSERT_TRUE(Open(player, {}));
  ASSERT_TRUE(player.Show(Destination::LastReadPlace()));
  EXPECT_EQ(player.Layout().currentPage, 7);

  ASSERT_TRUE(player.Show(Destination::AtPage(PageIndex{4})));
  ASSERT_TRUE(player.AddBookmark(0));
  ASSERT_EQ(notes->bookmarks.size(), 1u);
  // Moves away first, so that arriving on page 4 below can only come from the bookmark's position.
  ASSERT_TRUE(player.Show(Destination::First()));
  ASSERT_TRUE(player.Show(Destination::At(MarkablePosition{notes->bookmarks[0].position})));
  EXPECT_EQ(player.Layout().currentPage, 4);

  // A PDF book has no anchors: the page stays.
  ASSERT_TRUE(player.Show(Destination::AtAnchor(u"chapter")));
  EXPECT_EQ(player.Layout().currentPage, 4);
}

TEST_F(PdfPlayerTest, APlaceTheLibraryCouldNotStoreIsReported) {
  // Set on the template before opening, as the player's notes are copied from it.
  notesTemplate.positionSaveFails = true;
  CPdfPlayer player(Book("full-disk.bpdf", *tenPages));
  ASSERT_TRUE(Open(player, {}));
  player.GoTo(kGoNextPage, 0, u"");
  player.SaveReadPosition();
  // Exactly one message: neither the opening nor the page turn reports anything.
  EXPECT_EQ(messages, std::vector<int32_t>{kMessagePositionNotSaved});
}

TEST_F(PdfPlayerTest, TheLastReadPlaceKeepsTheShareOfTheBookShown) {
  // Ten pages: a page or a spread counts up to its last page, and the
  // book's last page is all of it, whichever side a spread starts on.
  struct Case {
    bool twoPages;
    int32_t firstSide, go, page;
    double expected;
  };
  // The share is the last shown page, counted from 1, over ten: index 4 gives 50, the spread (0,
  // 1) gives 20 and (-1, 0) gives 10. In the last case the spread is (9, 10), whose blank half
  // must not push the share to 110.
  const Case cases[] = {
      {false, 0, kGoFirstPage, 0, 10.0}, {false, 0, kGoPageIndex, 4, 50.0}, {false, 0, kGoLastPage, 0, 100.0},
      {true, 0, kGoFirstPage, 0, 20.0},  {true, 0, kGoLastPage, 0, 100.0},  {true, 1, kGoFirstPage, 0, 10.0},
      {true, 1, kGoLastPage, 0, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.twoPages << " " << c.firstSide << " " << c.go << " " << c.page);
    CPdfPlayer player(Book("shown.bpdf", *tenPages));
    ASSERT_TRUE(Open(player, {.twoPages = c.twoPages, .firstSide = c.firstSide}));
    player.GoTo(c.go, c.page, u"");
    player.SaveReadPosition();
    EXPECT_DOUBLE_EQ(notes->savedPercent, c.expected);
  }
}

TEST_F(PdfPlayerTest, DrawingPlacesThePagesAndTheOverlays) {
  pdftest::TestPdf options;
  options.pages = 12;
  // Pages of one shape let the same size string serve for both halves in the checks below.
  options.landscapeEveryFourth = false;
  const std::string twelve = pdftest::MakeTestPdf(options);
  CPdfPlayer player(Book("overlays.bpdf", twelve));
  ASSERT_TRUE(Open(player, {.twoPages = true}));
  player.SetShowImageRatio(true);
  player.SetShowImagePage(true);
  player.SetZoom(2.5);
  // A recording context keeps its drawing calls as lines of text, so positions can be compared
  // exactly without looking at pixels.
  std::unique_ptr<lumeno::DeviceContext> recording = lumeno::DeviceContext::createRecording();
  player.DrawPage(recording.get(), RECT{0, 0, kClientWidth, kClientHeight});
  std::string all;
  for (const std::string& line : recording->recorded()) all += line + "\n";
  // The page area is 667 high, the client's 755 less the band of 88.
  EXPECT_NE(all.find("fillRect 0,0,1024,667 #FCFAF2"), std::string::npos) << all;
  EXPECT_NE(all.find("\"250%\""), std::string::npos) << all;
  EXPECT_NE(all.find("\"1 / 12\""), std::string::npos) << all;
  EXPECT_NE(all.find("#0000FF"), std::string::npos) << all;
  // Zoomed in on the middle of the spread: parts of both pages show.
  EXPECT_NE(all.find("pdfPage 0 "), std::string::npos) << all;
  // The space after the number matters: with twelve pages, "pdfPage 1" alone would also match
  // pages 10 and 11.
  EXPECT_NE(all.find("pdfPage 1 "), std::string::npos) << all;

  // At zoom 1 both pages are drawn whole, side by side, in the middle.
  player.SetZoom(1.0);
  player.GoTo(kGoRelayoutFont, 1, u"");
  // Without this the searches below could find lines from the zoomed drawing.
  recording->clearRecorded();
  player.DrawPage(recording.get(), RECT{0, 0, kClientWidth, kClientHeight});
  const PdfPageLayout& layout = player.Layout();
  // At zoom 1 the content is smaller than the page area, and half of what is left over goes on
  // each side.
  const int32_t left = (kClientWidth - layout.contentSize.cx) / 2;
  const int32_t top = (kClientHeight - 88 - layout.contentSize.cy) / 2;
  const std::string size = std::to_string(layout.leftSize.cx) + "x" + std::to_string(layout.leftSize.cy);
  all.clear();
  for (const std::string& line : recording->recorded()) all += line + "\n";
  EXPECT_NE(all.find("pdfPage 0 " + size + " src 0,0 " + size + " at " + std::to_string(left) + "," +
                     std::to_string(top)),
            std::string::npos)
      << all;
  // The right page starts where the left one ends plus the gap, at the same height.
  EXPECT_NE(all.find("pdfPage 1 " + size + " src 0,0 " + size + " at " +
                     std::to_string(left + layout.leftSize.cx + layout.gap) + "," + std::to_string(top)),
            std::string::npos)
      << all;
}

// Only the result of the open is compared for each case; the calls after it have no expected
// values and must simply return.
TEST_F(PdfPlayerTest, HostileDocumentsFailTheOpenOrOpenAsMuPdfCan) {
  pdftest::TestPdf locked;
  // Open passes no password to the player, so the encrypted book has to be refused.
  locked.userPassword = "secret";
  struct Case {
    const char* name;
    std::string pdf;
    bool opens;
  };
  // The page tree without pages cannot pass the page count check in Open, and the repeated byte is
  // no PDF at all. The huge tree is valid, so it must open.
  const Case cases[] = {
      {"locked.bpdf", pdftest::MakeTestPdf(locked), false},
      {"zero.bpdf", pdftest::MakeEmptyPdf(), false},
      {"garbage.bpdf", std::string(5000, '\x7f'), false},
      {"huge.bpdf", pdftest::MakeHugePageTreePdf(), true},
  };
  for (const Case& c : cases) {
    CPdfPlayer player(Book(c.name, c.pdf));
    EXPECT_EQ(Open(player, {.twoPages = true}), c.opens) << c.name;
    // Whatever happened, every operation stays safe.
    player.GoTo(kGoLastPage, 0, u"");
    player.SetZoom(3.0);
    // Far more than any content here, so the view has to stop at the edge, also when no page was
    // opened.
    player.ScrollBy(100000, 100000);
    player.DrawPage(&dc, RECT{0, 0, kClientWidth, kClientHeight});
    player.CloseBook();
  }
  CPdfPlayer huge(Book("huge.bpdf", pdftest::MakeHugePageTreePdf()));
  ASSERT_TRUE(Open(huge, {}));
  EXPECT_EQ(huge.GetPageCount(), 100000);
  huge.GoTo(kGoLastPage, 0, u"");
  // The last of 100,000 pages, counted from 0. This player shows single pages, so no pairing
  // changes the index.
  EXPECT_EQ(huge.GetShownPage(), 99999);

  // A damaged copy opens as MuPDF repairs it, or not at all; every page
  // that opens draws.
  CPdfPlayer damaged(Book("damaged.bpdf", pdftest::Damage(*tenPages)));
  if (Open(damaged, {})) {
    // The count is the one the player reports for the repaired document, which need not be ten.
    for (int32_t page = 0; page < damaged.GetPageCount(); ++page) {
      damaged.GoTo(kGoPageIndex, page, u"");
      damaged.DrawPage(&dc, RECT{0, 0, kClientWidth, kClientHeight});
    }
  }
}

TEST_F(PdfPlayerTest, DeletingTheBookRemovesItsCompanionAndNotes) {
  const std::u16string path = Book("deleted.bpdf", *tenPages);
  // The notes file adds its extension to the full name, giving "deleted.bpdf.bri", while the
  // companion replaces the extension, giving "deleted.hsc". Deleting has to handle both forms.
  const std::filesystem::path bri = std::filesystem::path(path + u".bri");
  { std::ofstream(bri) << "notes"; }
  CPdfPlayer player(path);
  ASSERT_TRUE(Open(player, {}));
  // Called while the book is open, so the player must also close it, as the last check shows.
  player.DeleteBookFiles();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path)));
  EXPECT_FALSE(std::filesystem::exists(books->path() / "deleted.hsc"));
  EXPECT_FALSE(std::filesystem::exists(bri));
  EXPECT_FALSE(player.IsOpened());
}

TEST_F(PdfPlayerTest, TheFactoryMakesPdfPlayersByExtension) {
  ReaderServices factory;
  RegisterPdfPlayer(factory);
  PlayerCache players(factory);
  // The upper-case extension shows that the choice of player ignores case.
  const std::u16string path = Book("factory.BPDF", *tenPages);
  COstra* player = players.GetPlayerForBook(path);
  EXPECT_NE(dynamic_cast<CPdfPlayer*>(player), nullptr);
  // Asking again for the same path gives the same player, not a second one on the same file.
  EXPECT_EQ(players.GetPlayerForBook(path), player);
}

// Pictures of the views, written where the build keeps its test output,
// for the developer to look at; the test checks only that pages were drawn.
TEST_F(PdfPlayerTest, ViewsAreDrawnToPictures) {
  struct Shot {
    const char* name;
    View view;
    int32_t page;
    double zoom;
    bool adult = false;
  };
  // The pages are indexes from 0. Page 3 of the 50 % shot is landscape, and the wide shot pairs
  // portrait page 6 with landscape page 7.
  const Shot shots[] = {
      {"one-page", {}, 2, 1.0},
      {"one-page-adult", {}, 0, 1.0, true},
      {"two-page-adult", {.twoPages = true}, 0, 1.0, true},
      {"one-page-zoom-150", {}, 2, 1.5},
      {"one-page-zoom-50", {}, 3, 0.5},
      {"two-page-ltr", {.twoPages = true}, 4, 1.0},
      {"two-page-ltr-first-alone", {.twoPages = true, .firstSide = 1}, 0, 1.0},
      {"two-page-rtl", {.twoPages = true, .direction = 1, .firstSide = 1}, 2, 1.0},
      {"two-page-rtl-zoom-200", {.twoPages = true, .direction = 1, .firstSide = 1}, 2, 2.0},
      {"two-page-wide-zoom-120", {.twoPages = true, .wide = true}, 6, 1.2},
  };
  const std::filesystem::path folder = LUMENO_SHOT_DIR;
  std::filesystem::create_directories(folder);
  std::unique_ptr<lumeno::Bitmap> surface = lumeno::Bitmap::create(kClientWidth, kClientHeight);
  lumeno::DeviceContext target;
  target.selectBitmap(surface.get());
  for (const Shot& shot : shots) {
    // No companion is written, so the adult mark in these shots comes from the book's own
    // metadata.
    CPdfPlayer player(Book(std::string("shot-") + shot.name + ".bpdf", *tenPages, {}, shot.adult));
    player.SetShowImageRatio(true);
    player.SetShowImagePage(true);
    ASSERT_TRUE(Open(player, shot.view));
    player.GoTo(kGoPageIndex, shot.page, u"");
    player.SetZoom(shot.zoom);
    // The surface is shared by all shots, so it is painted over first and nothing of an earlier
    // picture can pass for this one.
    surface->fill(0xFF000000);
    player.DrawPage(&target, RECT{0, 0, kClientWidth, kClientHeight});
    // A page, not the page area, shows right of the middle.
    EXPECT_NE(surface->pixel(kClientWidth / 2 + 100, 200), lumeno::pixelOf(0xF2FAFC)) << shot.name;
    EXPECT_TRUE(lumeno::writePng(*surface, folder / (std::string(shot.name) + ".png"))) << shot.name;
  }
}

}  // namespace
}  // namespace Qorin
