// The document record: one XHTML document's name, bytes, node list and rule
// store; the built-in default style sheet; and the resolution of an
// element's style from the rules, its parent and its style attribute.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "corvel/css_counters.h"
#include "corvel/generated_content.h"
#include "corvel/pellin.h"
#include "corvel/rule_store.h"
#include "corvel/shared_styles.h"
#include "corvel/viewport.h"

namespace Qorin {

class IRenderServices;

class RenderDocument {
 public:
  // `name` is the document's path inside the package; the bytes stay the
  // host's and are read only while the document is parsed.
  RenderDocument(std::u16string name, const uint8_t* data, size_t size);
  RenderDocument(const RenderDocument&) = delete;
  RenderDocument& operator=(const RenderDocument&) = delete;
  ~RenderDocument() { styles->forgetChanges(); }

  void appendNode(std::unique_ptr<IPellin> node) { nodes.push_back(std::move(node)); }

  std::u16string name;
  std::u16string folder;    // up to and including the last "/"
  std::u16string fileName;  // after the last "/"
  const uint8_t* data;
  size_t size;
  // The bytes decoded, while the document is read; kept after it only when
  // a long class attribute is a view into it.
  std::u16string text;
  std::vector<std::unique_ptr<IPellin>> nodes;  // document order
  std::unique_ptr<RuleStore> rules;
  // The computed style records its elements share.
  std::shared_ptr<SharedStyles> styles = std::make_shared<SharedStyles>();
  std::vector<std::unique_ptr<IPellin>> extraNodes;  // made by the layout
  std::optional<ViewportSize> viewport;              // its first viewport meta element
  // For a text whose element keeps its line breaks (white-space pre-wrap
  // and the like, outside `pre`): where its source lines start.
  std::unordered_map<const CPellinChunk*, std::vector<KeptLineStart>> keptLineStarts;
  // For a text, inline element or image that begins a line of such an
  // element: the columns of white space before it on that line.
  std::unordered_map<const IPellin*, int32_t> keptIndents;
  // For the start or end of a block where line feeds an element keeps come
  // last in a line, with no text after them: how many there are.  Each
  // ends a line, an empty one too; they count as no object.
  std::unordered_map<const IPellin*, int32_t> keptFeedsBefore;
  // For a text whose element keeps its spaces: the runs of white space its
  // count collapsed, in order.
  std::unordered_map<const CPellinChunk*, std::vector<KeptSpaces>> keptSpaces;
  // For a text with line breaks dropped inside it: the offsets where each
  // is drawn as a word space that counts as no object.
  std::unordered_map<const CPellinChunk*, std::vector<int32_t>> wordGaps;
  // What the ::before and ::after rules of an element generate, and its
  // length in UTF-16 units, held to generatedTextBudget.
  std::unordered_map<const CPellin*, GeneratedContent> generatedContent;
  // The CSS counters as styling in document order has left them.
  CounterScopes counters;
  size_t generatedTextUnits = 0;
};

// The element styles every render object starts from, by element name.
class DefaultStyleSheet {
 public:
  DefaultStyleSheet();
  // Replaces `style` with a full copy of the rule for `name`, if there is one.
  void applyDefaultStyle(const std::u16string& name, StyleRecord& style) const;
  const StyleRecord* find(const std::u16string& name) const;

 private:
  std::unordered_map<std::u16string, std::unique_ptr<StyleRecord>> rules_;
};

// Rules of the document, then inheritance from the parent, then the style
// attribute; then what its ::before and ::after rules generate.  Text and
// end-tag nodes are left alone.
void resolveElementStyle(RenderDocument& document, IPellin& node);
// Its parts.  The cascade: the rules `matched` in order over the element's
// record, then what it takes from its parent and its style attribute.
void cascadeElementStyle(CPellin& element, const std::vector<const RuleRecord*>& matched);
// What the styled element does to the document's counters, and what its
// ::before and ::after rules generate.
void resolveCountersAndContent(RenderDocument& document, CPellin& element);
// Whether the element's cascade reads more of its ancestors than its
// parent's record (an unordered list's marker counts the lists around it).
bool cascadeReadsAncestors(const CPellin& element);
// The part after the rules: what the element takes from its parent, then
// the declarations of its style attribute.
void inheritParentStyle(CPellin& element);
// The white-space code that holds for an element's content: its own, else
// the nearest ancestor's that sets one, as CSS inherits it; normal for none.
int32_t inheritedWhiteSpaceCode(const CPellin* element);
// Resolves every node again (after a style sheet was linked late), then
// brings the end tags' codes and the elements' pixel sizes up to date.
void resolveAllStyles(RenderDocument& document, IRenderServices& services);

// Decodes the store's bytes (or copies its text) and parses it as a style
// sheet into the store.
void parseStyleSheetBytes(RuleStore& store, IRenderServices& services);

}  // namespace Qorin
