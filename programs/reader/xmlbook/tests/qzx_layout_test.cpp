// Measuring and pagination: object sizes by kind and font, font choice,
// line and page breaking with its edge cases, small windows, and the
// invariants a reader relies on over a long book at several page sizes:
// pages never run backwards, every object lands on exactly one page, the
// same size paginates the same however it was reached, and the position
// conversions round-trip on every page.
#include <gtest/gtest.h>

#include "xmlbook_testing/book_builder.h"
#include "long_book.h"

namespace Qorin {
namespace {

using testing::BookOfShape;
using testing::ParseBook;
using testing::Shape;

std::vector<uint32_t> paginate(QzxBook& book, int32_t width, int32_t height) {
  book.Paginate(width, height, true, false, 0);
  return book.pageStarts;
}

std::unique_ptr<QzxBook> measuredShape(std::string_view shape) {
  auto book = BookOfShape(shape);
  QzxFixedMeasureContext context;
  book->MeasureObjects(context, {}, false);
  return book;
}

TEST(QzxMeasure, SizesByKind) {
  auto book = ParseBook(
      R"(<b><p role="big">ab c</p><p type="italic">x<footnote>n</footnote><xcharacter comment="tab"/></p><fig uri="a.png" sizex="70" sizey="30"/></b>)",
      "big{font-size:24pt;text-indent:30px;}");
  ASSERT_TRUE(book);
  book->FinishObjects();
  ASSERT_EQ(Shape(*book), "ab c/>x*n/>^/>@/");
  QzxFixedMeasureContext context;
  EXPECT_TRUE(book->MeasureObjects(context, {}, false));
  const SIZE expected[] = {
      {10, 32}, {10, 32}, {5, 32}, {10, 32},  // style "big": 32 pixels
      {0, 8},   {0, 0},                       // the indent takes the next style's (none)
      {12, 15},                               // italic: plus a seventh of the height
      {36, 20}, {12, 15}, {0, 8}, {0, 0},     // mark; the hidden body is measured like any text
      {20, 15}, {0, 8}, {0, 0}, {70, 30}, {0, 8},
  };
  ASSERT_EQ(book->objects.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(book->objects[i].size.cx, expected[i].cx) << i;
    EXPECT_EQ(book->objects[i].size.cy, expected[i].cy) << i;
  }
  // One font per change of style or flags.
  EXPECT_EQ(context.selectedFonts().size(), 6u);
}

TEST(QzxMeasure, IndentTakesTheIndentOfTheFollowingStyle) {
  auto book = ParseBook(R"(<b><p role="a">x
y</p><p role="b">z</p></b>)", "a{text-indent:30px;}\nb{text-indent:7px;}");
  book->FinishObjects();
  ASSERT_EQ(Shape(*book), "x/>y/>z/>/");
  QzxFixedMeasureContext context;
  book->MeasureObjects(context, {}, false);
  EXPECT_EQ(book->objects[2].size.cx, 30);  // inside the paragraph of style a
  EXPECT_EQ(book->objects[5].size.cx, 7);   // before the paragraph of style b
  EXPECT_EQ(book->objects[8].size.cx, 0);   // before the final break of style 0
}

// Reports a zero-width extent for "z", as some fonts do for marks.
class ZeroWidthContext final : public QzxMeasureContext {
 public:
  int32_t PixelsPerInchY() const override { return 96; }
  void SelectFont(const LOGFONTW& font) override { height_ = font.lfHeight; }
  SIZE TextExtent(char16_t c) override { return {c == u'z' ? 0 : 10, height_}; }

