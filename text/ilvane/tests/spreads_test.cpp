// Pre-paginated pages in two-page spreads over the fake engine (10 objects
// a page): blank book pages put a page on the side of the spread it asks
// for and give a page shown alone its spread, and positions, links and
// drawing step over them.
#include <gtest/gtest.h>

#include <algorithm>

#include "book_fixture.h"

namespace ilvane::testing {
namespace {

std::string objects(int count) { return std::string(size_t(count), 'x'); }

// What drawing each book page asks the engine for ("-" for nothing).
std::vector<std::string> drawnPagesOf(EpubReader* reader) {
  std::vector<std::string> drawn;
  RECT area{0, 0, 600, 100};
  for (int32_t page = 0; page < EpubReader_getPageCount(reader); ++page) {
    fake_engine::calls().clear();
    EpubReader_draw(reader, page, nullptr, &area, nullptr, nullptr);
    std::string call = fake_engine::calls().empty() ? "-" : fake_engine::calls().front();
    if (call != "-") call = call.substr(call.find('/') + 1, 1);  // the item's letter
    drawn.push_back(EpubReader_isPageAlone(reader, page) ? call + " alone" : call);
  }
  return drawn;
}

// Four one-page pre-paginated items (5 objects each) asking for no side, the
// left side, the whole spread and the right side, then a reflowable item of
// two pages.
class SpreadBook : public ::testing::Test {
 protected:
  void SetUp() override { EpubReader_loadAll(reader(), nullptr, nullptr); }
  EpubReader* reader() { return book.reader(); }
  std::vector<std::string> drawnPages() { return drawnPagesOf(reader()); }
  TestBook book{
      {{u"a.xhtml", objects(5), u"rendition:layout-pre-paginated"},
       {u"b.xhtml", objects(5), u"page-spread-left rendition:layout-pre-paginated"},
       {u"c.xhtml", objects(5), u"rendition:layout-pre-paginated rendition:page-spread-center"},
       {u"d.xhtml", objects(5), u"rendition:layout-pre-paginated rendition:layout-reflowable page-spread-right"},
       {u"e.xhtml", objects(15)}}};
};

TEST_F(SpreadBook, OnePageAtATimeHasNoBlankPages) {
  EXPECT_EQ(drawnPages(), (std::vector<std::string>{"a", "b", "c", "d", "e", "e"}));
}

TEST_F(SpreadBook, BlankPagesPutPagesOnTheSideTheyAskFor) {
  EpubReader_setSpreads(reader(), 1, 0, 0);
  EXPECT_EQ(drawnPages(), (std::vector<std::string>{"a", "-", "b", "-", "c alone", "-", "-", "d", "e", "e"}));
  // Right to left, a spread's first page is its right one.
  EpubReader_setSpreads(reader(), 1, 1, 0);
  EXPECT_EQ(drawnPages(), (std::vector<std::string>{"a", "b", "c alone", "-", "d", "e", "e"}));
  EpubReader_setSpreads(reader(), 0, 0, 0);
  EXPECT_EQ(EpubReader_getPageCount(reader()), 6);
}

TEST_F(SpreadBook, BlankPagesHoldNoObjectsAndStandWhereTheirItemStartsOrEnds) {
  EpubReader_setSpreads(reader(), 1, 0, 0);
  struct Case {
    int32_t page;
    int32_t first;  // the position of the page's first object
    int32_t end;    // the position after its last
  };
  const Case cases[] = {{0, 0, 5},   {1, 5, 5},   {2, 5, 10},  {3, 10, 10}, {4, 10, 15},
                        {5, 15, 15}, {6, 15, 15}, {7, 15, 20}, {8, 20, 30}, {10, 35, 35}};
  for (const Case& c : cases) {
    EXPECT_EQ(EpubReader_getMarkablePosition(reader(), c.page), c.first) << c.page;
    EXPECT_EQ(EpubReader_getObjectCount(reader(), c.page), c.end) << c.page;
  }
  // A position leads to the page showing it, never to a blank one.
  const std::pair<int32_t, int32_t> pages[] = {{0, 0}, {5, 2}, {12, 4}, {15, 7}, {21, 8}, {34, 9}};
  for (auto [position, page] : pages) EXPECT_EQ(EpubReader_getPageMarkPosition(reader(), position), page) << position;
  const std::pair<const char16_t*, int32_t> before[] = {
      {u"a.xhtml", 0}, {u"b.xhtml", 2}, {u"c.xhtml", 4}, {u"d.xhtml", 7}, {u"e.xhtml", 8}};
  for (auto [href, page] : before) {
    EXPECT_EQ(EpubReader_getTotalPageBeforeContent(reader(), href), page);
    EXPECT_EQ(EpubReader_getLink(reader(), href, u""), page);
  }
}

// A person counts the book's pages: the blank halves of spreads are not
// among them, so the last page's number is the number of the book's pages.
TEST_F(SpreadBook, BlankPagesAreNotCountedAmongTheBooksPages) {
  struct Case {
    bool twoPages;
    bool rightToLeft;
    std::vector<int32_t> blanksBefore;  // for each book page and the page count
  };
  const Case cases[] = {
      {false, false, {0, 0, 0, 0, 0, 0, 0}},
      // a - b - c - - d e e
      {true, false, {0, 0, 1, 1, 2, 2, 3, 4, 4, 4, 4}},
      // a b c - d e e
      {true, true, {0, 0, 0, 0, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    EpubReader_setSpreads(reader(), c.twoPages, c.rightToLeft, 0);
    ASSERT_EQ(EpubReader_getPageCount(reader()) + 1, int32_t(c.blanksBefore.size()));
    for (int32_t page = 0; page < int32_t(c.blanksBefore.size()); ++page)
      EXPECT_EQ(EpubReader_getBlankPagesBefore(reader(), page), c.blanksBefore[size_t(page)])
          << c.twoPages << c.rightToLeft << " page " << page;
  }
  EXPECT_EQ(EpubReader_getBlankPagesBefore(nullptr, 3), 0);
}

TEST_F(SpreadBook, PrePaginatedPagesGiveTheirViewportSize) {
  EpubReader_setSpreads(reader(), 1, 0, 0);
  // a - b - c - - d e e, as above; the fake's viewports are 900 x 600.
  const bool fixed[] = {true, false, true, false, true, false, false, true, false, false};
  for (int32_t page = 0; page < int32_t(std::size(fixed)); ++page) {
    SIZE size{};
    EXPECT_EQ(EpubReader_getFixedPageSize(reader(), page, &size) != 0, fixed[page]) << page;
    EXPECT_EQ(size.cx, fixed[page] ? 900 : 0) << page;
    EXPECT_EQ(size.cy, fixed[page] ? 600 : 0) << page;
  }
  SIZE size{};
  EXPECT_EQ(EpubReader_getFixedPageSize(reader(), 10, &size), 0);
  EXPECT_EQ(EpubReader_getFixedPageSize(nullptr, 0, &size), 0);
  EXPECT_EQ(EpubReader_getFixedPageSize(reader(), 0, nullptr), 0);
}

TEST(LandscapeSpreads, PagesShareASpreadOnlyInALandscapeWindow) {
  TestBook book{{{u"a.xhtml", objects(5), u"rendition:layout-pre-paginated rendition:spread-landscape"},
                 {u"b.xhtml", objects(5), u"rendition:layout-pre-paginated rendition:spread-landscape"},
                 {u"c.xhtml", objects(5), u"rendition:layout-pre-paginated rendition:spread-both"}}};
  EpubReader_loadAll(book.reader(), nullptr, nullptr);
  EpubReader_setSpreads(book.reader(), 1, 0, 0);
  EXPECT_EQ(drawnPagesOf(book.reader()), (std::vector<std::string>{"a", "b", "c"}));
  EpubReader_setSpreads(book.reader(), 1, 0, 1);
  EXPECT_EQ(drawnPagesOf(book.reader()), (std::vector<std::string>{"a alone", "-", "b alone", "-", "c"}));
  // A position still leads to the page showing it.
  EXPECT_EQ(EpubReader_getPageMarkPosition(book.reader(), 7), 2);
  EpubReader_setSpreads(book.reader(), 1, 0, 0);
  EXPECT_EQ(EpubReader_getPageCount(book.reader()), 3);
}

}  // namespace
}  // namespace ilvane::testing
