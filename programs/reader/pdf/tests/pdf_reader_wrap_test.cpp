// The PDF engine wrap over MuPDF with documents written at test time: the
// outline as contents, page sizes in pixels, the navigation identities,
// and documents that cannot be opened.
#include "reader_pdf/pdf_reader_wrap.h"

#include <gtest/gtest.h>

#include "pdf_test_books.h"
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
    EXPECT_EQ(wrap.GetLink(item.target, u""), expected[i].page);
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
  EXPECT_EQ(wrap.GetLastDrawnPage(), 3);
  EXPECT_NEAR(wrap.GetPageWidth(), 793.33f, 0.01f);
  wrap.GoToPage(10);  // past the end: no page
  EXPECT_EQ(wrap.GetPageWidth(), 0.0f);
}

TEST_F(PdfReaderWrap, PositionsArePagesAndLabelsNameThem) {
  CPdfReaderWrap wrap(Book("labels.bpdf", pdftest::MakeTestPdf({})));
  EXPECT_EQ(wrap.GetMarkableString(3), u"Page 3");
  EXPECT_EQ(wrap.GetMarkablePosition(4), 4);
  EXPECT_EQ(wrap.GetPageMarkPosition(6), 6);
  EXPECT_EQ(wrap.GetContentObjectCountUTF8(u"", 2), Utf8Offset{3});
  EXPECT_EQ(wrap.GetContentByPage(1), u"");
  EXPECT_EQ(wrap.GetLink(u"7", u""), 7);
  EXPECT_EQ(wrap.GetLink(u"", u""), -1);
  EXPECT_EQ(wrap.GetLink(u"7x", u""), -1);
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
