// The EPUB and KPC players over the scripted package reader and scripted
// reading notes: the open steps, metadata, page moves, relayouts, hit tests
// and links, bookmarks, highlights and what reaches the engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "book_archives.h"
#include "fake_epub_reader.h"
#include "fake_read_info_context.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader/book_types.h"
#include "reader_epub/epub_player.h"
#include "reader_epub/kpc_player.h"
#include "reader_epub/register_players.h"
#include "reader_font.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using fakes::fakeApi;
using fakes::fakeLog;
using fakes::FakeNotes;

// 10 + 5 + 1 pages of 100 objects each at 170 x 340 pixels with a 17-pixel
// font; two items carry anchors.
fakes::FakeBook sixteenPages() {
  fakes::FakeBook book;
  book.items = {
      {u"one.xhtml", 1000, {{u"start", 0}}}, {u"two.xhtml", 500, {{u"middle", 250}}}, {u"three.xhtml", 100, {}}};
  return book;
}

class Players : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::setFakeBook(sixteenPages());
    services.readInfo = [this](COstraNav&, std::u16string_view, std::u16string_view) {
      auto made = std::make_unique<FakeNotes>(notesTemplate);
      notes = made.get();
      return made;
    };
  }

  std::u16string bookFile(const char* name,
                          const std::vector<lumeno::bookpackage::Entry>& entries = fakes::minimalBookEntries()) {
    const auto file = scratch.path() / name;
    fakes::writeArchive(file, entries);
    return file.u16string();
  }

  // Sets the player up as the reading host does and runs the open steps;
  // the client size gives a one-page text area of 170 x 340 pixels.
  bool open(COstra& player, bool twoPages = false) {
    player.UseServices(services);
    player.SetMessageCallback([this](int32_t id, int32_t) { messages.push_back(id); });
    player.SetLogCallback([this](std::u16string_view text) { logs.emplace_back(text.begin(), text.end()); });
    player.SetDC(&dc);
    player.SetClientSize(twoPages ? 640 : 320, 573);
    player.SetBaseFont(fakes::ReaderFont(u"Nanum Myeongjo", 17));
    player.SetLineSpace(27);
    player.SetTwoPageView(twoPages);
    player.SetProgressCallback([this](int32_t percent) { progress.push_back(percent); });
    return player.IsReady() && player.PrepareBook() && player.ReadBook() && player.BuildBook() && player.Paginate() > 0;
  }

  // What the engine is asked to draw when the player shows `page` in a
  // 640 x 613 spread on the bitmap selected into dc.
  std::vector<std::string> drawnAt(CEpubPlayer& player, int32_t page) {
    player.GoTo(kGoPageIndex, page, u"");
    fakeLog().calls.clear();
    player.DrawPage(&dc, RECT{0, 0, 640, 613});
    return fakeLog().calls;
  }

  lumeno::testing::ScratchFolder scratch;
  lumeno::DeviceContext dc;
  FakeNotes notesTemplate;
  FakeNotes* notes = nullptr;
  ReaderServices services;
  std::vector<int32_t> messages;
  std::vector<std::string> logs;
  std::vector<int32_t> progress;
};

