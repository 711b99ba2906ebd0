// Book pages over the fake engine: page mapping across loaded, refused and
// dropped items, cancelled loads, layout changes, drawing with scrap
// ranges, links and point queries.  The fake puts 10 objects on a page.
#include <gtest/gtest.h>

#include <algorithm>

#include "book_fixture.h"

namespace ilvane::testing {
namespace {

// Drives the reader's C interface against a fake engine and compares the answers with page and
// object numbers worked out by hand from item lengths. A book is a spine of items whose pages and
// objects are numbered straight through, so most expectations are an item's own index plus the
// pages or objects of the items before it. At the starting size and font a page takes 10 objects;
// doubling the height to 200 doubles that, and a 20px font halves it. The engine's call log takes
// no book argument, so books in one test share it, and a test clears it just before the step whose
// calls it compares.
std::string objects(int count) { return std::string(size_t(count), 'x'); }

// Looks for the exact call text anywhere in the log, so it suits checks where other calls may
// stand before or after the one of interest.
bool logged(const std::string& call) {
  const auto& calls = fake_engine::calls();
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Items of 3 pages (25 objects), 0 pages (the host refuses it) and 5 pages
// (45 objects).
class ThreeItemBook : public ::testing::Test {
 protected:
  // The load returns false because of b.xhtml, yet a.xhtml and Text/c.xhtml are laid out all the
  // same, and the tests below rely on both. The log is emptied last so that each test sees just
  // the calls it causes itself.
  void SetUp() override {
    EXPECT_FALSE(EpubReader_loadAll(reader(), nullptr, nullptr)) << "the refused item is reported";
    fake_engine::calls().clear();
  }
  EpubReader* reader() { return book.reader(); }
  // The hrefs are relative to the package folder, so the engine and the host see them with OEBPS/
  // in front. Empty text stands for an item the host refuses, not for an empty chapter.
  TestBook book{{{u"a.xhtml", objects(25)}, {u"b.xhtml", ""}, {u"Text/c.xhtml", objects(45)}}};
};

// The 3 pages of a.xhtml are book pages 0 to 2 and the 5 of Text/c.xhtml are 3 to 7, so page 7 is
// c's own page 7 - 3 = 4. Page 8 is the first one past the end.
TEST_F(ThreeItemBook, MapsBookPagesAcrossItems) {
  EXPECT_EQ(EpubReader_getPageCount(reader()), 8);
  struct Case {
    int32_t page;
    const char16_t* file;  // manifest href of the item holding it
    const char* drawn;     // what the engine is asked to draw
  };
  const Case cases[] = {
      {-1, u"a.xhtml", nullptr},  // a negative page names the first item, draws nothing
      {0, u"a.xhtml", "draw(OEBPS/a.xhtml,0)"},
      {2, u"a.xhtml", "draw(OEBPS/a.xhtml,2)"},
      {3, u"Text/c.xhtml", "draw(OEBPS/Text/c.xhtml,0)"},  // the refused item takes no page
      {7, u"Text/c.xhtml", "draw(OEBPS/Text/c.xhtml,4)"},
      {8, nullptr, nullptr},
  };
  RECT area{0, 0, 600, 100};
  for (const Case& c : cases) {
    // Cleared for each case, since the whole log is compared below and a draw from the case before
    // would make it fail.
    fake_engine::calls().clear();
    const char16_t* file = EpubReader_getFileName(reader(), c.page);
    // A null name is turned into a marker text first, because building a string from a null
    // pointer is undefined.
    EXPECT_EQ(file ? std::u16string(file) : u"(none)", c.file ? std::u16string(c.file) : u"(none)") << c.page;
    // This compares the two pointers, not the texts, so both functions must hand out the same
    // stored name, or null together.
    EXPECT_EQ(EpubReader_getContentByPage(reader(), c.page), file);
    EpubReader_draw(reader(), c.page, nullptr, &area, nullptr, nullptr);
    EXPECT_EQ(fake_engine::calls(), c.drawn ? std::vector<std::string>{c.drawn} : std::vector<std::string>{}) << c.page;
  }

  // The refused b.xhtml begins at page 3 and adds none, so Text/c.xhtml begins at 3 too. A package
  // path with a leading slash finds the same item, and an unknown href gives the page count, 8,
  // rather than an error value.
  const std::pair<const char16_t*, int32_t> before[] = {
      {u"a.xhtml", 0}, {u"b.xhtml", 3}, {u"Text/c.xhtml", 3}, {u"/OEBPS/Text/c.xhtml", 3}, {u"nowhere.xhtml", 8}};
  for (auto [href, pages] : before) EXPECT_EQ(EpubReader_getTotalPageBeforeContent(reader(), href), pages);
  EXPECT_EQ(EpubReader_getContentPageCount(reader(), u"a.xhtml"), 3);
  // Zero is the answer both for a refused item and for an unknown one, so a caller can't tell them
  // apart by this count.
  EXPECT_EQ(EpubReader_getContentPageCount(reader(), u"b.xhtml"), 0);
  EXPECT_EQ(EpubReader_getContentPageCount(reader(), u"nowhere.xhtml"), 0);
}

// Dropping an item frees the engine's document and tells the host, but the page count it had is
// kept. If the count fell to zero, Text/c.xhtml would move from page 3 to page 0 and page numbers
// held by the caller would point elsewhere.
TEST_F(ThreeItemBook, DroppedItemKeepsItsPagesAndTellsHost) {
  EpubReader_deleteContent(reader(), u"a.xhtml");
  EXPECT_TRUE(logged("deleteXhtml(OEBPS/a.xhtml)"));
  EXPECT_EQ(book.host().released, std::vector<std::u16string>{u"OEBPS/a.xhtml"});
  EXPECT_EQ(EpubReader_getContentPageCount(reader(), u"a.xhtml"), 3);
  EXPECT_EQ(EpubReader_getPageCount(reader()), 8);
  EXPECT_EQ(std::u16string(EpubReader_getFileName(reader(), 2)), u"a.xhtml") << "its pages still map to it";
  EXPECT_EQ(std::u16string(EpubReader_getFileName(reader(), 3)), u"Text/c.xhtml");
  RECT area{0, 0, 600, 100};
  fake_engine::calls().clear();
  EpubReader_draw(reader(), 3, nullptr, &area, nullptr, nullptr);
  EXPECT_EQ(fake_engine::calls(), std::vector<std::string>{"draw(OEBPS/Text/c.xhtml,0)"});

  // The reload succeeds because the item was dropped above. The second call returns false with no
  // engine call, so false here also covers an item that needed no loading, not just a failure.
  EXPECT_TRUE(EpubReader_loadContent(reader(), u"a.xhtml", nullptr, nullptr));
  fake_engine::calls().clear();
  EXPECT_FALSE(EpubReader_loadContent(reader(), u"a.xhtml", nullptr, nullptr)) << "already loaded";
  EXPECT_FALSE(EpubReader_loadContent(reader(), u"b.xhtml", nullptr, nullptr)) << "refused by the host";
  EXPECT_FALSE(EpubReader_loadContent(reader(), u"nowhere.xhtml", nullptr, nullptr));
  EXPECT_TRUE(fake_engine::calls().empty());
}

// The changes build on each other, so their order matters: the 20px font set first still holds
// when the page grows taller. An item that is laid out again by a font change is deleted from the
// engine and read anew.
TEST_F(ThreeItemBook, RelaysOutOneItemOrTheWholeBook) {
  EXPECT_TRUE(EpubReader_changeContentFont(reader(), u"Text/c.xhtml", u"Nanum Gothic", u"20px", u"24px", 0));
  EXPECT_EQ(fake_engine::calls(), (std::vector<std::string>{"changeFont(20px,0)", "deleteXhtml(OEBPS/Text/c.xhtml)",
                                                            "xhtml(OEBPS/Text/c.xhtml)"}));
  // At 20px a page takes 5 objects, so 45 objects make 9 pages. The book total stays at 8 until a
  // whole-book change counts again, and for that time it disagrees with the item counts.
  EXPECT_EQ(EpubReader_getContentPageCount(reader(), u"Text/c.xhtml"), 9);
  EXPECT_EQ(EpubReader_getPageCount(reader()), 8) << "one-item changes leave the total";

  EXPECT_TRUE(EpubReader_changeFont(reader(), u"Nanum Gothic", u"20px", u"24px", 0));
  // With 5 objects a page, the 25 objects of a.xhtml make 5 pages and the 45 of c make 9.
  EXPECT_EQ(EpubReader_getPageCount(reader()), 5 + 9);

  SIZE taller{600, 200};
  EXPECT_TRUE(EpubReader_changeClientSize(reader(), &taller));
  // The doubled height makes up for the 20px font, so a page takes 10 objects again and the counts
  // return to 3 and 5.
  EXPECT_EQ(EpubReader_getPageCount(reader()), 3 + 5);

  SIZE page{600, 100};
  EXPECT_TRUE(EpubReader_changeFontAndClientSize(reader(), u"Nanum Gothic", u"5px", u"8px", 0, &page));
  // At 5px and height 100 a page takes 20 objects: 25 objects need 2 pages and 45 need 3.
  EXPECT_EQ(EpubReader_getPageCount(reader()), 2 + 3);

  EXPECT_FALSE(EpubReader_changeContentClientSize(reader(), u"nowhere.xhtml", &page));
  EXPECT_FALSE(EpubReader_changeContentClientSize(reader(), u"b.xhtml", &page)) << "the host refuses it";
}

// Just the item holding the position is laid out at once; the others keep their old pages and are
// marked stale until a later call reaches them. Page numbers can therefore shift between calls,
// while object positions stay put.
TEST_F(ThreeItemBook, ANewPageSizeLaysOutTheItemAtThePositionFirstAndTheRestNearestFirst) {
  SIZE taller{600, 200};
  // Object 40 lies in c.xhtml (a.xhtml holds objects 0 to 24).
  EXPECT_TRUE(EpubReader_changeClientSizeAround(reader(), &taller, 40));
  // The page size is worked out once, and the loaded document is laid out again in place, without
  // the delete and second read that a font change causes.
  EXPECT_EQ(fake_engine::calls(),
            (std::vector<std::string>{"calcPageSize(600x200,0)", "relayoutDocument(OEBPS/Text/c.xhtml)"}));
  EXPECT_EQ(EpubReader_getContentPageCount(reader(), u"Text/c.xhtml"), 3);
  EXPECT_EQ(EpubReader_getContentPageCount(reader(), u"a.xhtml"), 3) << "its earlier pages stand until laid out";
  // The total mixes both sizes for now: 3 old pages of a.xhtml, and 3 new ones of c.xhtml, where
  // 45 objects go 20 to a page.
  EXPECT_EQ(EpubReader_getPageCount(reader()), 3 + 3);
  EXPECT_TRUE(EpubReader_isPageStale(reader(), 2));
  EXPECT_FALSE(EpubReader_isPageStale(reader(), 3));
  EXPECT_FALSE(EpubReader_isPageStale(reader(), 6)) << "past the end";
  // Positions hold while a.xhtml is stale: object 40 is on c.xhtml's first page.
  EXPECT_EQ(EpubReader_getPageMarkPosition(reader(), 40), 3);
  EXPECT_EQ(EpubReader_getMarkablePosition(reader(), 3), 25);

  fake_engine::calls().clear();
  // The last argument limits how many items are laid out and the result is how many still wait.
  // One item was stale, so none is left.
  EXPECT_EQ(EpubReader_layOutStale(reader(), 40, 1), 0);
  EXPECT_EQ(fake_engine::calls(), std::vector<std::string>{"relayoutDocument(OEBPS/a.xhtml)"});
  EXPECT_EQ(EpubReader_getPageCount(reader()), 2 + 3);
  // With a.xhtml down to 2 pages, c.xhtml now begins at page 2. Object 40 is its object 15, on the
  // first of its 20-object pages, so its book page moves from 3 to 2.
  EXPECT_EQ(EpubReader_getPageMarkPosition(reader(), 40), 2);
  EXPECT_FALSE(EpubReader_isPageStale(reader(), 0));
  EXPECT_EQ(EpubReader_layOutStale(reader(), 40, 0), 0) << "nothing left";

  // A whole-book change clears the marks; so does dropping the item.
  SIZE page{600, 100};
  // Back at 10 objects a page, a.xhtml holds position 0 and is laid out at once with 3 pages, so
  // page 3 is the first of the stale c.xhtml.
  EXPECT_TRUE(EpubReader_changeClientSizeAround(reader(), &page, 0));
  EXPECT_TRUE(EpubReader_isPageStale(reader(), 3));
  EXPECT_TRUE(EpubReader_changeClientSize(reader(), &taller));
  EXPECT_FALSE(EpubReader_isPageStale(reader(), 2));
  EXPECT_TRUE(EpubReader_changeClientSizeAround(reader(), &page, 0));
  // A dropped item must lose its mark as well, or the next call would still count it as waiting
  // and try to lay out a document the engine no longer has.
  EpubReader_deleteContent(reader(), u"Text/c.xhtml");
  EXPECT_FALSE(EpubReader_isPageStale(reader(), 3));
  EXPECT_EQ(EpubReader_layOutStale(reader(), 0, 0), 0);
}

// Object 25 lies in 2.xhtml, which the size change itself lays out. Of two items equally far away
// the later one goes first, giving 3, 1, 4, 0.
TEST(StaleItems, ManyItemsAreLaidOutOutwardsFromThePositionTheLaterFirst) {
  TestBook book{{{u"0.xhtml", objects(10)}, {u"1.xhtml", objects(10)}, {u"2.xhtml", objects(10)},
                 {u"3.xhtml", objects(10)}, {u"4.xhtml", objects(10)}}};
  ASSERT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  SIZE taller{600, 200};
  EXPECT_TRUE(EpubReader_changeClientSizeAround(book.reader(), &taller, 25));
  fake_engine::calls().clear();
  // One item is taken per call, and the count left falls by one each time.
  for (int32_t left : {3, 2, 1, 0}) EXPECT_EQ(EpubReader_layOutStale(book.reader(), 25, 1), left);
  EXPECT_EQ(fake_engine::calls(),
            (std::vector<std::string>{"relayoutDocument(OEBPS/3.xhtml)", "relayoutDocument(OEBPS/1.xhtml)",
                                      "relayoutDocument(OEBPS/4.xhtml)", "relayoutDocument(OEBPS/0.xhtml)"}));
}

// A slice bounded by time lays out at least one item however short the
// time, nearest to the position first, and all of them when time allows.
TEST(StaleItems, ASliceBoundedByTimeLaysOutOneItemAtLeastAndAllWithTime) {
  TestBook book{{{u"0.xhtml", objects(10)}, {u"1.xhtml", objects(10)}, {u"2.xhtml", objects(10)},
                 {u"3.xhtml", objects(10)}, {u"4.xhtml", objects(10)}}};
  ASSERT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  SIZE taller{600, 200};
  EXPECT_TRUE(EpubReader_changeClientSizeAround(book.reader(), &taller, 25));
  fake_engine::calls().clear();
  // With no time at all, one item is still laid out. A caller that repeats the call until it
  // returns 0 therefore always moves forward.
  EXPECT_EQ(EpubReader_layOutStaleWithin(book.reader(), 25, 0, nullptr, nullptr), 3);
  EXPECT_EQ(fake_engine::calls(), std::vector<std::string>{"relayoutDocument(OEBPS/3.xhtml)"});
  EXPECT_EQ(EpubReader_layOutStaleWithin(book.reader(), 25, 60'000'000, nullptr, nullptr), 0);
  EXPECT_FALSE(EpubReader_isPageStale(book.reader(), 0));
}

// Items of 2, 3, 1, 4 and 5 pages; object 25 lies in the second.
TEST(PendingItems, AnOpenLoadsUpToThePositionAndTheRestPaginatesAsAFullLoad) {
  const std::vector<SpineEntry> spine{{u"0.xhtml", objects(20)},
                                      {u"1.xhtml", objects(30)},
                                      {u"2.xhtml", objects(10)},
                                      {u"3.xhtml", objects(40)},
                                      {u"4.xhtml", objects(50)}};
  TestBook full{spine};
  ASSERT_TRUE(EpubReader_loadAll(full.reader(), nullptr, nullptr));
  std::vector<int32_t> fullPositions;
  // Page 15 is one past the last page and is included on purpose: asked there, the reader gives
  // the number of objects in the book, so the totals are compared too.
  for (int32_t page = 0; page <= 15; ++page) fullPositions.push_back(EpubReader_getMarkablePosition(full.reader(), page));

  TestBook book{spine};
  // The full load above wrote to the same log, so it has to be emptied before the calls of this
  // book are compared.
  fake_engine::calls().clear();
  std::vector<std::pair<int32_t, int32_t>> reports;
  // The lambda captures nothing so that it converts to a plain function pointer; the list it fills
  // travels through userData. Returning true lets the load go on.
  auto report = [](void* userData, int32_t total, int32_t done) {
    static_cast<std::vector<std::pair<int32_t, int32_t>>*>(userData)->emplace_back(total, done);
    return true;
  };
  // Unlike a full load, this one reads just the items up to the one holding object 25, here
  // 0.xhtml and 1.xhtml. The rest stay unread, with estimated pages.
  ASSERT_TRUE(EpubReader_loadAround(book.reader(), 25, report, &reports));
  EXPECT_EQ(fake_engine::calls(), (std::vector<std::string>{"xhtml(OEBPS/0.xhtml)", "xhtml(OEBPS/1.xhtml)"}));
  EXPECT_EQ(book.host().readPaths, (std::vector<std::u16string>{u"OEBPS/0.xhtml", u"OEBPS/1.xhtml"}))
      << "the waiting items are estimated from their sizes, not read";
  // The last report says 5 of 5 although two items were laid out, so a progress display still runs
  // to its end.
  EXPECT_EQ(reports.back(), std::make_pair(5, 5));
  // The waiting items are estimated from their bytes at the pages per byte
  // of the two laid out, which here is exact.
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), 15);
  // Pages 0 to 4 belong to the two items laid out; page 5 is the first whose place is an estimate.
  EXPECT_FALSE(EpubReader_isPageStale(book.reader(), 4));
  EXPECT_TRUE(EpubReader_isPageStale(book.reader(), 5));
  EXPECT_EQ(EpubReader_getPendingPosition(book.reader()), 50) << "the first waiting item begins after 20 + 30";
  EXPECT_EQ(EpubReader_getPageMarkPosition(book.reader(), 25), 2);
  EXPECT_EQ(fake_engine::calls().size(), 2u) << "a position in a laid-out item loads nothing";