 private:
  int32_t height_ = 0;
};

TEST(QzxMeasure, ZeroWidthCharactersTakeAQuarterOfTheHeight) {
  auto book = measuredShape("a");
  book->objects.clear();
  auto parsed = ParseBook("<b><x>az</x><x type=\"italic\">z</x></b>");
  ZeroWidthContext context;
  parsed->MeasureObjects(context, {}, false);
  EXPECT_EQ(parsed->objects[0].size.cx, 10);
  EXPECT_EQ(parsed->objects[1].size.cx, 15 / 4);
  EXPECT_EQ(parsed->objects[2].size.cx, 15 / 4 + 15 / 7);
  EXPECT_FALSE(book->MeasureObjects(context, {}, false));  // no objects
}

TEST(QzxMeasure, UseSameFontKeepsStyleZerosFaceAndHeight) {
  auto book = ParseBook(R"(<b><x role="s">a</x></b>)", "s{font-size:15pt;font-weight:bold;font-family:Other Face;}");
  ASSERT_EQ(book->styles[1].font.lfHeight, 20);
  for (bool same : {false, true}) {
    QzxFixedMeasureContext context;
    book->MeasureObjects(context, {}, same);
    ASSERT_EQ(context.selectedFonts().size(), 1u);
    const LOGFONTW& font = context.selectedFonts()[0];
    EXPECT_EQ(font.lfHeight, same ? 15 : 20);
    EXPECT_EQ(testing::u8(font.lfFaceName), same ? "나눔명조" : "Other Face");
    EXPECT_EQ(font.lfWeight, FW_BOLD);
  }
}

TEST(QzxMeasure, ProgressEveryHundredObjects) {
  auto book = measuredShape(std::string(250, 'a'));
  std::vector<int32_t> progress;
  QzxFixedMeasureContext context;
  book->MeasureObjects(context, [&](int32_t p) { progress.push_back(p); }, false);
  EXPECT_EQ(progress, (std::vector<int32_t>{80, 80 + 15 * 100 / 250, 80 + 15 * 200 / 250}));
}

TEST(QzxPaginate, LineAndPageBreaks) {
  // Fixed metrics with the default font: characters 10x15, spaces 5x15, a
  // line break 0x8; the line gap is 20, so a text line takes 35.
  struct Case {
    const char* shape;
    int32_t width, height;
    std::vector<uint32_t> pages;
  };
  const Case cases[] = {
      // An empty line is 8 plus the gap: 35 + 28 fits 63, not 62.
      {"a//b/", 100, 63, {0, 3}},
      {"a//b/", 100, 62, {0, 2}},
      // A word wider than the column goes on at the character that no longer fits.
      {"abcdefghij/", 35, 35, {0, 3, 6, 9}},
      // A line that overflows a page it starts breaks nothing before it.
      {"a/b/c/", 100, 10, {0, 2, 4}},
      // New pages in a row make no empty pages, at the start neither.
      {"ab/##cd/", 100, 500, {0, 5}},
      {"#ab/", 100, 500, {1}},
      {"##ab/", 100, 500, {2}},
      {"ab/#/", 100, 500, {0, 4}},
      {"", 100, 500, {}},
  };
  for (const Case& c : cases) {
    auto book = measuredShape(c.shape);
    EXPECT_EQ(paginate(*book, c.width, c.height), c.pages) << c.shape << " " << c.width << "x" << c.height;
    EXPECT_EQ(book->lastLayoutWidth, c.width);
  }
}

TEST(QzxPaginate, PicturesIndentsAndHiddenObjects) {
  auto book = measuredShape("@>a/");
  book->objects[0].media->width = 800;
  book->objects[0].media->height = 600;
  book->objects[1].size.cx = 300;
  paginate(*book, 400, 250);
  EXPECT_EQ(book->objects[0].size.cx, 333);
  EXPECT_EQ(book->objects[0].size.cy, 250);
  EXPECT_EQ(book->objects[1].size.cx, 200);  // half the column

  // Hidden objects take no room.
  auto hidden = measuredShape("abcdefgh/");
  for (size_t i = 1; i < 7; ++i) hidden->objects[i].flags = kQzxHidden;
  EXPECT_EQ(paginate(*hidden, 25, 35), (std::vector<uint32_t>{0}));
}

TEST(QzxPaginate, RepaginatesOnlyWhenNeeded) {
  auto book = measuredShape("abcdef/");
  EXPECT_EQ(paginate(*book, 30, 35), (std::vector<uint32_t>{0, 3}));
  book->objects[0].size.cx = 100;  // would change the breaks
  book->Paginate(30, 35, false, false, 0);
  EXPECT_EQ(book->pageStarts, (std::vector<uint32_t>{0, 3}));  // same size, two pages: kept
  book->Paginate(30, 35, true, false, 0);
  EXPECT_EQ(book->pageStarts, (std::vector<uint32_t>{0, 1, 4}));

  auto single = measuredShape("ab/");
  paginate(*single, 100, 100);
  single->objects[0].size.cx = 500;
  single->Paginate(100, 100, false, false, 0);
  EXPECT_EQ(single->pageStarts, (std::vector<uint32_t>{0}));  // one page: laid out again
  EXPECT_EQ(single->objects[0].size.cx, 500);
}

TEST(QzxPaginate, TwoPageColumnsAndTinyWindows) {
  auto book = measuredShape("abcdefgh/");
  book->Paginate(230, 35, true, false, 0);
  EXPECT_EQ(book->pageStarts.size(), 1u);
  book->Paginate(230, 35, true, true, 150);  // column (230 - 150) / 2 = 40
  EXPECT_EQ(book->pageStarts, (std::vector<uint32_t>{0, 4}));

  // Windows smaller than their margins still lay out, pictures included.
  for (auto [width, height] : {std::pair{0, 0}, {1, 1}, {-50, -20}, {10, 0}}) {
    auto small = measuredShape("@ab@/cd#@/");
    for (bool twoPage : {false, true}) {
      small->Paginate(width, height, true, twoPage, 400);
      ASSERT_FALSE(small->pageStarts.empty());
      for (size_t i = 1; i < small->pageStarts.size(); ++i) EXPECT_LT(small->pageStarts[i - 1], small->pageStarts[i]);
      for (const QzxObject& object : small->objects) EXPECT_GE(object.size.cx, 0);
    }
  }
}

TEST(QzxPaginate, BlankRanges) {
  struct Case {
    const char* shape;
    bool blank;
  };
  const Case cases[] = {{"  #  ", true}, {" ## ", false}, {"# #", true}, {"/>^~", true},
                        {" a ", false},  {"@", false},   {"$", false},   {"*", false}};
  for (const Case& c : cases) {
    auto book = testing::BookOfShape(c.shape);
    EXPECT_EQ(book->IsBlankRange(0, int32_t(book->objects.size()) - 1), c.blank) << c.shape;
  }
  auto book = testing::BookOfShape("a  ");
  EXPECT_TRUE(book->IsBlankRange(1, 10));  // missing objects change nothing
}

class LongBookLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    book_ = ParseBook(testing::LongBookDocument(60000), testing::LongBookStyleSheet(), 4).release();
    book_->FinishObjects();
    QzxFixedMeasureContext context;
    book_->MeasureObjects(context, {}, false);
  }
  static void TearDownTestSuite() { delete book_; }
  static QzxBook* book_;
};
QzxBook* LongBookLayout::book_ = nullptr;