TEST_F(Players, OpenStepsReportProgressAndNameTheBook) {
  CEpubPlayer epub(bookFile("루메노 책.epub"), fakeApi());
  EXPECT_EQ(epub.GetTitle(), u"루메노 책");
  EXPECT_EQ(epub.GetAuthor(), u"");
  EXPECT_EQ(epub.GetBookType(), 21);
  EXPECT_EQ(epub.GetViewKind(), kViewNone);
  ASSERT_TRUE(open(epub));
  EXPECT_EQ(progress, (std::vector<int32_t>{5, 10, 20, 44, 67, 90, 90}));
  EXPECT_EQ(epub.GetPageCount(), 16);
  EXPECT_EQ(epub.GetViewKind(), kViewEpub);
  EXPECT_EQ(fakeLog().pageSize.cx, 170);
  EXPECT_EQ(fakeLog().pageSize.cy, 340);
  epub.CloseBook();
  EXPECT_FALSE(epub.IsOpened());
  EXPECT_FALSE(epub.GoTo(kGoNextPage, 0, u""));
  EXPECT_EQ(fakeLog().livingReaders, 0);

  progress.clear();
  fakes::setFakeBook(sixteenPages());
  CKpcPlayer kpc(bookFile("book.kpub"), fakeApi());
  EXPECT_EQ(kpc.GetBookType(), 22);
  EXPECT_EQ(kpc.GetTitle(), u"");  // no companion beside it
  ASSERT_TRUE(open(kpc));
  EXPECT_EQ(progress, (std::vector<int32_t>{5, 10, 20, 44, 67, 90, 90}));
  EXPECT_EQ(logs, (std::vector<std::string>{"MakeBook S"}));
}

// A stop asked while the engine lays the first content file out ends the
// open at the engine's next poll: no layout is finished, no page counted,
// and no content file is told as refused.
TEST_F(Players, AStopAskedDuringTheLayoutEndsTheOpenAtTheNextPoll) {
  CEpubPlayer epub(bookFile("book.epub"), fakeApi());
  int32_t polls = 0;
  epub.SetStopQuestion([&] { return ++polls > 1; });
  EXPECT_FALSE(open(epub));
  EXPECT_EQ(epub.GetPageCount(), 0);
  EXPECT_EQ(messages, std::vector<int32_t>{});
  EXPECT_EQ(std::ranges::count(fakeLog().calls, "loadAround"), 1);
  epub.CloseBook();
}

TEST_F(Players, KpcReadsItsCompanionWhateverTheExtensionsCase) {
  std::string error;
  ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(
      scratch.path() / "101.HSC", {{"cover.txt", "x"}},
      {{"title", "케이피씨 책"}, {"author", "지은이"}, {"adult", "Y"}, {"user_id", "m1"}, {"isbn", "978"}}, &error))
      << error;
  CKpcPlayer kpc(bookFile("101.kpub"), fakeApi());
  EXPECT_EQ(kpc.GetTitle(), u"케이피씨 책");
  EXPECT_EQ(kpc.GetAuthor(), u"지은이");
  EXPECT_TRUE(kpc.IsAdult());
  EXPECT_EQ(kpc.CompanionPath(), (scratch.path() / "101.HSC").u16string());
  kpc.DeleteBookFiles();
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "101.HSC"));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "101.kpub"));
}

TEST_F(Players, BooksThatCannotBeReadFailTheirOpenStep) {
  // A book file that is not there, or that is no archive: the failed open
  // names the message it gave as its cause.
  lumeno::testing::writeFile(scratch.path() / "cut.kpub", "PK\x03\x04 cut short");
  for (const char* name : {"missing.kpub", "cut.kpub"}) {
    messages.clear();
    CKpcPlayer unreadable((scratch.path() / name).u16string(), fakeApi());
    unreadable.SetMessageCallback([this](int32_t id, int32_t) { messages.push_back(id); });
    EXPECT_TRUE(unreadable.PrepareBook()) << name;
    EXPECT_FALSE(unreadable.ReadBook()) << name;
    EXPECT_EQ(messages, (std::vector<int32_t>{75})) << name;
    EXPECT_FALSE(unreadable.BuildBook()) << name;
    EXPECT_EQ(unreadable.GetStateValue(), 75) << name;
    unreadable.CloseBook();
  }

  auto damaged = fakes::minimalBookEntries();
  damaged.erase(damaged.begin() + 1);  // no container
  for (const char* name : {"damaged.epub", "damaged.kpub"}) {
    std::unique_ptr<COstra> player;
    if (std::string(name).ends_with(".epub"))
      player = std::make_unique<CEpubPlayer>(bookFile(name, damaged), fakeApi());
    else
      player = std::make_unique<CKpcPlayer>(bookFile(name, damaged), fakeApi());
    EXPECT_FALSE(open(*player)) << name;
    player->CloseBook();
    EXPECT_EQ(player->GetViewKind(), kViewNone);
    EXPECT_EQ(player->HitTestPage(POINT{100, 200}), 0);
  }
}