  // A position past waiting items loads them first, in order, and no more.
  EXPECT_EQ(EpubReader_getPageMarkPosition(book.reader(), 75), 7);
  EXPECT_EQ(fake_engine::calls(), (std::vector<std::string>{"xhtml(OEBPS/0.xhtml)", "xhtml(OEBPS/1.xhtml)",
                                                            "xhtml(OEBPS/2.xhtml)", "xhtml(OEBPS/3.xhtml)"}));
  EXPECT_TRUE(EpubReader_isPageStale(book.reader(), 14));
  // With 3.xhtml laid out, the first waiting item is 4.xhtml, which begins after 20 + 30 + 10 + 40
  // objects.
  EXPECT_EQ(EpubReader_getPendingPosition(book.reader()), 100);
  EXPECT_EQ(EpubReader_getPendingPosition(full.reader()), INT32_MAX) << "nothing waits";
  EXPECT_EQ(EpubReader_getPendingPosition(nullptr), INT32_MAX);
  // A link into a waiting item loads it before counting its pages.
  EXPECT_NE(EpubReader_getLink(book.reader(), u"4.xhtml", u""), -1);
  EXPECT_TRUE(logged("xhtml(OEBPS/4.xhtml)"));
  EXPECT_EQ(EpubReader_layOutStale(book.reader(), 25, 0), 0);
  // Every page start must match the full load, whatever order the items were laid out in.
  for (int32_t page = 0; page <= 15; ++page)
    EXPECT_EQ(EpubReader_getMarkablePosition(book.reader(), page), fullPositions[size_t(page)]) << page;
}

TEST(PendingItems, AContentFileWaitsWhileItOrAnItemBeforeItWaits) {
  TestBook book{
      {{u"0.xhtml", objects(20)}, {u"1.xhtml", objects(30)}, {u"2.xhtml", objects(10)}, {u"3.xhtml", objects(40)}}};
  ASSERT_TRUE(EpubReader_loadAround(book.reader(), 25, nullptr, nullptr));
  // Items 2 and 3 wait; laying out 3 alone leaves its positions unknown
  // while 2 still waits before it.
  ASSERT_EQ(EpubReader_layOutStale(book.reader(), 60, 1), 1);
  fake_engine::calls().clear();
  // The count is of the items up to it that wait: 3 itself no longer does.
  const struct {
    const char16_t* href;
    bool waits;
    int32_t waiting;
  } cases[] = {{u"0.xhtml", false, 0}, {u"1.xhtml", false, 0}, {u"2.xhtml", true, 1},
               {u"3.xhtml", true, 1},  {u"9.xhtml", false, 0}, {nullptr, false, 0}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    // An item counts as pending when its place in the book is unsettled, even if it is itself laid
    // out: 3.xhtml still depends on the real length of 2.xhtml. Unknown and null hrefs answer
    // false and 0.
    EXPECT_EQ(EpubReader_isContentPending(book.reader(), cases[i].href), cases[i].waits) << "case " << i;
    EXPECT_EQ(EpubReader_getPendingCount(book.reader(), cases[i].href), cases[i].waiting) << "case " << i;
  }
  EXPECT_TRUE(fake_engine::calls().empty()) << "asking loads nothing";
  EXPECT_FALSE(EpubReader_isContentPending(nullptr, u"0.xhtml"));
  EXPECT_EQ(EpubReader_getPendingCount(nullptr, u"0.xhtml"), 0);
  EXPECT_EQ(EpubReader_layOutStale(book.reader(), 0, 0), 0);
  EXPECT_FALSE(EpubReader_isContentPending(book.reader(), u"3.xhtml"));
  EXPECT_EQ(EpubReader_getPendingCount(book.reader(), u"3.xhtml"), 0);
}

// The refusal of 1.xhtml comes to light when its turn to be laid out comes, not when the book is
// opened. Until then it is estimated like the other waiting items.
TEST(PendingItems, WaitingItemsAreLaidOutNearestFirstAndSurviveAWholeBookChange) {
  TestBook book{{{u"0.xhtml", objects(10)}, {u"1.xhtml", ""}, {u"2.xhtml", objects(10)}, {u"3.xhtml", objects(20)}}};
  EXPECT_TRUE(EpubReader_loadAround(book.reader(), 0, nullptr, nullptr)) << "nothing refused yet";
  // The refused item still counts as one estimated page here. It gives that page up once the host
  // has been asked for it.
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), 1 + 1 + 1 + 2);
  SIZE taller{600, 200};
  EXPECT_TRUE(EpubReader_changeClientSize(book.reader(), &taller));
  EXPECT_TRUE(EpubReader_isPageStale(book.reader(), 1)) << "a whole-book change leaves waiting items waiting";
  fake_engine::calls().clear();
  // The nearest waiting item is the refused 1.xhtml. Asking for it uses up the one item allowed,
  // so 2 are left and the log shows no layout for it.
  EXPECT_EQ(EpubReader_layOutStale(book.reader(), 0, 1), 2);
  // A limit of 0 means no limit, so both remaining items are laid out in this call.
  EXPECT_EQ(EpubReader_layOutStale(book.reader(), 0, 0), 0);
  EXPECT_EQ(fake_engine::calls(), (std::vector<std::string>{"xhtml(OEBPS/2.xhtml)", "xhtml(OEBPS/3.xhtml)"}))
      << "the refused item is asked for, not laid out";
  // The refused item has dropped from 1 page to 0, and at 20 objects a page the 20 objects of
  // 3.xhtml fit on one.
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), 1 + 0 + 1 + 1);
}

