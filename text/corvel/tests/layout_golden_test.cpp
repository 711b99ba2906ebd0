// Golden layout dumps: each file under layout_fixtures/ is laid out at
// 300 x 240 pixels with the fixed-advance renderers (a 17 px font advances
// 8 px a letter, 4 px a space, 17 px a Hangul syllable) and its dump of boxes
// and page records must equal the .layout file beside it.  Every fixture also
// passes the layout invariants.
//
// To regenerate after an intended change, run
//   CORVEL_UPDATE_GOLDENS=1 build-test/tests/corvel_layout_tests --gtest_filter='GoldenLayout*'
// and read every changed .layout against the layout rules before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixed_glyphs.h"
#include "layout_dump.h"
#include "layout_test_support.h"
#include "memory_package.h"

namespace Qorin {
namespace {

class GoldenLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenLayout, MatchesExpectedLayout) {
  std::filesystem::path folder = std::filesystem::path(CORVEL_LAYOUT_FIXTURES_DIR);
  std::filesystem::path source = folder / (std::string(GetParam()) + ".xhtml");
  std::ifstream in(source, std::ios::binary);
  ASSERT_TRUE(in) << source;
  std::stringstream text;
  text << in.rdbuf();

  LayoutFixture fixture(300, 240);
  fixture.package.addFile(u"index.xhtml", text.str());
  LaidOutDocument laidOut = fixture.layOut(u"index.xhtml");
  ASSERT_TRUE(laidOut.document);
  EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
            std::vector<std::string>{});
  std::string dump = dumpLayout(*laidOut.layout);

  std::filesystem::path golden = folder / (std::string(GetParam()) + ".layout");
  if (std::getenv("CORVEL_UPDATE_GOLDENS")) {
    std::ofstream(golden, std::ios::binary) << dump;
    GTEST_SKIP() << "rewrote " << golden;
  }
  std::ifstream expected(golden, std::ios::binary);
  ASSERT_TRUE(expected) << "missing " << golden;
  std::stringstream expectedText;
  expectedText << expected.rdbuf();
  EXPECT_EQ(dump, expectedText.str());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenLayout,
                         ::testing::Values("blocks", "inline_runs", "line_breaks", "pre_text", "list_markers",
                                           "text_indent", "justified", "images_sized", "floats_left_right",
                                           "float_in_line", "page_breaks", "bordered_split", "hidden_and_hr",
                                           "transform_links", "hangul_mixed", "sections", "counters",
                                           "list_numbering", "hanging_indent", "hidden_text", "ruby_text"));

}  // namespace
}  // namespace Qorin