TEST_F(Players, PageMovesKeepSpreadsOnEvenPages) {
  struct Case {
    bool twoPages;
    int32_t from, code, value, expected;
  };
  const Case cases[] = {
      {false, 5, kGoFirstPage, 0, 0},
      {false, 5, kGoNextPage, 0, 6},
      {false, 15, kGoNextPage, 0, 15},
      {false, 0, kGoPreviousPage, 0, 0},
      {false, 5, kGoLastPage, 0, 15},
      {false, 0, kGoPageIndex, 7, 7},
      {false, 0, kGoPageIndexToo, 99, 15},
      {false, 0, kGoPosition, 1234, 12},
      {false, 9, kGoPosition, 0, 0},
      {false, 9, kGoRelayoutFont, 0, 0},
      {false, 9, kGoRelayoutFont, kStayPosition, 9},
      {false, 9, kGoAfterPaginate, 0, 9},
      {false, 9, kGoAnchor, 0, 9},
      {true, 4, kGoNextPage, 0, 6},
      {true, 13, kGoNextPage, 0, 14},
      {true, 14, kGoNextPage, 0, 14},
      {true, 1, kGoPreviousPage, 0, 0},
      {true, 4, kGoPreviousPage, 0, 2},
      {true, 0, kGoLastPage, 0, 14},
      {true, 0, kGoPageIndex, 7, 6},
      {true, 0, kGoPosition, 1234, 12},
      {true, 0, kGoPosition, 1334, 12},
      {true, 9, kGoPosition, 0, 0},
  };
  CEpubPlayer player(bookFile("moves.epub"), fakeApi());
  for (bool twoPages : {false, true}) {
    fakes::setFakeBook(sixteenPages());
    player.CloseBook();
    ASSERT_TRUE(open(player, twoPages));
    ASSERT_EQ(player.GetPageCount(), 16);
    for (const Case& c : cases) {
      if (c.twoPages != twoPages) continue;
      player.GoTo(kGoPageIndex, c.from, u"");
      ASSERT_TRUE(player.GoTo(c.code, c.value, u""));
      EXPECT_EQ(player.GetCurrentPage(), c.expected) << c.twoPages << " " << c.from << " " << c.code << " " << c.value;
    }
  }
}

TEST_F(Players, TheLastSpreadOfAnOddPageCountHoldsOnlyItsLeftPage) {
  fakes::FakeBook odd = sixteenPages();
  odd.items.push_back({u"four.xhtml", 100, {}});  // 17 pages
  fakes::setFakeBook(odd);
  CKpcPlayer player(bookFile("odd.kpub"), fakeApi());
  ASSERT_TRUE(open(player, true));
  ASSERT_EQ(player.GetPageCount(), 17);
  player.GoTo(kGoLastPage, 0, u"");
  EXPECT_EQ(player.GetCurrentPage(), 16);
  EXPECT_FALSE(player.CanGoForward());
  EXPECT_TRUE(player.CanGoBack());
  player.GoTo(kGoPageIndex, 14, u"");
  EXPECT_TRUE(player.CanGoForward());
  player.GoTo(kGoNextPage, 0, u"");
  EXPECT_EQ(player.GetCurrentPage(), 16);
  // Only the left page is drawn.
  fakeLog().calls.clear();
  auto surface = lumeno::Bitmap::create(640, 613);
  dc.selectBitmap(surface.get());
  player.DrawPage(&dc, RECT{0, 0, 640, 613});
  dc.selectBitmap(nullptr);
  EXPECT_EQ(fakeLog().calls, (std::vector<std::string>{"draw 16 75,65,245,465"}));
}