// Estimates must not decide which item a position belongs to or where an item begins. The waiting
// items up to the target are therefore settled first, and the answer is worked out after that.
TEST(PendingItems, ItemQueriesAndNoteRangesLoadTheWaitingItemsUpToTheirsFirst) {
  const std::vector<SpineEntry> spine{
      {u"0.xhtml", objects(10)}, {u"1.xhtml", ""}, {u"2.xhtml", objects(10)}, {u"3.xhtml", objects(20)}};
  {
    TestBook book{spine};
    ASSERT_TRUE(EpubReader_loadAround(book.reader(), 0, nullptr, nullptr));
    fake_engine::calls().clear();
    // Object 15 is the sixth of 2.xhtml once the refused item counts none,
    // though the refused item was estimated at a page of 10 objects.
    EpubReader_addScrap(book.reader(), 0, 15, 16, 0x00FF00, 80);
    EXPECT_EQ(fake_engine::calls(), (std::vector<std::string>{"xhtml(OEBPS/2.xhtml)", "addScrap(OEBPS/2.xhtml,0,5,6)"}));
  }
  TestBook book{spine};
  ASSERT_TRUE(EpubReader_loadAround(book.reader(), 0, nullptr, nullptr));
  fake_engine::calls().clear();
  // The estimate would have said 3 pages, one for each item before it. With the refused item
  // settled the answer is 2.
  EXPECT_EQ(EpubReader_getTotalPageBeforeContent(book.reader(), u"3.xhtml"), 2);
  EXPECT_EQ(fake_engine::calls(), (std::vector<std::string>{"xhtml(OEBPS/2.xhtml)", "xhtml(OEBPS/3.xhtml)"}));
}

