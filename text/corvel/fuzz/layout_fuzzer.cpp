// Fuzz target through layout, pagination and search: the input is an XHTML
// document laid out with the fixed-advance renderers on a roomy and on a
// tiny page, then searched for its first four characters.  Any broken layout
// invariant (object counts, page ranges, offset round trips) aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corvel/document_search.h"
#include "layout_test_support.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  std::string markup(reinterpret_cast<const char*>(data), size);
  for (auto [width, height] : {std::pair{320, 240}, std::pair{37, 23}}) {
    Qorin::LayoutFixture fixture(width, height);
    fixture.package.addFile(u"doc.xhtml", markup);
    Qorin::LaidOutDocument laidOut = fixture.layOut(u"doc.xhtml");
    for (const std::string& problem :
         Qorin::layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary())) {
      std::fprintf(stderr, "layout problem: %s\n", problem.c_str());
      std::abort();
    }
    std::u16string pattern = lumeno::utf8ToUtf16(markup.substr(0, 4));
    Qorin::SearchOptions options;
    options.charactersBefore = 3;
    options.charactersAfter = 3;
    options.keepHits = true;
    std::vector<Qorin::SearchHit> hits;
    Qorin::searchDocument(
        *laidOut.document, *laidOut.layout, fixture.package.dictionary(), pattern, options,
        [](const std::u16string&, int32_t, int32_t, int32_t, const std::u16string*) { return true; }, &hits);
  }
  return 0;
}
