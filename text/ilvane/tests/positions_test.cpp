// Object positions over the fake engine (10 objects a page): book indexes
// and pages at item boundaries, scraps routed to items, search totals,
// sentences running across items, and the UTF-8 conversions.
#include <gtest/gtest.h>

#include <algorithm>

#include "book_fixture.h"

namespace ilvane::testing {
namespace {

// One character stands for one object in the fake engine, so objects(100) makes an item of ten
// full pages.
std::string objects(int count) { return std::string(size_t(count), 'x'); }

// Two loaded items of 100 objects (10 pages) and 50 objects (5 pages).
class TwoItemBook : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loading comes first because the book positions checked below depend on each item's page and
    // object counts. A fatal failure here makes gtest skip the test body.
    ASSERT_TRUE(EpubReader_loadAll(reader(), nullptr, nullptr));
    // Drops whatever loading recorded, so that a test compares only the engine calls it makes
    // itself.
    fake_engine::calls().clear();
  }
  EpubReader* reader() { return book.reader(); }
  TestBook book{{{u"a.xhtml", objects(100)}, {u"b.xhtml", objects(50)}}};
};

// Book page 12 would be page 2 of b: 100 objects of a plus 20 gives index 120. Page 15 is accepted
// as the position just past the book, while -1 and 16 answer 0 to both questions.
TEST_F(TwoItemBook, TurnsBookPagesIntoObjectIndexes) {
  struct Case {
    int32_t page, markable, count;
  };
  const Case cases[] = {
      {-1, 0, 0},     {0, 0, 10},     {9, 90, 100},
      {10, 100, 110}, {14, 140, 150}, {15, 150, 150},  // the page after the last: the book's object count
      {16, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EpubReader_getMarkablePosition(reader(), c.page), c.markable) << c.page;
    // The count is cumulative, the end index of the page rather than the number of objects on it:
    // page 9 answers 100, not 10.
    EXPECT_EQ(EpubReader_getObjectCount(reader(), c.page), c.count) << c.page;
  }
}

// The reverse direction: index 120 lies 20 objects into b, on its page 2, and a's 10 pages make
// that book page 12. Any index from 150 up gives 15, one past the last page, and so does -1, which
// becomes 4294967295 when read as unsigned.
TEST_F(TwoItemBook, TurnsObjectIndexesIntoBookPages) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0},    {99, 9},   {100, 10},  {120, 12},
      {149, 14}, {150, 15}, {1000, 15}, {-1, 15},  // compared unsigned: beyond every item
  };
  for (auto [index, page] : cases) EXPECT_EQ(EpubReader_getPageMarkPosition(reader(), index), page) << index;
  // The round trip includes page 15, so the past-the-end position has to survive both conversions:
  // 15 to 150 and back to 15.
  for (int32_t page = 0; page <= 15; ++page) {
    EXPECT_EQ(EpubReader_getPageMarkPosition(reader(), EpubReader_getMarkablePosition(reader(), page)), page);
  }
}

TEST_F(TwoItemBook, AnswersPositionsWithinOneItem) {
  EXPECT_EQ(EpubReader_getContentMarkablePosition(reader(), u"b.xhtml", 2), 20);
  EXPECT_EQ(EpubReader_getContentObjectCount(reader(), u"b.xhtml", 2), 30);
  EXPECT_EQ(EpubReader_getContentMarkablePosition(reader(), u"b.xhtml", 5), 0) << "page beyond the item";
  EXPECT_EQ(EpubReader_getContentMarkablePosition(reader(), u"b.xhtml", -1), 0);
  EXPECT_EQ(EpubReader_getContentMarkablePosition(reader(), u"nowhere.xhtml", 0), 0);
  // Within one item an index past the end gives the last page, 4, not the one after it as the
  // book-wide lookup does.
  const std::pair<int32_t, int32_t> pages[] = {{0, 0}, {20, 2}, {49, 4}, {500, 4}, {-1, 4}};
  for (auto [index, page] : pages) EXPECT_EQ(EpubReader_getContentPageMarkPosition(reader(), u"b.xhtml", index), page);
  // An unknown name answers -1 here, which keeps it apart from a real page 0; the markable
  // position above answers 0 instead.
  EXPECT_EQ(EpubReader_getContentPageMarkPosition(reader(), u"nowhere.xhtml", 0), -1);
}