TEST_F(ThreeItemBook, ReportsScrapRangesAsBookIndexesWhileDrawing) {
  // The 25 objects of a.xhtml are taken off, so the engine gets 5 to 10 of Text/c.xhtml. The end
  // of the range is exclusive.
  EpubReader_addScrap(reader(), 0, 30, 35, 0x00FF00, 80);
  EXPECT_EQ(fake_engine::calls(), std::vector<std::string>{"addScrap(OEBPS/Text/c.xhtml,0,5,10)"});

  std::vector<std::pair<int32_t, int32_t>> reported;
  auto collect = [](void* userData, int32_t, const RECT*, int32_t first, int32_t end) {
    static_cast<std::vector<std::pair<int32_t, int32_t>>*>(userData)->push_back({first, end});
  };
  RECT area{0, 0, 600, 100};
  // Drawing by book page adds the 25 back before the host's callback is called, so the host sees
  // the range it passed in.
  EpubReader_draw(reader(), 3, nullptr, &area, collect, &reported);
  EXPECT_EQ(reported, (std::vector<std::pair<int32_t, int32_t>>{{30, 35}}));

  reported.clear();
  EpubReader_drawContent(reader(), u"Text/c.xhtml", 0, nullptr, &area, collect, &reported);
  EXPECT_EQ(reported, (std::vector<std::pair<int32_t, int32_t>>{{5, 10}})) << "one item keeps its own indexes";

  EpubReader_draw(reader(), 3, nullptr, &area, nullptr, nullptr);  // no host callback: nothing to report to
}

