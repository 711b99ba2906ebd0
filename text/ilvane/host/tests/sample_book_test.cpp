// The package reader over the real layout engine and real fonts, on the
// project's sample book opened from its ZIP bytes.
#include <gtest/gtest.h>

#include "ilvane_host/epub_file_host.h"
#include "platform/text.h"
#include "sample_books/sample_epub.h"

namespace lumeno {
namespace {

// Opens a fresh in-memory book for each test and loads it whole before the body runs, so page
// counts are settled and tests share no state. The tests go through the C interface on
// host->reader(): first what the package says, then how book pages, items, anchors and object
// positions map onto each other, then text and pixels.
class SampleBook : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A small page, so every chapter runs over several pages.
    EpubFileHost::Options options;
    options.pageWidth = 320;
    options.pageHeight = 480;
    host = EpubFileHost::openBytes(samples::makeSampleEpub(), options, &error);
    // A fatal failure here makes gtest skip the test body, so no test dereferences a null host.
    ASSERT_TRUE(host) << error;
    ASSERT_TRUE(host->loadAll());
  }
  std::unique_ptr<EpubFileHost> host;
};

TEST_F(SampleBook, MetadataAndNavigation) {
  const EpubPublicationMetadata* metadata = EpubReader_getPublicationMetadata(host->reader());
  ASSERT_NE(metadata, nullptr);
  EXPECT_EQ(std::u16string(metadata->title), u"루메노 견본책");
  EXPECT_EQ(std::u16string(metadata->creator), u"루메노 개발팀");
  const EpubNavMap* nav = EpubReader_getNavMap(host->reader());
  ASSERT_NE(nav, nullptr);
  ASSERT_EQ(nav->count, 5);
  std::vector<int32_t> depths;
  // Depth 1 is the top level, so the second and fourth points are nested under the first and
  // third.
  for (const EpubNavNode* node = nav->first; node; node = node->next) depths.push_back(node->depth);
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 2, 1, 2, 1}));
}

TEST_F(SampleBook, PagesAreTheItemsLaidEndToEnd) {
  const int32_t pages = host->pageCount();
  int32_t sum = 0;
  for (const char16_t* href : {u"chapter1.xhtml", u"chapter2.xhtml", u"chapter3.xhtml"}) {
    int32_t itemPages = EpubReader_getContentPageCount(host->reader(), href);
    EXPECT_GT(itemPages, 1) << utf16ToUtf8(href);
    // With items of 3 and 4 pages, the second would start at book page 3 and the third at 7.
    EXPECT_EQ(EpubReader_getTotalPageBeforeContent(host->reader(), href), sum);
    sum += itemPages;
  }
  EXPECT_EQ(pages, sum);
  // Two pages starting at the same object position would fail this round trip, since one position
  // maps to one page.
  for (int32_t page = 0; page < pages; ++page)
    EXPECT_EQ(EpubReader_getPageMarkPosition(host->reader(), EpubReader_getMarkablePosition(host->reader(), page)),
              page)
        << page;
}

TEST_F(SampleBook, AnchorsLeadToTheirChapter) {
  int32_t before = EpubReader_getTotalPageBeforeContent(host->reader(), u"chapter2.xhtml");
  int32_t count = EpubReader_getContentPageCount(host->reader(), u"chapter2.xhtml");
  int32_t figure = EpubReader_getLink(host->reader(), u"chapter2.xhtml", u"figure");
  // The link answers a book page, not a page of the item; -1 for a missing anchor fails here too.
  EXPECT_GE(figure, before);
  EXPECT_LT(figure, before + count);
  EXPECT_EQ(EpubReader_getLink(host->reader(), u"chapter1.xhtml", u"top"), 0);
}

TEST_F(SampleBook, SearchAndScrapTextAcrossTheBook) {
  const int32_t hits = EpubReader_search(host->reader(), u"루메노", nullptr, nullptr);
  EXPECT_GT(hits, 0);
  const char16_t* text = EpubReader_getScrapText(host->reader(), 0, 40);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::u16string(text).find(u"1장 봄날의 서재"), std::u16string::npos);
}

TEST_F(SampleBook, DrawsTextOnEveryPage) {
  for (int32_t page = 0; page < host->pageCount(); ++page) {
    auto surface = host->drawPage(page);
    ASSERT_TRUE(surface);
    int inked = 0;
    // The comparison includes alpha, so only opaque white counts as blank.
    for (int y = 0; y < surface->height(); ++y)
      for (int x = 0; x < surface->width(); ++x) inked += surface->pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(inked, 100) << "page " << page;
  }
}

}  // namespace
}  // namespace lumeno
