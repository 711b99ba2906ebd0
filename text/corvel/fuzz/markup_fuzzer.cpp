// Fuzz target over the markup tokenizer, the CSS parser and the cascade.
// The input is an XHTML document and a style sheet separated by a line
// "@@"; the document links the sheet, and the sheet may import itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document_dump.h"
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
  return 0;
}