// A book whose pages run right to left shows a spread's first page on the
// right, and a click there is on that page.
TEST_F(Players, PagesRunningRightToLeftPutTheFirstPageOnTheRight) {
  for (const auto& [progression, firstBox, secondBox] :
       {std::tuple{u"", "75,65,245,465", "395,65,565,465"}, {u"rtl", "395,65,565,465", "75,65,245,465"}}) {
    fakes::FakeBook book = sixteenPages();
    book.pageProgression = progression;
    fakes::setFakeBook(book);
    CEpubPlayer player(bookFile("spread.epub"), fakeApi());
    ASSERT_TRUE(open(player, true));
    fakeLog().calls.clear();
    auto surface = lumeno::Bitmap::create(640, 613);
    dc.selectBitmap(surface.get());
    player.DrawPage(&dc, RECT{0, 0, 640, 613});
    dc.selectBitmap(nullptr);
    EXPECT_EQ(fakeLog().calls,
              (std::vector<std::string>{std::string("draw 0 ") + firstBox, std::string("draw 1 ") + secondBox}));
  }
}

// A pre-paginated page shown alone is drawn into the one-page box, without
// the spread's divider, and its footer is the one-page view's.
TEST_F(Players, APageShownAloneTakesTheWholeSpread) {
  fakes::FakeBook book = sixteenPages();
  book.alonePages = {0};
  fakes::setFakeBook(book);
  CEpubPlayer player(bookFile("alone.epub"), fakeApi());
  ASSERT_TRUE(open(player, true));
  auto surface = lumeno::Bitmap::create(640, 613);
  dc.selectBitmap(surface.get());
  EXPECT_EQ(drawnAt(player, 0), (std::vector<std::string>{"draw 0 75,65,565,465"}));
  // The divider's shade stands between the two pages of any other spread.
  const uint32_t middle = surface->pixel(318, 300);
  EXPECT_EQ(drawnAt(player, 2), (std::vector<std::string>{"draw 2 75,65,245,465", "draw 3 395,65,565,465"}));
  EXPECT_NE(surface->pixel(318, 300), middle);
  dc.selectBitmap(nullptr);
}

// Two pre-paginated pages of a spread meet at its middle, without the gap
// or divider between text pages; a spread of text pages keeps both.
TEST_F(Players, PrePaginatedPagesOfASpreadMeetInTheMiddle) {
  fakes::FakeBook book = sixteenPages();
  book.fixedPages = {{0, SIZE{900, 600}}, {1, SIZE{900, 600}}, {2, SIZE{300, 900}}, {3, SIZE{300, 900}}};
  fakes::setFakeBook(book);
  CEpubPlayer player(bookFile("joined.epub"), fakeApi());
  ASSERT_TRUE(open(player, true));
  auto surface = lumeno::Bitmap::create(640, 613);
  dc.selectBitmap(surface.get());
  EXPECT_EQ(drawnAt(player, 0), (std::vector<std::string>{"draw 0 75,65,320,465", "draw 1 320,65,565,465"}));
  EXPECT_EQ(surface->pixel(319, 300), surface->pixel(320, 300)) << "no divider between them";
  // Narrow pages keep their side of the middle.
  EXPECT_EQ(drawnAt(player, 2), (std::vector<std::string>{"draw 2 187,65,320,465", "draw 3 320,65,453,465"}));
  EXPECT_EQ(drawnAt(player, 4), (std::vector<std::string>{"draw 4 75,65,245,465", "draw 5 395,65,565,465"}));
  dc.selectBitmap(nullptr);
}

// The engine learns whether the window is taller than wide, where books
// that ask for spreads only in landscape show their pages one at a time.
TEST_F(Players, TheEngineLearnsTheWindowsOrientation) {
  CEpubPlayer player(bookFile("orientation.epub"), fakeApi());
  ASSERT_TRUE(open(player, true));
  EXPECT_FALSE(fakeLog().portraitWindow);
  player.SetClientSize(500, 900);
  player.Paginate();
  EXPECT_TRUE(fakeLog().portraitWindow);
  player.SetClientSize(900, 500);
  player.Paginate();
  EXPECT_FALSE(fakeLog().portraitWindow);
}

