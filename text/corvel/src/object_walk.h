// How objects are counted, in one place for every walker of the engine.
// One object is one UTF-16 unit of kept text or one sized image.  The layout
// keeps a text node outside `pre` whole (spaces skipped at breaks and at the
// end still count); inside `pre` it keeps the pieces between line feeds
// without their trailing carriage returns.  The node walker reads a node
// list the way the layout does; the box walker visits the object-carrying
// boxes of a box range with the index of their first object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Qorin {

class CAnonymousBox;
class CHtmlDictionary;
class IPellin;
class PageLayout;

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
  int32_t hiddenDepth_ = 0;
  std::vector<int32_t> preDepths_{0};
};

// Every object-carrying (anonymous) box in [firstBox, endBox) of the layout's
// box list, with the object index of its first object; the first box's
// first object is `firstObject`.  Stops when `visit` answers false.
void walkObjectBoxes(const PageLayout& layout, int32_t firstBox, int32_t endBox, int32_t firstObject,
                     const std::function<bool(const CAnonymousBox& box, int32_t firstObject)>& visit);

// UTF-8 byte offset of an object index in the whole document, and back;
// both clamp to the document's range.  Other devices exchange positions in
// this form with an image (one byte) read the way they read it: the image's
// index gives the offset just after it, and an offset on the image gives the
// object after it, so an image's own index does not come back.
int32_t utf8OffsetOfObject(PageLayout& layout, int32_t objectIndex);
int32_t objectOfUtf8Offset(PageLayout& layout, int32_t utf8Offset);

}  // namespace Qorin
