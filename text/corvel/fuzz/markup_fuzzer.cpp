// Fuzz target over the markup tokenizer, the CSS parser and the cascade.
// The input is an XHTML document and a style sheet separated by a line
// "@@"; the document links the sheet, and the sheet may import itself.
// The styled document is then laid out with fixed-advance renderers; a
// broken layout invariant aborts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <cstdio>
#include <cstdlib>

#include "document_dump.h"
#include "fixed_glyphs.h"
#include "layout_dump.h"
#include "memory_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t separator = input.find("\n@@\n");
  std::string_view markup = input.substr(0, separator);
  std::string_view css = separator == std::string_view::npos ? input : input.substr(separator + 4);

  Qorin::MemoryPackage package;
  package.imageSizes[u"img/a.png"] = SIZE{10, 20};
  package.addFile(u"OEBPS/s.css", std::string(css));
  package.addFile(u"OEBPS/t.css", "@import 's.css'; p { color: red }");
  package.addFile(u"OEBPS/doc.xhtml", "<link rel='stylesheet' href='s.css'/>" + std::string(markup));
  auto document = package.loadDocument(u"OEBPS/doc.xhtml");
  Qorin::dumpDocument(*document, package);

  Qorin::FixedGlyphSource glyphs;
  Qorin::LayoutHost host;
  host.pageWidth = 240;
  host.pageHeight = 160;
  host.glyphs = &glyphs;
  host.dictionary = &package.dictionary();
  Qorin::PageLayout layout(host.pageWidth, host.pageHeight);
  Qorin::layoutDocument(host, *document, layout);
  for (const std::string& problem : Qorin::layoutProblems(*document, layout, package.dictionary())) {
    std::fprintf(stderr, "layout problem: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