TEST_F(Players, RelayoutsKeepTheShownPositionAndResizingBackPaginatesAsAtFirst) {
  CEpubPlayer player(bookFile("relayout.epub"), fakeApi());
  ASSERT_TRUE(open(player, true));
  const int32_t firstCount = player.GetPageCount();
  player.GoTo(kGoPageIndex, 12, u"");  // object 1200, the middle of two.xhtml
  // A wider window, then the first size again.
  player.SetClientSize(1000, 573);
  EXPECT_LT(player.Paginate(), firstCount);
  player.SetClientSize(640, 573);
  EXPECT_EQ(player.Paginate(), firstCount);
  EXPECT_EQ(fakeLog().pageSize.cx, 170);
  EXPECT_EQ(player.GetCurrentPage(), 12);

  // A wider margin through -13: fewer objects a page, the same object shown.
  player.SetWidthMargin(10);
  ASSERT_TRUE(player.GoTo(kGoRelayoutMargins, kStayPosition, u""));
  EXPECT_EQ(fakeLog().pageSize.cx, 150);
  EXPECT_GT(player.GetPageCount(), firstCount);
  // The spread begins with the page holding it, odd or even.
  const int32_t page = player.GetCurrentPage();
  EXPECT_LE(player.Engine()->GetMarkablePosition(PageIndex{page}), MarkablePosition{1200});
  EXPECT_GT(player.Engine()->GetMarkablePosition(PageIndex{page + 1}), MarkablePosition{1200});

  // A bigger font through -5 keeps the spread's first object on its left page.
  const MarkablePosition shown = player.Engine()->GetMarkablePosition(PageIndex{player.GetCurrentPage()});
  player.SetBaseFont(fakes::ReaderFont(u"Nanum Myeongjo", 34));
  ASSERT_TRUE(player.GoTo(kGoRelayoutFont, kStayPosition, u""));
  EXPECT_EQ(fakeLog().fontSize, u"34px");
  EXPECT_LE(player.Engine()->GetMarkablePosition(PageIndex{player.GetCurrentPage()}), shown);
  EXPECT_GT(player.Engine()->GetMarkablePosition(PageIndex{player.GetCurrentPage() + 1}), shown);
}

