// The PDF engine wrap over MuPDF with documents written at test time: the
// outline as contents, page sizes in pixels, pages prepared ahead, the
// navigation identities, and documents that cannot be opened.
#include "reader_pdf/pdf_reader_wrap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pdf_test_books.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

class PdfReaderWrap : public ::testing::Test {
 protected:
  std::u16string Book(const char* name, const std::string& pdf, const pdftest::Metadata& metadata = {}) {
    const auto file = scratch.path() / name;
    EXPECT_TRUE(pdftest::WritePdfBook(file, pdf, metadata, {}));
    return file.u16string();
  }

  lumeno::testing::ScratchFolder scratch;
};

TEST_F(PdfReaderWrap, TheOutlineBecomesTheContentsWithPageLinks) {
  CPdfReaderWrap wrap(Book("outline.bpdf", pdftest::MakeTestPdf({})));
  ASSERT_TRUE(wrap.OpenEngine());
  EXPECT_EQ(wrap.GetPageCount(), 10);
  struct Expected {
    std::u16string title;
    int32_t page, level;
  };
  const Expected expected[] = {{u"1장 시작", 0, 1}, {u"2장 가운데", 3, 1}, {u"2.1 그림", 5, 2}, {u"3장 끝", 7, 1}};
  const CToc& toc = wrap.GetToc();
  ASSERT_EQ(toc.GetCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    const CTocItem& item = toc.GetAt(i);
    EXPECT_EQ(item.label, expected[i].title);
    EXPECT_EQ(item.depth, expected[i].level);
    EXPECT_EQ(item.key, item.target);
    // The contents dialog turns the link back into the page.
    EXPECT_EQ(wrap.GetLink(item.target, u""), PageIndex{expected[i].page});
  }
  // A second open keeps the one document and its contents.
  EXPECT_TRUE(wrap.OpenEngine());
  EXPECT_EQ(wrap.GetToc().GetCount(), 4);
}

TEST_F(PdfReaderWrap, ADocumentWithoutOutlineHasEmptyContents) {
  pdftest::TestPdf options;
  options.outline = false;
  CPdfReaderWrap wrap(Book("plain.bpdf", pdftest::MakeTestPdf(options)));
  ASSERT_TRUE(wrap.OpenEngine());
  EXPECT_EQ(wrap.GetToc().GetCount(), 0);
}

TEST_F(PdfReaderWrap, PageSizesArePixelsAtNinetySixDotsPerInch) {
  CPdfReaderWrap wrap(Book("sizes.bpdf", pdftest::MakeTestPdf({}), {{"adult", "Y"}}));
  EXPECT_TRUE(wrap.IsAdult());
  EXPECT_EQ(wrap.GetPageWidth(), 0.0f);  // no engine yet
  ASSERT_TRUE(wrap.OpenEngine());
  wrap.GoToPage(0);
  EXPECT_FLOAT_EQ(wrap.GetPageWidth(), 560.0f);  // 420 points
  EXPECT_NEAR(wrap.GetPageHeight(), 793.33f, 0.01f);
  wrap.GoToPage(3);  // landscape
  EXPECT_EQ(wrap.GetLastDrawnPage(), PageIndex{3});
  EXPECT_NEAR(wrap.GetPageWidth(), 793.33f, 0.01f);
  wrap.GoToPage(10);  // past the end: no page
  EXPECT_EQ(wrap.GetPageWidth(), 0.0f);
}

// What a wrap answers for one page: its size and its drawing.
struct ShownPage {
  float width = 0;
  float height = 0;
  bool drawn = false;
  std::vector<uint32_t> pixels;
};

ShownPage Show(CPdfReaderWrap& wrap, int32_t page) {
  ShownPage shown;
  wrap.GoToPage(page);
  shown.width = wrap.GetPageWidth();
  shown.height = wrap.GetPageHeight();
  std::unique_ptr<lumeno::Bitmap> surface = lumeno::Bitmap::create(200, 150);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  shown.drawn = wrap.DrawPage(&dc, SIZE{200, 150}, RECT{0, 0, 200, 150}, POINT{0, 0});
  for (int y = 0; y < 150; ++y) shown.pixels.insert(shown.pixels.end(), surface->row(y), surface->row(y) + 200);
  return shown;
}

