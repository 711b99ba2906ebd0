// Services of the engine object that do not depend on how files are read:
// package paths, the kept style sheets with their @import guard, and the
// pixel sizes of one element.  The render object and the in-memory package
// of the tests both build on these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "corvel/rule_store.h"

namespace Qorin {

class IRenderServices;
class RenderDocument;

// The package path of `href` relative to `baseFolder`: external links and
// data: URLs as they are, a leading "/" from the package root, "." skipped,
// ".." taking the segment before it (kept when there is none).
std::u16string resolvePath(const std::u16string& baseFolder, const std::u16string& href);

// @import chains deeper than this are cut.
constexpr size_t kMaxImportDepth = 16;

class StyleSheetCache {
 public:
  // Bytes of a package file; they need to live only during the call.
  using ReadFile = std::function<bool(const std::u16string& path, const uint8_t*& data, size_t& size)>;

  // The store for the sheet at `href`: kept, or read and parsed now.  Null
  // when it cannot be read, when it is already being read further up the
  // @import chain (a cycle), or when the chain is too deep.
  RuleStore* load(IRenderServices& services, const ReadFile& readFile, const std::u16string& baseFolder,
                  const std::u16string& href);
  // A style element's text: its rules added to the document's, and merged
  // into the store kept under the document's name, which is returned.
  RuleStore* parseText(IRenderServices& services, RenderDocument& document, const char16_t* text, size_t length);

 private:
  std::unordered_map<std::u16string, std::unique_ptr<RuleStore>> stores_;
  std::unordered_set<std::u16string> loading_;
};

// Font size, line height, spacing, indent, offsets and paddings of one
// element in pixels, from its texts, its parent's pixels and the base size.
void resolveElementSizes(CPellin& element, int32_t baseFontSize, bool userSizesOnly);

}  // namespace Qorin