TEST_F(Players, HitTestsAndLinksUseThePageUnderThePoint) {
  fakes::FakeBook book = sixteenPages();
  // Page coordinates inside the text boxes.
  book.regions = {
      {0, RECT{0, 0, 50, 20}, 33, u"https://example.com/a#b", u""},
      {0, RECT{0, 20, 50, 40}, 3, u"two.xhtml#middle", u""},
      {0, RECT{0, 40, 50, 60}, 3, u"two.xhtml#nowhere", u""},
      {0, RECT{0, 60, 50, 80}, 3, u"one.xhtml", u""},
      {0, RECT{0, 80, 50, 100}, 4, u"", u"OEBPS/dot.png"},
      {1, RECT{0, 0, 50, 20}, 5, u"mailto:a@example.com", u"OEBPS/dot.png"},
  };
  fakes::setFakeBook(book);
  CEpubPlayer player(bookFile("links.epub"), fakeApi());
  ASSERT_TRUE(open(player, true));
  // Client points: the boxes start 88 pixels lower than they are drawn.
  const POINT left{75, 153};
  const POINT right{(640 + 150) / 2, 153};
  struct Case {
    POINT point;
    int32_t kind;
    bool link;
    int32_t position;
    std::u16string target;
  };
  const Case cases[] = {
      {{left.x + 5, left.y + 5}, 33, true, 0, u"https://example.com/a#b"},
      {{left.x + 5, left.y + 25}, 3, true, 1200, u"two.xhtml"},
      {{left.x + 5, left.y + 45}, 3, false, 0, u""},
      // A link to the first page leads to position 0.
      {{left.x + 5, left.y + 65}, 3, true, 0, u"one.xhtml"},
      {{left.x + 5, left.y + 85}, 4, false, 0, u""},
      {{right.x + 5, right.y + 5}, 5, true, 0, u"mailto:a@example.com"},
      {{left.x + 60, left.y + 5}, 0, false, 0, u""},
      // In the title band and between the pages: nothing.
      {{left.x + 5, 100}, 0, false, 0, u""},
      {{right.x - 5, right.y + 5}, 0, false, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(player.HitTestPage(c.point), c.kind);
    LinkTarget link;
    link.position = -7;
    EXPECT_EQ(player.ClickLink(c.point, link), c.link);
    if (c.link) {
      EXPECT_EQ(link.target, c.target);
      if (!c.target.starts_with(u"http") && !c.target.starts_with(u"mailto")) {
        EXPECT_EQ(link.position, c.position);
      }
    }
  }
  std::u16string name;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(player.HitTestContent(POINT{left.x + 5, left.y + 85}, name, bytes));
  EXPECT_EQ(name, u"OEBPS/dot.png");
  EXPECT_EQ(bytes.size(), fakes::palettePng().size());
  EXPECT_FALSE(player.HitTestContent(POINT{left.x + 5, left.y + 25}, name, bytes));
  EpubObjectInfo info{};
  EXPECT_TRUE(player.ObjectAtPoint(0, POINT{right.x + 5, right.y + 5}, info));
  EXPECT_EQ(fakeLog().calls.back(), "getObjectInfo 1 5,5 anyX 1");
}

TEST_F(Players, TheBookmarkButtonTogglesByWhatThePageHolds) {
  CEpubPlayer player(bookFile("marks.epub"), fakeApi());
  ASSERT_TRUE(open(player, true));
  ASSERT_NE(notes, nullptr);
  player.GoTo(kGoPageIndex, 4, u"");
  EXPECT_FALSE(player.IsPageBookmarked());
  // The right-hand page of the spread is marked.
  EXPECT_TRUE(player.AddBookmark(0));
  ASSERT_EQ(notes->bookmarks.size(), 1u);
  EXPECT_EQ(notes->bookmarks[0].page, 5);
  EXPECT_EQ(notes->bookmarks[0].position, 500);
  EXPECT_EQ(notes->bookmarks[0].totalPositions, 1600);
  EXPECT_TRUE(player.IsPageBookmarked());
  player.GoTo(kGoNextPage, 0, u"");
  EXPECT_FALSE(player.IsPageBookmarked());
  player.GoTo(kGoPreviousPage, 0, u"");
  // Pressed again: removed.
  EXPECT_FALSE(player.AddBookmark(0));
  EXPECT_TRUE(notes->bookmarks.empty());
  EXPECT_FALSE(player.IsPageBookmarked());

  // A failed insert answers no, deletes nothing and is told.
  notes->bookmarks.push_back(BookmarkItem{1600, 100, 1, u"", u""});
  notes->insertFails = true;
  notes->calls.clear();
  EXPECT_FALSE(player.AddBookmark(0));
  EXPECT_EQ(notes->calls, (std::vector<std::string>{"addBookmark 5 500"}));
  EXPECT_EQ(notes->bookmarks.size(), 1u);
  EXPECT_EQ(messages, (std::vector<int32_t>{kMessageBookmarksNotSaved}));
  messages.clear();

  // The last spread of the book still finds its bookmark.
  player.GoTo(kGoLastPage, 0, u"");
  notes->bookmarks.push_back(BookmarkItem{1600, 1500, 15, u"", u""});
  EXPECT_TRUE(player.IsPageBookmarked());

  // Without the library: message 49, nothing stored.
  notes->library = false;
  EXPECT_FALSE(player.AddBookmark(0));
  EXPECT_EQ(messages, (std::vector<int32_t>{49}));
}

TEST_F(Players, WithoutReadingNotesABookmarkReportsTheMissingLibrary) {
  services.readInfo = {};
  CKpcPlayer player(bookFile("nonotes.kpub"), fakeApi());
  ASSERT_TRUE(open(player));
  EXPECT_FALSE(player.AddBookmark(0));
  EXPECT_EQ(messages, (std::vector<int32_t>{49}));
  EXPECT_TRUE(player.GetBookmarkList().empty());
  ASSERT_TRUE(player.GoTo(kGoLastRead, 0, u""));
  EXPECT_EQ(player.GetCurrentPage(), 0);
}

TEST_F(Players, TheLastReadPlaceKeepsTheFigureTheFooterShows) {
  // 16 pages of 100 objects: a page or a spread counts up to its end, and
  // the last one is the whole book.
  struct Case {
    bool twoPages;
    int32_t go, page;
    double expected;
  };
  const Case cases[] = {
      {false, kGoFirstPage, 0, 6.25}, {false, kGoPageIndex, 7, 50.0}, {false, kGoLastPage, 0, 100.0},
      {true, kGoFirstPage, 0, 12.5},  {true, kGoPageIndex, 7, 50.0},  {true, kGoLastPage, 0, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.twoPages ? "spread " : "page ") << c.go << " " << c.page);
    fakes::setFakeBook(sixteenPages());
    CEpubPlayer player(bookFile("shown.epub"), fakeApi());
    ASSERT_TRUE(open(player, c.twoPages));
    ASSERT_TRUE(player.GoTo(c.go, c.page, u""));
    player.SaveReadPosition();
    EXPECT_DOUBLE_EQ(notes->savedPercent, c.expected);
  }
}