TEST_F(PdfReaderWrap, PagesPreparedAheadMeasureAndDrawAsPagesLoadedWhenShown) {
  const std::u16string book = Book("prepared.bpdf", pdftest::MakeTestPdf({}));
  CPdfReaderWrap plain(book);
  ASSERT_TRUE(plain.OpenEngine());
  // Each row goes to a page while the earlier ones may still be prepared:
  // a prepared page (the landscape page 3 among them), another page, a
  // prepared page again, a page past the end.
  const int32_t shownPages[] = {3, 4, 0, 4, 10, 3};
  const std::vector<std::vector<int32_t>> preparations = {{3, 4}, {4, 3}, {10, 3}, {}};
  for (const std::vector<int32_t>& prepared : preparations) {
    CPdfReaderWrap wrap(book);
    ASSERT_TRUE(wrap.OpenEngine());
    wrap.PreparePages(prepared);
    // The contents are read when the dialog asks, pages being prepared or not.
    EXPECT_EQ(wrap.GetToc().GetCount(), 4);
    for (int32_t page : shownPages) {
      const ShownPage expected = Show(plain, page);
      const ShownPage shown = Show(wrap, page);
      EXPECT_EQ(shown.width, expected.width) << page;
      EXPECT_EQ(shown.height, expected.height) << page;
      EXPECT_EQ(shown.drawn, expected.drawn) << page;
      EXPECT_TRUE(shown.pixels == expected.pixels) << page;
    }
  }
  // A wrap closed while its pages are being prepared waits for them.
  CPdfReaderWrap closed(book);
  ASSERT_TRUE(closed.OpenEngine());
  closed.PreparePages({0, 1});
}

TEST_F(PdfReaderWrap, PositionsArePagesAndLabelsNameThem) {
  CPdfReaderWrap wrap(Book("labels.bpdf", pdftest::MakeTestPdf({})));
  EXPECT_EQ(wrap.GetMarkableString(PageIndex{3}), u"Page 3");
  EXPECT_EQ(wrap.GetMarkablePosition(PageIndex{4}), MarkablePosition{4});
  EXPECT_EQ(wrap.GetPageMarkPosition(MarkablePosition{6}), PageIndex{6});
  EXPECT_EQ(wrap.GetContentObjectCountUTF8(u"", PageInFile{2}), Utf8Offset{3});
  EXPECT_EQ(wrap.GetContentByPage(PageIndex{1}), u"");
  EXPECT_EQ(wrap.GetLink(u"7", u""), PageIndex{7});
  EXPECT_FALSE(wrap.GetLink(u"", u""));
  EXPECT_FALSE(wrap.GetLink(u"7x", u""));
}

TEST_F(PdfReaderWrap, DocumentsMuPdfCannotOpenLeaveNoEngine) {
  const std::string good = pdftest::MakeTestPdf({});
  pdftest::TestPdf locked;
  locked.userPassword = "secret";
  struct Case {
    const char* name;
    std::string pdf;
  };
  const Case cases[] = {
      {"locked.bpdf", pdftest::MakeTestPdf(locked)},
      {"text.bpdf", "this is not a PDF at all"},
      {"empty.bpdf", ""},
  };
  for (const Case& c : cases) {
    CPdfReaderWrap wrap(Book(c.name, c.pdf));
    EXPECT_FALSE(wrap.OpenEngine()) << c.name;
    EXPECT_EQ(wrap.GetPageCount(), 0) << c.name;
    wrap.GoToPage(0);
    EXPECT_FALSE(wrap.DrawPage(nullptr, SIZE{10, 10}, RECT{0, 0, 10, 10}, POINT{0, 0})) << c.name;
  }
  CPdfReaderWrap missing((scratch.path() / "missing.bpdf").u16string());
  EXPECT_FALSE(missing.OpenEngine());
}

}  // namespace
}  // namespace Qorin
