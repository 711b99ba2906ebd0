// How objects are counted: the node-level rules that the layout, the search
// and the tools share.  Object indexes are the form in which readers store
// reading positions, bookmarks and highlights and exchange them with the
// store and with other devices, so an index given out once must name the
// same character for every later walker and every later page or font size.
//
// One object is one UTF-16 unit of kept text or one image that has a size.
// A text node outside `pre` is kept whole: the spaces that the line breaker
// skips at a break, or leaves at the end of the node, still count (they
// become part of the next run, or a run of no width).  Inside `pre` the
// node keeps the pieces between its line feeds without their trailing
// carriage returns; line feeds themselves are no objects.  An image counts
// only when the host reported its size, since without one it gets no box.
//
// Guarantee: summing `NodeObjectWalker::visit` over a node list gives the
// object count of its layout, box by box in the same order, whatever the
// page size or the fonts.  The walker therefore repeats the layout walk's
// bookkeeping (hidden elements, block contexts that are `pre`) without
// laying anything out; a change to either must be made to both.
// The queries that read objects back from a finished layout are in
// layout_queries.h and page_layout.h.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Qorin {

class CHtmlDictionary;
class IPellin;

// Display classes of nodes: floats and every display but inline, inline-table
// and none are blocks; an element without a style is a block when the
// dictionary names it one, else not shown.
enum DisplayClass { kClassBlock, kClassInline, kClassNone };
DisplayClass displayClassOf(const IPellin& node, const CHtmlDictionary& dictionary);

struct TextPiece {
  size_t start;
  size_t length;
};

// The pieces of a `pre` text: split at line feeds with empty pieces
// skipped, each without its trailing carriage returns.
std::vector<TextPiece> prePieces(std::u16string_view text);
// Objects a text node contributes when laid out.
int32_t keptLength(std::u16string_view text, bool inPre);

// UTF-8 bytes of the unit at `i` (a surrogate pair counts 4 on its first
// unit and 0 on its second; a lone surrogate 3, as its replacement).
int32_t utf8UnitLength(std::u16string_view text, size_t i);
int32_t utf8Length(std::u16string_view text);

// Reads a node list in order, tracking what the layout tracks: elements of
// display class none and what they hold, and which block contexts are `pre`.
class NodeObjectWalker {
 public:
  explicit NodeObjectWalker(const CHtmlDictionary& dictionary) : dictionary_(dictionary) {}
  // Objects `node` contributes (a laid-out text's kept length, 1 for a sized
  // image that is shown, else 0); updates the walker's state.
  int32_t visit(const IPellin& node);
  // True while the last node visited was inside an element not shown.
  bool hidden() const { return hiddenDepth_ > 0; }
  // True when text now would be laid out as `pre`.
  bool inPre() const { return preDepths_.back() > 0; }

 private:
  const CHtmlDictionary& dictionary_;
  // One depth for the whole walk is enough: while an element is hidden no
  // block opens, so the layout's per-context depths never differ from it.
  int32_t hiddenDepth_ = 0;
  // One entry per open block context, as the layout keeps one context per
  // block; an end tag named `pre` lowers the innermost entry even when the
  // `pre` was styled inline, exactly as the layout does.
  std::vector<int32_t> preDepths_{0};
};

}  // namespace Qorin