// The start index alone picks the item, then both ends are shifted by that item's first book
// index: 120 to 130 becomes 20 to 30 in b. The end is not clipped, and a start outside the book
// reaches no item.
TEST_F(TwoItemBook, RoutesBookRangesToTheItemHoldingTheirStart) {
  struct Case {
    int32_t first, end;
    const char* routed;  // the scrap the engine receives, or null
  };
  const Case cases[] = {
      {120, 130, "OEBPS/b.xhtml,0,20,30"},
      {0, 5, "OEBPS/a.xhtml,0,0,5"},
      {95, 105, "OEBPS/a.xhtml,0,95,105"},  // crossing items: the first item, end beyond it
      {100, 101, "OEBPS/b.xhtml,0,0,1"},
      {150, 160, nullptr},
      {-5, 3, nullptr},
      {INT32_MIN, INT32_MIN, nullptr},  // shifting must not run past the smallest index
      {120, INT32_MIN, "OEBPS/b.xhtml,0,20,2147483548"},
  };
  // The last case pins the shift of the end as wrapping 32-bit arithmetic: INT32_MIN less 100
  // comes out as 2147483548.
  for (const Case& c : cases) {
    fake_engine::calls().clear();
    EpubReader_addScrap(reader(), 0, c.first, c.end, 0xFF, 0);
    std::vector<std::string> expected;
    // With no routed scrap the expected list stays empty, which proves that the engine was not
    // called at all.
    if (c.routed) expected.push_back(std::string("addScrap(") + c.routed + ")");
    EXPECT_EQ(fake_engine::calls(), expected) << c.first;
  }

  // The last case of the loop left an addScrap call in the record, and the comparison below covers
  // the whole list in order.
  fake_engine::calls().clear();
  EpubReader_modifyScrap(reader(), 120, 130, 1, 0xFF, 0);
  EpubReader_removeScrap(reader(), 120, 130);
  EpubReader_drawSelectionBox(reader(), nullptr, nullptr, 120, 130, 0xFF, 100);
  // The item-based calls pass their indexes on unshifted, and the name need not belong to the
  // book: it still reaches the engine with the OEBPS/ prefix.
  EpubReader_addContentScrap(reader(), u"elsewhere.xhtml", 1, 3, 4, 0, 0);
  EpubReader_modifyContentScrap(reader(), u"b.xhtml", 3, 4, 0, 0, 0);
  EpubReader_removeContentScrap(reader(), u"b.xhtml", 3, 4);
  EpubReader_drawContentSelectionBox(reader(), u"b.xhtml", nullptr, nullptr, 3, 4, 0, 0);
  EpubReader_clearContentScrap(reader(), u"b.xhtml");
  // Clearing the whole book turns into one engine call per item, in book order, hence the two
  // clearScrap entries after the one for b alone.
  EpubReader_clearScrap(reader());
  EpubReader_setSearchDrawItem(reader(), u"b.xhtml", 7, 9);
  EXPECT_EQ(fake_engine::calls(),
            (std::vector<std::string>{"modifyScrap(OEBPS/b.xhtml,20,30,1)", "removeScrap(OEBPS/b.xhtml,20,30)",
                                      "drawSelectionBox(OEBPS/b.xhtml,20,30)", "addScrap(OEBPS/elsewhere.xhtml,1,3,4)",
                                      "modifyScrap(OEBPS/b.xhtml,3,4,0)", "removeScrap(OEBPS/b.xhtml,3,4)",
                                      "drawSelectionBox(OEBPS/b.xhtml,3,4)", "clearScrap(OEBPS/b.xhtml)",
                                      "clearScrap(OEBPS/a.xhtml)", "clearScrap(OEBPS/b.xhtml)",
                                      "setSearchDrawItem(OEBPS/b.xhtml,7,9)"}));
}

