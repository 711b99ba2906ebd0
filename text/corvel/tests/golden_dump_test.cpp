// Golden dumps: each folder under fixtures/ is a small package whose
// index.xhtml is parsed with its style sheets; the dump of its nodes and
// computed styles must equal expected.dump beside it.
//
// To regenerate the goldens after an intended change, run
//   CORVEL_UPDATE_GOLDENS=1 build-test/tests/corvel_style_tests --gtest_filter='GoldenDump*'
// and read every changed expected.dump against the rules before committing
// it: a golden that records a fault is worse than none.  The CP949 and
// UTF-16 fixtures were written by a short Python script (str.encode with
// "cp949", "utf-16-le" and "utf-16-be" after the byte-order mark).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document_dump.h"
#include "folder_package.h"
#include "memory_package.h"

namespace Qorin {
namespace {

class GoldenDump : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenDump, MatchesExpectedDump) {
  std::filesystem::path folder = std::filesystem::path(CORVEL_FIXTURES_DIR) / GetParam();
  ASSERT_TRUE(std::filesystem::exists(folder / "index.xhtml")) << folder;
  MemoryPackage package;
  addFolderToPackage(folder, package);
  package.files.erase(u"expected.dump");
  std::string dump = dumpDocument(*package.loadDocument(u"index.xhtml"), package);

  std::filesystem::path golden = folder / "expected.dump";
  if (std::getenv("CORVEL_UPDATE_GOLDENS")) {
    std::ofstream(golden, std::ios::binary) << dump;
    GTEST_SKIP() << "rewrote " << golden;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << golden;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(dump, expected.str());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenDump,
                         ::testing::Values("whitespace_entities", "pre", "misnested", "dropped_elements", "link_import",
                                           "font_face_first", "cp949", "utf16le", "utf16be", "inline_styles",
                                           "descendant_selectors", "shorthands_important", "sibling_selectors",
                                           "namespaced_attributes", "font_inherit"));

}  // namespace
}  // namespace Qorin
