// Laying out a package document for tests, tools, the fuzz target and the
// benchmark; a readable dump of the boxes and page records; and the checks
// every layout must pass (object counts agree everywhere, pages run
// forwards, UTF-16 and UTF-8 offsets convert both ways).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corvel/page_layout.h"
#include "corvel/render_document.h"

namespace Qorin {

class MemoryPackage;

struct LaidOutDocument {
  std::unique_ptr<RenderDocument> document;
  std::unique_ptr<PageLayout> layout;
};

// Parses `name` from the package and lays it out with `host` (whose
// dictionary is set to the package's).  Null document when it cannot be read.
LaidOutDocument layOutPackageDocument(MemoryPackage& package, const std::u16string& name, LayoutHost& host);

// Every box one a line, indented by tree depth, then the page records.
std::string dumpLayout(PageLayout& layout);

// Descriptions of broken invariants; empty when the layout is sound.
std::vector<std::string> layoutProblems(const RenderDocument& document, PageLayout& layout,
                                        const CHtmlDictionary& dictionary);

}  // namespace Qorin