// Each item holds ten objects, so book range 12 to 15 is 2 to 5 in b. Index 20 equals the book's
// object count, lies in no item and yields null.
TEST(ScrapText, ComesFromTheItemHoldingTheRange) {
  TestBook book({{u"a.xhtml", "0123456789"}, {u"b.xhtml", "abcdefghij"}});
  ASSERT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  EXPECT_EQ(std::u16string(EpubReader_getScrapText(book.reader(), 12, 15)), u"cde");
  EXPECT_EQ(std::u16string(EpubReader_getScrapText(book.reader(), 8, 12)), u"89") << "cut at the item's end";
  EXPECT_EQ(EpubReader_getScrapText(book.reader(), 20, 25), nullptr);
  EXPECT_EQ(std::u16string(EpubReader_getContentScrapText(book.reader(), u"b.xhtml", 0, 2)), u"ab");
  EXPECT_EQ(EpubReader_getContentScrapText(book.reader(), u"nowhere.xhtml", 0, 2), nullptr);
}

// Keeps its own copy of the name, so the checks made after the search do not rely on the pointer
// handed to the callback.
struct Hit {
  std::u16string name;
  int32_t page, index;
};

// Expects userData to point to a vector of Hit. Returning true lets the search go on, so every
// report is collected.
bool collectHit(void* userData, const char16_t* name, int32_t, int32_t page, int32_t index, const char16_t*) {
  static_cast<std::vector<Hit>*>(userData)->push_back(Hit{name, page, index});
  return true;
}

// Matching ignores case. The empty b is not delivered and gives no report, so the five are an
// opening and two hits for a, then an opening and one hit for c.
TEST(BookSearch, SearchesEveryItemTheHostDeliversLoadedOrNot) {
  TestBook book({{u"a.xhtml", "Apple pie and apple"}, {u"b.xhtml", ""}, {u"c.xhtml", "0123456789|APPLE"}});
  std::vector<Hit> hits;
  EXPECT_EQ(EpubReader_search(book.reader(), u"apple", collectHit, &hits), 3) << "items never loaded";
  // An assertion rather than an expectation, since the subscripts below need all five entries.
  ASSERT_EQ(hits.size(), 5u);  // one opening report per delivered item and one per hit
  EXPECT_EQ(hits[0].name, u"OEBPS/a.xhtml");
  EXPECT_EQ(hits[0].page, -1);
  EXPECT_EQ(hits[0].index, 19) << "the opening report carries the item's object count";
  EXPECT_EQ(hits[2].index, 14);
  EXPECT_EQ(hits[2].page, 1);
  EXPECT_EQ(hits[4].name, u"OEBPS/c.xhtml");
  EXPECT_EQ(hits[4].page, 1);
  // The bar takes up no object index: APPLE follows ten digits and starts at 10, not 11.
  EXPECT_EQ(hits[4].index, 10) << "item indexes, not book indexes";

  EXPECT_EQ(EpubReader_searchContent(book.reader(), u"c.xhtml", u"apple", nullptr, nullptr), 1);
  // An item that cannot be read answers -1, which differs from 0 for a search without hits. Both
  // calls also show that the callback may be null.
  EXPECT_EQ(EpubReader_searchContent(book.reader(), u"b.xhtml", u"apple", nullptr, nullptr), -1);
  auto refuse = [](void*, const char16_t*, int32_t, int32_t, int32_t, const char16_t*) { return false; };
  EXPECT_EQ(EpubReader_search(book.reader(), u"apple", refuse, nullptr), 0);
}

