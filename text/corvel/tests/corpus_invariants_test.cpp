// The layout invariants on every seed of the fuzz corpora (the layout
// fuzzer's and the markup fuzzer's), at a roomy, a small and a tiny page,
// and on nesting deeper than the tokenizer keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "layout_test_support.h"

namespace Qorin {
namespace {

TEST(CorpusInvariants, HoldForEverySeedAtEveryPageSize) {
  int seeds = 0;
  for (const char* corpus : {"corvel_layout_fuzzer", "corvel_markup_fuzzer"}) {
    std::filesystem::path folder = std::filesystem::path(CORVEL_FUZZ_CORPUS_DIR) / corpus;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      ++seeds;
      for (auto [width, height] : {std::pair{600, 800}, std::pair{120, 90}, std::pair{37, 23}}) {
        LayoutFixture fixture(width, height);
        fixture.package.addFile(u"doc.xhtml", bytes.str());
        LaidOutDocument laidOut = fixture.layOut(u"doc.xhtml");
        EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
                  std::vector<std::string>{})
            << entry.path() << " at " << width << "x" << height;
      }
    }
  }
  EXPECT_GT(seeds, 20);
}

TEST(CorpusInvariants, HoldForDeepNestingOfBlocksInlinesAndFloats) {
  std::string body;
  for (int i = 0; i < 1200; ++i)
    body += i % 3 == 0 ? "<div>d " : i % 3 == 1 ? "<span>s " : "<p style=\"float:left\">f ";
  LayoutFixture fixture(200, 100);
  LaidOutDocument laidOut = fixture.layOutBody(body);
  EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace Qorin