// The copies share one engine document, so a scrap can't be told apart by document and own index
// alone. The reader has to know which copy is being drawn and show just the scraps of that copy.
TEST(BookScraps, AScrapOnOneCopyOfARepeatedItemIsDrawnOnThatCopyOnly) {
  // a.xhtml (objects 0-14), then b.xhtml three times: objects 15-34, 35-54
  // and 55-74, pages 2-3, 4-5 and 6-7.
  TestBook book({{u"a.xhtml", objects(15)}, {u"b.xhtml", objects(20)}, {u"b.xhtml", objects(20)},
                 {u"b.xhtml", objects(20)}});
  EpubReader* reader = book.reader();
  ASSERT_TRUE(EpubReader_loadAll(reader, nullptr, nullptr));
  // Draws one page and returns the ranges reported for it, as book indexes. The list is new for
  // each call, so nothing carries over from the page drawn before.
  auto drawn = [&](int32_t page) {
    std::vector<std::pair<int32_t, int32_t>> reported;
    auto collect = [](void* userData, int32_t, const RECT*, int32_t first, int32_t end) {
      static_cast<std::vector<std::pair<int32_t, int32_t>>*>(userData)->push_back({first, end});
    };
    RECT area{0, 0, 600, 100};
    EpubReader_draw(reader, page, nullptr, &area, collect, &reported);
    return reported;
  };
  using Ranges = std::vector<std::pair<int32_t, int32_t>>;
  EpubReader_addScrap(reader, 0, 16, 18, 0x00FF00, 80);  // first copy
  // The third copy begins at object 55, so this is its own range 3 to 7, while the first copy's
  // scrap is 1 to 3 of the same document.
  EpubReader_addScrap(reader, 0, 58, 62, 0x00FF00, 80);  // third copy
  EpubReader_addScrap(reader, 0, 1, 3, 0x00FF00, 80);    // a.xhtml, listed once
  const struct {
    int32_t page;
    // The pages jump between copies and come back, so a scrap left over from the copy drawn before
    // would show up, and one lost in the switch would be missed. Page 4 lies in the copy without a
    // scrap and must report none.
    Ranges reported;
  } draws[] = {{6, {{58, 62}}}, {2, {{16, 18}}}, {4, {}}, {6, {{58, 62}}}, {0, {{1, 3}}}, {2, {{16, 18}}}};
  for (const auto& draw : draws) EXPECT_EQ(drawn(draw.page), draw.reported) << draw.page;

  // Page 2 was drawn last, so this removes a scrap from a copy other than the one just shown. The
  // first copy's scrap must survive.
  EpubReader_removeScrap(reader, 58, 62);
  EXPECT_EQ(drawn(6), Ranges{});
  EXPECT_EQ(drawn(2), (Ranges{{16, 18}}));
  // Object 38 is object 3 of the second copy, which begins at 35. Adding it must not make it
  // appear on the first copy, the one drawn last.
  EpubReader_addScrap(reader, 0, 38, 40, 0x00FF00, 80);  // second copy, while the first is drawn
  EXPECT_EQ(drawn(2), (Ranges{{16, 18}}));
  EXPECT_EQ(drawn(4), (Ranges{{38, 40}}));
  // Clearing has to reach the scraps of all copies, including those of a copy that is not the one
  // drawn last.
  EpubReader_clearScrap(reader);
  EXPECT_EQ(drawn(4), Ranges{});
  EXPECT_EQ(drawn(2), Ranges{});
}