TEST(BookSearch, StopsReadingItemsOnceTheHostAsksToStop) {
  // The host stops at the first hit: the items after it are neither read
  // nor laid out for the search.
  auto searchesMade = [] {
    // Matches only at the start of the recorded text, so other calls that mention a search are not
    // counted.
    return std::count_if(fake_engine::calls().begin(), fake_engine::calls().end(),
                         [](const std::string& call) { return call.rfind("search(", 0) == 0; });
  };
  struct Case {
    int stopAtReport;  // 1 = the opening report of the first item
    int32_t hits;
  };
  // The hit at which the host stops is not counted: stopping at report 2, the first hit, gives 0,
  // and at report 3, the second hit, gives 1.
  for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, 1}}) {
    TestBook book({{u"a.xhtml", "apple apple"}, {u"b.xhtml", "apple"}, {u"c.xhtml", "apple"}});
    // The call record is shared by all books, so it is emptied for each case.
    fake_engine::calls().clear();
    struct Stopper {
      int reports = 0, stopAt;
    } stopper{0, c.stopAtReport};
    auto stop = [](void* data, const char16_t*, int32_t, int32_t, int32_t, const char16_t*) {
      auto* self = static_cast<Stopper*>(data);
      // Counts first, then compares: with stopAt 3 the answers are true, true, false.
      return ++self->reports < self->stopAt;
    };
    // Reads made before the search are subtracted, leaving only those the search caused.
    const int readsBefore = book.host().readCount;
    EXPECT_EQ(EpubReader_search(book.reader(), u"apple", stop, &stopper), c.hits) << c.stopAtReport;
    EXPECT_EQ(searchesMade(), 1) << c.stopAtReport;
    EXPECT_EQ(book.host().readCount - readsBefore, 1) << c.stopAtReport;
  }
}

// Item a holds book indexes 0 to 8 and b none, so c starts at index 9 on book page 1 and its
// second page at 19. The reported page is the one where the sentence ends: "Delta." starts on page
// 1 but answers 2.
TEST(BookSentences, RunOnAcrossPagesAndItems) {
  // a: one page; b: refused (no pages); c: "Gamma. Del" and "ta." on two pages.
  TestBook book({{u"a.xhtml", "Alpha. Be"}, {u"b.xhtml", ""}, {u"c.xhtml", "Gamma. Delta."}});
  // A refused item makes the whole load answer false, yet the other items stay usable for the
  // cases below.
  EXPECT_FALSE(EpubReader_loadAll(book.reader(), nullptr, nullptr)) << "the refused item is reported";
  struct Case {
    int32_t page, index;
    bool found;
    int32_t sentencePage, first, end;
    const char16_t* text;
    const char16_t* name;
  };
  const Case cases[] = {
      {0, 0, true, 0, 0, 6, u"Alpha.", u"OEBPS/a.xhtml"},
      // Past the last object of a's page: the next sentence is the first of c.
      {0, 9, true, 1, 9, 15, u"Gamma.", u"OEBPS/c.xhtml"},
      {1, 16, true, 2, 16, 22, u"Delta.", u"OEBPS/c.xhtml"},  // ends on the next page
      {2, 22, false, 0, 0, 0, nullptr, nullptr},              // nothing after the book's last object
      {-1, 0, false, 0, 0, 0, nullptr, nullptr},
      {3, 0, false, 0, 0, 0, nullptr, nullptr},
      {1, INT32_MIN, true, 2, 19, 22, u"ta.", u"OEBPS/c.xhtml"},  // none there: on from the next page
  };
  for (const Case& c : cases) {
    EpubSentence sentence{};
    ASSERT_EQ(EpubReader_getSentence(book.reader(), c.page, c.index, 0, &sentence), c.found) << c.page;
    // Without a sentence only the return value is checked, as the row holds no expected text to
    // compare.
    if (!c.found) continue;
    EXPECT_EQ(sentence.page, c.sentencePage);
    EXPECT_EQ(sentence.first, c.first);
    EXPECT_EQ(sentence.end, c.end);
    EXPECT_EQ(std::u16string(sentence.text), c.text);
    EXPECT_EQ(std::u16string(sentence.name), c.name);
  }

  EpubSentence sentence{};
  // The same "Gamma." ends at 15 in book indexes and at 6 within c.
  ASSERT_TRUE(EpubReader_getContentSentence(book.reader(), u"c.xhtml", 0, 0, 0, &sentence));
  EXPECT_EQ(sentence.end, 6) << "item indexes";
  EXPECT_FALSE(EpubReader_getContentSentence(book.reader(), u"c.xhtml", -1, 0, 0, &sentence));
  EXPECT_FALSE(EpubReader_getContentSentence(book.reader(), u"nowhere.xhtml", 0, 0, 0, &sentence));
}

