// Golden dumps: each fixture book under fixtures/, and each package the
// build makes from them with bookpack, is opened the way the reader opens it, measured with fixed metrics and laid out at 300x400;
// its dump (qzx_dump.h) must equal golden/<fixture>.dump.  The base font is
// the model's default (15 pixels) with a line spacing of 35.
//
// To regenerate the goldens after an intended change, run
//   QZX_UPDATE_GOLDENS=1 build-test/tests/xmlbook_tests --gtest_filter='GoldenDump*'
// and read every changed dump against the format's rules before committing
// it: a golden that records a fault is worse than none.  The text fixtures
// were written by a short Python script (str.encode with "utf-8" after a
// byte-order mark, "utf-16-le" after its mark, and "cp949").
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/paths.h"
#include "testing/scratch.h"
#include "xmlbook/qzx_book_opener.h"
#include "xmlbook/qzx_dump.h"

namespace Qorin {
namespace {

// Image books inside packages need an image-book model; this one accepts.
struct AcceptingImageBook final : QzxImageBookModel {
  bool SetSource(const std::u16string&) override { return true; }
  bool Open() override { return true; }
  void StartDownload() override {}
};

class GoldenDump : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenDump, MatchesExpectedDump) {
  const std::filesystem::path folder(XMLBOOK_TESTS_DIR);
  const std::string name = GetParam();
  const bool package = name.ends_with(".qzb") || name.ends_with(".qzz") || name.ends_with(".qzp");
  const std::filesystem::path book =
      package ? std::filesystem::path(XMLBOOK_PACKAGES_DIR) / name : folder / "fixtures" / name;
  QzxFixedMeasureContext context;
  QzxBookOpener opener;
  opener.ready = true;
  opener.bookPath = lumeno::fromNativePath(book);
  opener.measureContext = &context;
  opener.baseFont = QzxBook().defaultFont;
  opener.lineSpace = 35;
  opener.imageBookFactory = [] { return std::make_unique<AcceptingImageBook>(); };
  ASSERT_TRUE(opener.PrepareBook() && opener.ReadBook() && opener.BuildBook()) << book;
  opener.book()->Paginate(300, 400, true, false, 0);
  const std::string dump = DumpQzxBook(*opener.book());

  const std::filesystem::path golden = folder / "golden" / (std::string(GetParam()) + ".dump");
  if (std::getenv("QZX_UPDATE_GOLDENS")) {
    lumeno::testing::writeFile(golden, dump);
    GTEST_SKIP() << "rewrote " << golden;
  }
  EXPECT_EQ(dump, lumeno::testing::readFile(golden)) << golden;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenDump,
                         ::testing::Values("minimal.qzx", "document.xml", "utf8-bom.txt", "utf16le.txt", "cp949.txt",
                                           "book.qzb", "book.qzz", "Abook.qzp", "image.qzb"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace Qorin