TEST_F(Players, LastReadPositionAndHighlightsGoThroughTheNotes) {
  notesTemplate.lastRead = 1250;
  CKpcPlayer player(bookFile("notes.kpub"), fakeApi());
  ASSERT_TRUE(open(player, true));
  ASSERT_TRUE(player.GoTo(kGoLastRead, 0, u""));
  EXPECT_EQ(player.GetCurrentPage(), 12);
  player.SaveReadPosition();

  player.AddScrap(HighlightRecord{kNoteHighlight, 10, 20, 0x00FF00, 100, u""}, true);
  player.ModifyScrap(HighlightRecord{kNoteHighlight, 10, 20, 0x00FF00, 100, u"memo"});
  player.ModifyScrap(HighlightRecord{kNoteMemo, 10, 20, 0x00FF00, 100, u"memo 2"});
  EXPECT_EQ(notes->calls, (std::vector<std::string>{"save 12", "addScrap 2 10 20 text 10-20 ", "removeScrap 2 10 20",
                                                    "addScrap 3 10 20 text 10-20 memo", "updateMemo 3 10 20"}));
  EXPECT_EQ(player.GetSelectedText(3, 7), u"text 3-7");
  // Selections are drawn into each page box of the spread, with the KPC
  // player's alpha: the engine paints the part on the page drawn there.
  const size_t before = fakeLog().calls.size();
  player.DrawSelectionBox(&dc, RECT{0, 0, 640, 613}, 1, 2, 0xFF);
  ASSERT_EQ(fakeLog().calls.size(), before + 2);
  EXPECT_EQ(fakeLog().calls.back(), "drawSelectionBox 395,65 1 2 200");
}