// Each Hangul syllable takes three bytes in UTF-8, so object 2 starts at byte 6 and object 11, the
// b of "abc", at 30 + 1 = 31. The @ stands for an image that is one byte and one object.
TEST(Utf8Offsets, ConvertWithinItemsAndToBookIndexes) {
  // a: ten Hangul syllables (30 bytes) on page 0, "abc" on page 1; b: "@가".
  TestBook book({{u"a.xhtml", "가나다라마바사아자차abc"}, {u"b.xhtml", "@가"}});
  ASSERT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
  EpubReader* reader = book.reader();

  EXPECT_EQ(EpubReader_convertObjectIndexUTF8(reader, u"a.xhtml", 2), 6);
  EXPECT_EQ(EpubReader_convertObjectIndexUTF8(reader, u"a.xhtml", 11), 31);
  EXPECT_EQ(EpubReader_convertObjectIndexUTF8(reader, u"b.xhtml", 0), 1) << "an image answers the offset after it";
  EXPECT_EQ(EpubReader_convertObjectIndexUTF8(reader, u"nowhere.xhtml", 1), 0);

  struct Case {
    const char16_t* href;
    int32_t offset, bookIndex;
  };
  const Case toBook[] = {
      {u"a.xhtml", 6, 2},      {u"a.xhtml", 31, 11},
      {u"b.xhtml", 0, 13 + 1},                             // after the first item's 13 objects and b's image
      {u"b.xhtml", 1, 13 + 1}, {u"nowhere.xhtml", 0, 15},  // the book's object count
  };
  // Takes a UTF-8 offset within the item and returns a book object index. Offsets 0 and 1 of b
  // both give 14, the object after the image.
  for (const Case& c : toBook) EXPECT_EQ(EpubReader_convertObjectIndexUTF16(reader, c.href, c.offset), c.bookIndex);

  EXPECT_EQ(EpubReader_getContentObjectIndexUTF8(reader, u"a.xhtml", 1), 30);
  EXPECT_EQ(EpubReader_getContentObjectCountUTF8(reader, u"a.xhtml", 0), 30);
  // Like the object counts, this is the end offset of the page, not its length: 33, not 3.
  EXPECT_EQ(EpubReader_getContentObjectCountUTF8(reader, u"a.xhtml", 1), 33);
  EXPECT_EQ(EpubReader_getContentObjectIndexUTF8(reader, u"a.xhtml", 2), 0) << "page beyond the item";
  EXPECT_EQ(EpubReader_getContentObjectIndexUTF8(reader, u"a.xhtml", -1), 0);
  // Byte 29 is the last byte of the tenth syllable and still on page 0; byte 30 opens page 1.
  // Offsets past the end stay on the last page.
  const std::pair<int32_t, int32_t> pages[] = {{0, 0}, {29, 0}, {30, 1}, {100, 1}};
  for (auto [offset, page] : pages) EXPECT_EQ(EpubReader_getContentPageAtPosUTF8(reader, u"a.xhtml", offset), page);
  EXPECT_EQ(EpubReader_getContentPageAtPosUTF8(reader, u"nowhere.xhtml", 0), -1);
}

// With no items at all, the page lookups by name answer 0, not the -1 that an unknown name gets in
// a book with items. Loading succeeds because no item can be refused.
TEST(EmptyBook, AnswersZeroForPositionsWithoutItems) {
  TestBook book({});
  EXPECT_EQ(EpubReader_convertObjectIndexUTF16(book.reader(), u"a.xhtml", 3), 0);
  EXPECT_EQ(EpubReader_getContentPageAtPosUTF8(book.reader(), u"a.xhtml", 3), 0);
  EXPECT_EQ(EpubReader_getContentPageMarkPosition(book.reader(), u"a.xhtml", 3), 0);
  EXPECT_EQ(EpubReader_getPageMarkPosition(book.reader(), 3), 0);
  EXPECT_EQ(EpubReader_search(book.reader(), u"a", nullptr, nullptr), 0);
  EXPECT_TRUE(EpubReader_loadAll(book.reader(), nullptr, nullptr));
}

}  // namespace
}  // namespace ilvane::testing