TEST(BookLinks, FindsAnchorsAsBookAndItemPages) {
  TestBook book({{u"a.xhtml", "[top]" + objects(25)}, {u"c.xhtml", objects(35) + "[end]" + objects(10)}});
  ASSERT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  struct Case {
    const char16_t* href;
    const char16_t* anchor;
    int32_t bookPage, itemPage;
  };
  // The anchor "end" stands after 35 objects, so it is on page 3 of c.xhtml, and the 3 pages of
  // a.xhtml make it book page 6. An empty anchor means the start of the item, while a missing
  // anchor or item gives -1, since 0 is a real page.
  const Case cases[] = {
      {u"c.xhtml", u"end", 3 + 3, 3},      {u"c.xhtml", u"", 3, 0},       {u"c.xhtml", u"gone", -1, -1},
      {u"a.xhtml", u"top", 0, 0},          {u"a.xhtml", u"gone", -1, -1}, {u"nowhere.xhtml", u"", -1, -1},
      {u"../OEBPS/c.xhtml", u"end", 6, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EpubReader_getLink(book.reader(), c.href, c.anchor), c.bookPage);
    EXPECT_EQ(EpubReader_getContentLink(book.reader(), c.href, c.anchor), c.itemPage);
  }
}

// The book calls take a book page and answer in book indexes; the calls naming an item use that
// item's own pages and indexes. Both must reach the same object.
TEST_F(ThreeItemBook, AnswersPointQueriesOnTheItemHoldingThePage) {
  // The fake takes x as the place of the object on the page, so x = 2 is the third one.
  POINT third{2, 0};
  EpubObjectInfo info{};
  ASSERT_TRUE(EpubReader_getObjectInfo(reader(), 3, &third, &info, 0));
  // Page 3 is the first of Text/c.xhtml, so its third object is 2 within the item and 27 in the
  // book, after the 25 of a.xhtml.
  EXPECT_EQ(info.first, 25 + 2);
  EXPECT_EQ(info.end, 25 + 3);
  ASSERT_TRUE(EpubReader_getContentObjectInfo(reader(), u"Text/c.xhtml", 0, &third, &info, 0));
  EXPECT_EQ(info.first, 2);

  EXPECT_EQ(EpubReader_getObjectType(reader(), 3, &third), EPUB_OBJECT_TEXT);
  EXPECT_EQ(EpubReader_getObjectType(reader(), 8, &third), EPUB_OBJECT_NOTHING);
  EXPECT_EQ(EpubReader_getObjectType(reader(), -1, &third), EPUB_OBJECT_NOTHING);
  // Text/c.xhtml has pages 0 to 4, so page 5 is already outside it and answers as empty space.
  EXPECT_EQ(EpubReader_getContentObjectType(reader(), u"Text/c.xhtml", 5, &third), EPUB_OBJECT_NOTHING);
  EXPECT_EQ(std::u16string(EpubReader_getHref(reader(), 4, &third)), u"OEBPS/Text/c.xhtml#1");
  EXPECT_EQ(EpubReader_getContentHref(reader(), u"a.xhtml", 3, &third), nullptr);
  // Page 2 is the last of a.xhtml and holds what is left of its 25 objects after two full pages, 5
  // of them.
  EXPECT_EQ(std::u16string(EpubReader_getMarkableString(reader(), 2)), u"xxxxx");
  EXPECT_EQ(EpubReader_getMarkableString(reader(), 8), nullptr);
  EXPECT_EQ(std::u16string(EpubReader_getContentMarkableString(reader(), u"a.xhtml", 2)), u"xxxxx");
}