TEST_F(Players, DestinationsReachTheLastReadPlaceABookmarkAndStayForAnAnchor) {
  notesTemplate.lastRead = 1250;
  CEpubPlayer player(bookFile("destinations.epub"), fakeApi());
  ASSERT_TRUE(open(player));
  ASSERT_TRUE(player.Show(Destination::LastReadPlace()));
  EXPECT_EQ(player.GetCurrentPage(), 12);

  ASSERT_TRUE(player.Show(Destination::AtPage(PageIndex{4})));
  ASSERT_TRUE(player.AddBookmark(0));
  ASSERT_EQ(notes->bookmarks.size(), 1u);
  ASSERT_TRUE(player.Show(Destination::Last()));
  ASSERT_TRUE(player.Show(Destination::At(MarkablePosition{notes->bookmarks[0].position})));
  EXPECT_EQ(player.GetCurrentPage(), 4);

  // The EPUB family leaves anchors to links: the page stays.
  ASSERT_TRUE(player.Show(Destination::AtAnchor(u"middle")));
  EXPECT_EQ(player.GetCurrentPage(), 4);
}

TEST_F(Players, BackgroundAndAlignmentReachTheEngine) {
  CEpubPlayer player(bookFile("colours.epub"), fakeApi());
  player.SetBackground(u"black");
  player.SetTextAlign(8);
  ASSERT_TRUE(open(player));
  EXPECT_TRUE(fakeLog().drawOnly);
  EXPECT_EQ(fakeLog().drawOnlyColor, 0xFFFFFFu);
  EXPECT_TRUE(fakeLog().forceAlignment);
  EXPECT_EQ(fakeLog().forcedAlignment, 8);
  player.SetBackground(u"dgray");
  player.SetTextAlign(3);
  EXPECT_FALSE(fakeLog().drawOnly);
  EXPECT_EQ(fakeLog().drawOnlyColor, 0x969696u);
  EXPECT_FALSE(fakeLog().forceAlignment);
  EXPECT_EQ(fakeLog().forcedAlignment, 0);
}

TEST_F(Players, MemoIconsFollowTheMemosTheEngineReports) {
  fakes::FakeBook book = sixteenPages();
  book.drawRecords[0] = {{10, 20, 80, 70, 160, 90}, {30, 40, 80, 100, 120, 120}};
  fakes::setFakeBook(book);
  CScrap memo;
  memo.kind = kNoteMemo;
  memo.start = {10};
  memo.end = {20};
  notesTemplate.scraps = {memo};
  CEpubPlayer player(bookFile("memo.epub"), fakeApi());
  ASSERT_TRUE(open(player));
  player.SetBackground(u"white");
  auto surface = lumeno::Bitmap::create(320, 613);
  dc.selectBitmap(surface.get());
  player.DrawPage(&dc, RECT{0, 0, 320, 613});
  dc.selectBitmap(nullptr);
  // The icon's top-left corner at the memo's last rectangle's bottom-right.
  EXPECT_NE(surface->pixel(160, 90) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(surface->pixel(173, 104) & 0xFFFFFF, 0xC8C8C8u);
  EXPECT_EQ(surface->pixel(120 + 2, 120 + 2) & 0xFFFFFF, 0xC8C8C8u);  // no icon after the highlight
}

}  // namespace
}  // namespace Qorin

namespace Qorin {
namespace {

TEST(PlayerFactory, MakesEpubAndKpcPlayersByExtension) {
  ReaderServices services;
  RegisterEpubFamilyPlayers(services);
  PlayerCache players(services);
  struct Case {
    std::u16string path;
    bool epub, kpc;
  };
  const Case cases[] = {{u"/books/a.epub", true, false}, {u"/books/b.BPUB", true, false},
                        {u"/books/c.ppub", true, false}, {u"/books/d.epp", true, false},
                        {u"/books/e.kpub", false, true}, {u"/books/f.txt", false, false}};
  for (const Case& c : cases) {
    COstra* player = players.GetPlayerForBook(c.path);
    EXPECT_EQ(dynamic_cast<CEpubPlayer*>(player) != nullptr, c.epub);
    EXPECT_EQ(dynamic_cast<CKpcPlayer*>(player) != nullptr, c.kpc);
  }
}

}  // namespace
}  // namespace Qorin