struct PageSize {
  int32_t width, height;
  bool twoPage;
};
constexpr PageSize kPageSizes[] = {{600, 800, false}, {320, 480, false}, {1200, 700, true}};

TEST_F(LongBookLayout, PagesRunForwardAndHoldEveryObjectOnce) {
  QzxBook& book = *book_;
  ASSERT_GT(book.pageAnchors.size(), 10u);
  const int32_t count = int32_t(book.objects.size());
  int32_t firstVisible = 0;
  while (book.IsBlankRange(firstVisible, firstVisible)) ++firstVisible;
  for (const PageSize& size : kPageSizes) {
    book.Paginate(size.width, size.height, true, size.twoPage, 150);
    const std::vector<uint32_t>& starts = book.pageStarts;
    ASSERT_GT(starts.size(), 5u) << size.width;
    EXPECT_LE(int32_t(starts.front()), firstVisible);
    for (size_t i = 1; i < starts.size(); ++i) ASSERT_LT(starts[i - 1], starts[i]);
    EXPECT_LT(int32_t(starts.back()), count);
    // Every object from the first page on has exactly one page: the one
    // whose range holds it.
    for (int32_t object = int32_t(starts.front()); object < count; ++object) {
      const int32_t page = book.PageOfObject(object);
      ASSERT_GE(page, 1);
      ASSERT_LE(int32_t(starts[size_t(page - 1)]), object);
      if (size_t(page) < starts.size()) {
        ASSERT_GT(int32_t(starts[size_t(page)]), object);
      }
    }
  }
}

TEST_F(LongBookLayout, SameSizePaginatesTheSameHoweverReached) {
  QzxBook& book = *book_;
  for (const PageSize& size : kPageSizes) {
    book.Paginate(size.width, size.height, true, size.twoPage, 150);
    const std::vector<uint32_t> fresh = book.pageStarts;
    for (const PageSize& other : kPageSizes) {
      book.Paginate(other.width, other.height, false, other.twoPage, 150);
      book.Paginate(size.width, size.height, false, size.twoPage, 150);
      EXPECT_EQ(book.pageStarts, fresh) << size.width << " via " << other.width;
      book.Paginate(size.width, size.height, true, size.twoPage, 150);
      EXPECT_EQ(book.pageStarts, fresh);
    }
  }
}

TEST_F(LongBookLayout, PositionsRoundTripOnEveryPage) {
  QzxBook& book = *book_;
  const int32_t anchorCount = int32_t(book.pageAnchors.size());
  for (const PageSize& size : kPageSizes) {
    book.Paginate(size.width, size.height, true, size.twoPage, 150);
    const int32_t pages = book.PageCount();
    for (int32_t page = 1; page <= pages; ++page) {
      const int32_t first = int32_t(book.pageStarts[size_t(page - 1)]);
      ASSERT_EQ(book.PageOfObject(first), page);
      const int32_t paper = book.PaperPageOfPage(page);
      ASSERT_EQ(paper, book.PaperPageOfObject(first));
      ASSERT_LE(paper, book.LastPaperPageOfPage(page));
      if (page < pages) {
        ASSERT_EQ(book.LastPaperPageOfPage(page), book.PaperPageOfPage(page + 1));
      }
    }
    for (int32_t paper = 1; paper <= anchorCount; ++paper) {
      const int32_t page = book.PageOfPaperPage(paper);
      ASSERT_GE(page, 1);
      const int32_t anchorObject = book.PageAnchor(size_t(paper - 1)).object;
      ASSERT_EQ(book.PageOfObject(anchorObject), page);
      ASSERT_EQ(book.PaperPageOfObject(anchorObject), paper == 1 ? 1 : paper);
      ASSERT_LE(book.PaperPageOfPage(page), paper);
      ASSERT_GE(book.LastPaperPageOfPage(page), paper);
    }
    EXPECT_EQ(book.PageOfPaperPage(anchorCount + 5), book.PageOfPaperPage(anchorCount));
  }
}

}  // namespace
}  // namespace Qorin