// The fake treats '@' as an image. The point at x = 1 meets it on page 1, in b.xhtml, but meets
// the plain letter b on page 0, so the same point must give different answers for the two pages.
TEST(BookImages, AnswersImageQueriesPerItem) {
  TestBook book({{u"a.xhtml", "ab"}, {u"b.xhtml", "x@"}});
  ASSERT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  POINT image{1, 0};
  EXPECT_TRUE(EpubReader_isAnchor(book.reader(), 1, &image));
  EXPECT_FALSE(EpubReader_isAnchor(book.reader(), 0, &image));
  EXPECT_TRUE(EpubReader_isContentAnchor(book.reader(), u"b.xhtml", 0, &image));
  EXPECT_EQ(std::u16string(EpubReader_getImage(book.reader(), 1, &image)), u"OEBPS/b.xhtml.png");
  EXPECT_EQ(std::u16string(EpubReader_getContentImage(book.reader(), u"b.xhtml", 0, &image)), u"OEBPS/b.xhtml.png");
  EXPECT_EQ(EpubReader_getImage(book.reader(), 0, &image), nullptr);
}

// Answers false to the engine's poll once item c has made `cutAtPage` pages.
struct Canceller {
  int32_t cutAtPage;
  std::vector<std::pair<int32_t, int32_t>> itemReports;  // (items, done) of the reader's own reports
  // One callback gets two kinds of call: the reader's own reports carry the number of items as
  // total, while the engine's poll passes 0. Reports are recorded and answered true, so just the
  // poll can stop a load. It is static because the interface takes a plain function, with the
  // object passed through userData.
  static bool progress(void* userData, int32_t total, int32_t done) {
    auto* self = static_cast<Canceller*>(userData);
    if (total != 0) {
      self->itemReports.push_back({total, done});
      return true;
    }
    return done < self->cutAtPage;
  }
};

TEST(BookLoading, CancelledLoadReportsFalseAndLeavesCutItemUnloaded) {
  TestBook book({{u"a.xhtml", objects(25)}, {u"c.xhtml", objects(45)}});
  // The 3 pages of a.xhtml stay below the cut at 4, so it loads whole. The 5 pages of c.xhtml
  // would pass it, so that item is stopped part way.
  Canceller canceller{4, {}};
  EXPECT_FALSE(EpubReader_loadAll(book.reader(), Canceller::progress, &canceller));
  // Just a.xhtml is reported as done, 1 of 2; the item that was cut gets no report.
  EXPECT_EQ(canceller.itemReports, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
  // The partly built document must be deleted from the engine, so that its few pages are not taken
  // for the whole item.
  EXPECT_TRUE(std::find(fake_engine::calls().begin(), fake_engine::calls().end(), "deleteXhtml(OEBPS/c.xhtml)") !=
              fake_engine::calls().end());
  EXPECT_EQ(EpubReader_getContentPageCount(book.reader(), u"a.xhtml"), 3);
  EXPECT_EQ(EpubReader_getContentPageCount(book.reader(), u"c.xhtml"), 0);
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), 3);
  // Page 3 is one past the end, where the answer is the number of objects in the book: the 25 of
  // a.xhtml and none from c.xhtml.
  EXPECT_EQ(EpubReader_getMarkablePosition(book.reader(), 3), 25) << "the cut item holds no objects";

  EXPECT_FALSE(EpubReader_loadContent(book.reader(), u"c.xhtml", Canceller::progress, &canceller));
  EXPECT_EQ(EpubReader_getContentPageCount(book.reader(), u"c.xhtml"), 0);

  EXPECT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr)) << "a later load completes the book";
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), 8);
}

// A stop polled in a time-bounded slice ends it there: a waiting item cut
// by the poll stays waiting, none after it is started, and a later slice
// lays the rest out as a whole load would.
TEST(PendingItems, AStopPolledInASliceEndsItWithTheCutItemWaiting) {
  const std::vector<SpineEntry> spine{{u"a.xhtml", objects(25)}, {u"c.xhtml", objects(45)}, {u"d.xhtml", objects(45)}};
  TestBook book{spine};
  ASSERT_TRUE(EpubReader_loadAround(book.reader(), 0, nullptr, nullptr));
  fake_engine::calls().clear();
  Canceller canceller{2, {}};
  // The opening laid out a.xhtml, so the slice starts with c.xhtml and is cut there at 2 pages.
  // Both c.xhtml and d.xhtml are left, and ample time does not make the slice go on after a stop.
  EXPECT_EQ(EpubReader_layOutStaleWithin(book.reader(), 0, 60'000'000, Canceller::progress, &canceller), 2);
  EXPECT_EQ(fake_engine::calls(), (std::vector<std::string>{"xhtml(OEBPS/c.xhtml)", "deleteXhtml(OEBPS/c.xhtml)"}));
  EXPECT_EQ(EpubReader_getPendingPosition(book.reader()), 25) << "the cut item still waits";

  EXPECT_EQ(EpubReader_layOutStaleWithin(book.reader(), 0, 60'000'000, nullptr, nullptr), 0);
  TestBook whole{spine};
  ASSERT_TRUE(EpubReader_loadAll(whole.reader(), nullptr, nullptr));
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), EpubReader_getPageCount(whole.reader()));
}

// Pages and objects are counted for each place in the spine, while the engine's document, its
// loading and its dropping are shared by path.
TEST(BookLoading, ItemsNamingOneDocumentShareItsLayout) {
  // A spine listing one chapter three times: three items of the book, one
  // document for the engine, loaded once.
  TestBook book(
      {{u"a.xhtml", objects(25)}, {u"a.xhtml", objects(25)}, {u"c.xhtml", objects(45)}, {u"a.xhtml", objects(25)}});
  auto loadsOf = [](const std::string& path) {
    return std::count(fake_engine::calls().begin(), fake_engine::calls().end(), "xhtml(" + path + ")");
  };
  fake_engine::calls().clear();
  ASSERT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  EXPECT_EQ(loadsOf("OEBPS/a.xhtml"), 1);
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), 3 + 3 + 5 + 3);
  EXPECT_EQ(EpubReader_getTotalPageBeforeContent(book.reader(), u"c.xhtml"), 6);
  // Page 11 is the first of the last a.xhtml, so the objects before it are those of the first
  // three items, 95 in all.
  EXPECT_EQ(EpubReader_getMarkablePosition(book.reader(), 11), 25 + 25 + 45) << "each item counts its objects";
  fake_engine::calls().clear();
  // The last a.xhtml begins at book page 11, so page 12 is page 1 of the shared document.
  EpubReader_draw(book.reader(), 12, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(logged("draw(OEBPS/a.xhtml,1)"));

  // Dropping the document drops it for every item naming it; the next
  // load reads it once again.
  EpubReader_deleteContent(book.reader(), u"a.xhtml");
  fake_engine::calls().clear();
  ASSERT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  EXPECT_EQ(loadsOf("OEBPS/a.xhtml"), 1);
  EXPECT_EQ(loadsOf("OEBPS/c.xhtml"), 0);
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), 14);
}

TEST(BookLoading, EachCopyOfARepeatedItemHasItsOwnPages) {
  // b.xhtml (two pages) listed three times, once after c.xhtml.
  const std::vector<SpineEntry> spine{{u"a.xhtml", objects(15)},
                                      {u"b.xhtml", objects(20)},
                                      {u"b.xhtml", objects(20)},
                                      {u"c.xhtml", objects(5)},
                                      {u"b.xhtml", objects(20)}};
  TestBook book(spine);
  ASSERT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  ASSERT_EQ(EpubReader_getPageCount(book.reader()), 9);
  // An item listed once is copy 0, and pages on either side of the book give -1.
  const std::pair<int32_t, int32_t> copyOfPage[] = {{-1, -1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1},
                                                    {5, 1},   {6, 0}, {7, 2}, {8, 2}, {9, -1}};
  for (auto [page, copy] : copyOfPage) EXPECT_EQ(EpubReader_getContentCopyByPage(book.reader(), page), copy) << page;

  const struct {
    const char16_t* href;
    int32_t copy;
    int32_t firstPage;
  } starts[] = {
      {u"b.xhtml", 0, 2}, {u"b.xhtml", 1, 4}, {u"b.xhtml", 2, 7},
      {u"b.xhtml", 3, 2},  // a copy the spine does not have: the first
      {u"b.xhtml", -1, 2}, {u"a.xhtml", 1, 0}, {u"c.xhtml", 0, 6},
      {u"nowhere.xhtml", 1, 9},  // as for the first copy: the page count
  };
  for (const auto& start : starts)
    EXPECT_EQ(EpubReader_getTotalPageBeforeContentCopy(book.reader(), start.href, start.copy), start.firstPage)
        << start.copy;

  // Opened with only the first item laid out, the items up to the copy are
  // laid out before its pages are counted.
  TestBook waiting(spine);
  ASSERT_TRUE(EpubReader_loadAround(waiting.reader(), 0, nullptr, nullptr));
  fake_engine::calls().clear();
  // The last copy begins after 2 + 2 + 2 + 1 pages. The log shows b.xhtml loaded once, since that
  // one layout serves all three copies.
  EXPECT_EQ(EpubReader_getTotalPageBeforeContentCopy(waiting.reader(), u"b.xhtml", 2), 7);
  EXPECT_EQ(fake_engine::calls(), (std::vector<std::string>{"xhtml(OEBPS/b.xhtml)", "xhtml(OEBPS/c.xhtml)"}));
}

// The path must not be shortened by folding the repeated folder. If it were, the second item would
// show the first one's text and the missing chapter would go unnoticed.
TEST(BookLoading, HrefsResolveExactlySoAMissingChapterIsReported) {
  // "Text/Text/ch.xhtml" is its own path, not "Text/ch.xhtml"; the host has
  // only the latter, so the chapter is missing and the load says so.
  TestBook book({{u"Text/ch.xhtml", objects(25)}, {u"Text/Text/ch.xhtml", ""}});
  EXPECT_FALSE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  EXPECT_EQ(EpubReader_getContentPageCount(book.reader(), u"Text/ch.xhtml"), 3);
  EXPECT_EQ(EpubReader_getContentPageCount(book.reader(), u"Text/Text/ch.xhtml"), 0);
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), 3);
  // A link the engine reports is a package path; handed back, it still
  // finds its item.
  EXPECT_EQ(EpubReader_getLink(book.reader(), u"OEBPS/Text/ch.xhtml", u""), 0);
  EXPECT_EQ(EpubReader_getContentPageCount(book.reader(), u"OEBPS/Text/ch.xhtml"), 3);
}

}  // namespace
}  // namespace ilvane::testing
