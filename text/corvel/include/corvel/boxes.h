// The box tree of a laid-out document: block, line, inline and anonymous
// boxes with their geometry.  Blocks and lines carry absolute positions in
// the layout column; inline and anonymous boxes carry an absolute x and a y
// relative to their line's baseline (negative above it).  The page layout's
// box list owns every box; the tree links never own.
//
// Invariants the rest of the engine builds on:
// - Objects live only in anonymous boxes: `objectCount` is the length of
//   the box's whole text (the spaces skipped before the run included, so
//   a text node's objects all land in its boxes) or 1 for an image, and
//   `utf8Length` the UTF-8 bytes of that same text (1 for an image).
// - Object indexes follow the order of the box list, not the tree.  The
//   tree can differ from it: a float started inside a line puts its boxes
//   between that line's boxes in the list, a top-level float is not a child
//   of its block, and `trimLineEnd` unlinks the boxes after a line's last
//   run.  So every index is counted over the box list (`walkObjectBoxes`);
//   the tree's counts (`getObjectCount`) only find a box at a point.
// - Outer sizes are cached: whatever adds a child or moves an inline-level
//   box marks the box above dirty, and sizes are read through
//   `getBoxSize` (or `outerWidth`/`outerHeight`), which recomputes them.
//   An anonymous box's outer size is set by its maker and never recomputed.
// - Line and inline boxes raise their largest ascent and descent as content
//   arrives, up to the enclosing block, so a line's height is known the
//   moment it is closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "corvel/drawables.h"
#include "corvel/shared_text.h"
#include "platform/types.h"
#include "tavik/tavik.h"

namespace Qorin {

class CPellin;
class StyleRecord;

enum BoxKind : uint8_t { kBlockBox = 1, kLineBox = 2, kInlineBox = 3, kAnonymousBox = 4 };

// Object types answered at a point.
enum BoxObjectType : int32_t {
  kObjectText = 2,
  kObjectLinkText = 3,
  kObjectImage = 4,
  kObjectLinkedImage = 5,
  kObjectExternalLinkText = 33,
};

// What a box answers about the object at a point; the rectangle is the
// answering box's, its y made absolute by the line.
struct BoxObjectInfo {
  int32_t type = 0;
  const std::u16string* text = nullptr;  // link or image source; unchanged for plain text
  int32_t first = 0;
  int32_t end = 0;
  RECT rect{};
};

struct BoxSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Border-and-background flags of blocks and inline boxes.
constexpr uint8_t kHasBorder = 1;
constexpr uint8_t kHasBackground = 2;
// A placed block, or one whose text has no size, as high as its height
// says, at least.
constexpr uint8_t kKeepsHeight = 4;
// A block that is no list and no list item; list numbers stay within
// kMostListNumber either way of 0.
constexpr int32_t kNoListCounter = INT32_MIN;
constexpr int32_t kMostListNumber = 0x7FFFFFFE;

// What every box has: its place, its outer size and its links.  Text runs,
// the commonest boxes, have nothing more than that in common with the rest.
class IBox {
 public:
  explicit IBox(BoxKind kind) : kind(kind) {}
  virtual ~IBox() = default;
  IBox(const IBox&) = delete;
  IBox& operator=(const IBox&) = delete;

  virtual CPellin* getNode() const;
  virtual void appendChild(IBox* child);
  virtual const BoxSize* getBoxSize() { return &outer; }
  virtual int32_t getRemainingWidth() { return 0; }
  virtual void setWidth(int32_t) {}
  virtual void moveBy(int32_t dx, int32_t dy);
  virtual void setIndex(int32_t) {}
  virtual int32_t getIndex() const { return -1; }
  virtual bool getObjectTypeAt(POINT, int32_t&) const { return false; }
  virtual bool isLinkAt(POINT) const { return false; }
  virtual const std::u16string* getHrefAt(POINT) const { return nullptr; }
  virtual const std::u16string* getImageAt(POINT) const { return nullptr; }
  virtual IBox* getObjectInfoAt(int32_t&, POINT&, BoxObjectInfo&, bool) { return nullptr; }
  // The margin, border and padding widths of a block or inline box; null
  // for lines and runs, which have none, so they do not carry them.
  virtual const BoxEdgeWidths* edgeWidths() const { return nullptr; }
  // Outer width and height, computed when dirty.
  int32_t outerWidth() { return getBoxSize()->width; }
  int32_t outerHeight() { return getBoxSize()->height; }

  IBox* parent = nullptr;
  IBox* firstChild = nullptr;
  IBox* lastChild = nullptr;
  IBox* nextSibling = nullptr;
  int32_t x = 0, y = 0;
  BoxSize outer;  // the border box; read it through getBoxSize()
  // x + outer width as layout left it, kept by drawing the first time it
  // aligns the line, so undoing an alignment measures from the same edge.
  int32_t rightEdgeCache = -1;
  uint8_t kind;
  uint8_t dirty = 0;
};

// The edges of a block or inline box (lines have none), with each side's
// margin, border and padding summed as layout last set them.
struct BoxEdges : BoxEdgeWidths {
  void setEdgeSums();

  int32_t edgeLeft = 0, edgeTop = 0, edgeRight = 0, edgeBottom = 0;
};

// Blocks, lines and inline boxes: boxes given a space to fill, with a
// content area inside their edges.
class IContainerBox : public IBox {
 public:
  using IBox::IBox;

  // Evaluates the element's margins and border widths against this box's
  // width (writing the pixels back into its style) and copies all edges
  // into `edges`, the box's own.
  void resolveEdges(CPellin& element, BoxEdges& edges);

  // The space the box was given when it was made, not its own size.
  int32_t width = 0, height = 0;
  int32_t contentWidth = 0, contentHeight = 0;
};

class CBlockBox : public IContainerBox, public BoxEdges {
 public:
  // A block at `position` given `available` space; the element may be null
  // (the root block and page clones).  `columnFloor` is the narrowest text
  // column its side margins, borders and padding may leave it (the
  // columnFloor of the block it is placed in).
  CBlockBox(POINT position, SIZE available, CPellin* element, int32_t columnFloor);

  CPellin* getNode() const override { return element; }
  void appendChild(IBox* child) override;
  const BoxSize* getBoxSize() override;
  const BoxEdgeWidths* edgeWidths() const override { return this; }
  void setWidth(int32_t w) override;
  void setIndex(int32_t index) override { boxIndex = index; }
  int32_t getIndex() const override { return boxIndex; }
  // A block of a set width or max-width whose side margins are "auto" takes
  // the room its box leaves as those margins: both auto centre it.  Not for
  // a block whose width its content decides (a float, a block inside one).
  void takeAutoMargins();
  // The same for a block holding a picture of no set width: it is as wide
  // as the picture is drawn, `drawnWidth` (a max-width only limits that),
  // and moves with what it holds.
  void takeAutoMarginsAround(int32_t drawnWidth);
  // Its side padding yields to what it holds: kept at `perThousand` of
  // itself, and less where that leaves the content narrower than `content`;
  // borders and margins stay.  For a table cell in a column too narrow for
  // its words and padding both.
  void yieldPadding(int32_t perThousand, int32_t content);

  // Ordered by size, so no padding falls between fields: a table has a
  // block for every cell.
  CPellin* element;
  CBlockBox* source = nullptr;  // of a page clone
  // The first child whose top margin joined this block's: the block's top
  // edge is that child's.
  CBlockBox* joinedChild = nullptr;
  int32_t floatCode = 0;
  // Page clones: 1 when made, 2 once drawing has taken the source block's
  // final size (the block may grow after the page that clones it starts).
  int32_t cloneFlag = 0;
  int32_t boxIndex = -1;
  // kNoListCounter: not a list block; an `ol` holds the number of its next
  // item, a `ul` keeps 0 (bullets); an item takes its number from the list
  // it is in.
  int32_t listCounter = kNoListCounter;
  // A list's room for its widest marker and a space, once its first item
  // asked (-1 before).
  int32_t markerRoom = -1;
  // The narrowest column the sides of the blocks inside it may leave them:
  // half the width of the page's column, or of the nearest block around
  // them that sets its own width, whichever is less.
  int32_t columnFloor = 0;
  // The collapsed margin standing above the top edge: its own top margin
  // joined with the margins it adjoins there.  A first child's top margin
  // joins it (as far as it stands on the block's page).
  int32_t marginAbove = 0;
  uint8_t flags = 0;  // kHasBorder, kHasBackground, kKeepsHeight
  // An `ol`'s step from one item's number to the next's: 1, or -1 when
  // reversed; 0 for any other block.
  int8_t listStep = 0;
  // Floats and blocks inside floats take the width of their content.
  uint8_t shrinkToFit = 0;
  // What the layout walk made it for: a block of the flow, a table row or
  // cell, or a box standing on a line (the walk's BlockRole).
  uint8_t role = 0;

 private:
  int32_t withinRoom(int32_t wanted) const;
  bool marginIsAuto(int side) const;
  void moveIntoAutoMargins();
  // The book gave it a width or a max-width.
  bool hasSetWidth() const;
  void keepColumn(int32_t floor);
};

class CAnonymousBox;

class IBaseLineBox : public IContainerBox {
 public:
  IBaseLineBox(BoxKind kind, POINT position, SIZE available, ITavik* font, CPellin* element,
               const std::u16string& userLineHeight, bool userSizesOnly);

  void appendChild(IBox* child) override;
  int32_t getRemainingWidth() override;
  void setWidth(int32_t w) override;
  bool getObjectTypeAt(POINT point, int32_t& type) const override;
  bool isLinkAt(POINT point) const override;
  const std::u16string* getHrefAt(POINT point) const override;
  const std::u16string* getImageAt(POINT point) const override;
  int32_t getObjectCount() const;

  const TavikMetrics* metrics;
  int32_t strutAscent = 0, strutDescent = 0;
  int32_t largestAscent = 0, largestDescent = 0;

 protected:
  // Takes width `w`, of which the edges take `sides`, and passes the rest on.
  void fitContent(int32_t w, int32_t sides);
  // The first child whose query answers, for the point-query family.
  template <typename Query>
  auto firstAnswer(POINT point, Query query) const -> decltype(query(static_cast<const IBox*>(nullptr)));
  virtual bool coversPoint(POINT point) const;
};

class CLineBox : public IBaseLineBox {
 public:
  CLineBox(POINT position, SIZE available, ITavik* font, CPellin* blockElement, const std::u16string& userLineHeight,
           bool userSizesOnly);

  CPellin* getNode() const override { return parent ? parent->getNode() : nullptr; }
  const BoxSize* getBoxSize() override;
  void setIndex(int32_t index) override { boxIndex = index; }
  int32_t getIndex() const override { return boxIndex; }
  IBox* getObjectInfoAt(int32_t& counter, POINT& point, BoxObjectInfo& info, bool anyX) override;
  // Aligned as a paragraph's last line (text-align-last): the last line and
  // every line that ends at a forced break.
  bool alignedAsLast() const { return naturalEnd || forcedBreak || endsAtLineFeed; }

  int32_t boxIndex = -1;
  int32_t appliedAlignment = 0;
  // Alignment happens when the line is first drawn, not during layout, so
  // the reader's forced alignment can change without a relayout.
  uint8_t aligned = 0;
  // 0 once the line was closed because its content wrapped: only such
  // lines are justified; the last line of a paragraph keeps its width.
  uint8_t naturalEnd = 1;
  uint8_t forcedBreak = 0;     // closed by a br
  uint8_t endsAtLineFeed = 0;  // closed by a line feed `pre` keeps
  // A first line whose negative text-indent takes it off the page: its text
  // is not drawn (the image replacement of a link's label).
  uint8_t offPage = 0;
  // Some box stands on it (an inline block), to be moved to its baseline.
  uint8_t holdsInlineBlocks = 0;
  // The latest text or image box anywhere in the line, inline boxes
  // included: the run whose trailing space a wrap drops.
  CAnonymousBox* lastAnonymous = nullptr;

 protected:
  bool coversPoint(POINT point) const override;
};

class CInlineBox : public IBaseLineBox, public BoxEdges {
 public:
  // Made on `line` at the position's x; aligned vertically against it.
  CInlineBox(POINT position, SIZE available, ITavik* font, CPellin* element, const std::u16string& userLineHeight,
             bool userSizesOnly, const CLineBox& line);

  CPellin* getNode() const override { return element; }
  const BoxSize* getBoxSize() override;
  const BoxEdgeWidths* edgeWidths() const override { return this; }
  void setWidth(int32_t w) override { fitContent(w, edgeRight + edgeLeft); }
  void moveBy(int32_t dx, int32_t dy) override;
  IBox* getObjectInfoAt(int32_t& counter, POINT& point, BoxObjectInfo& info, bool anyX) override;

  // Removes the right edges: the element goes on on the next line.
  void markContinuing();
  // Removes the left edges of a box continuing the element from the line before.
  void markContinued();

  // 0 whole; 1 goes on on the next line; 2 goes on from the line before;
  // 3 both.  The edges on a split side are removed so borders stay open.
  uint8_t splitState = 0;
  uint8_t flags = 0;
  CPellin* element;

 private:
  void alignVertically(const CLineBox& line);
};

class CAnonymousBox : public IBox {
 public:
  // A run of text; with `skipLeadingSpaces` its leading spaces are objects
  // but not drawn.
  CAnonymousBox(POINT position, std::u16string text, bool skipLeadingSpaces);
  CAnonymousBox(POINT position, std::unique_ptr<CMarothImage> image);
  // The place on a line of an inline block.
  CAnonymousBox(POINT position, CBlockBox& inlineBlock);

  CPellin* getNode() const override { return parent ? parent->getNode() : nullptr; }
  void moveBy(int32_t dx, int32_t dy) override;
  bool getObjectTypeAt(POINT point, int32_t& type) const override;
  bool isLinkAt(POINT point) const override;
  const std::u16string* getHrefAt(POINT point) const override;
  const std::u16string* getImageAt(POINT point) const override;
  IBox* getObjectInfoAt(int32_t& counter, POINT& point, BoxObjectInfo& info, bool anyX) override;

  CMarothText* text() { return std::get_if<CMarothText>(&holds); }
  const CMarothText* text() const { return std::get_if<CMarothText>(&holds); }
  CMarothImage* image() const;
  // The inline block whose place on the line this box holds: it has no
  // drawing of its own, and the block moves wherever it moves.
  CBlockBox* inlineBlock() const;
  bool coversX(int32_t px) const { return px >= x && px < x + outer.width; }
  int32_t objectType() const;

  // In the box itself: a book has a run for every piece of every line.
  std::variant<CMarothText, std::unique_ptr<CMarothImage>, CBlockBox*> holds;
  ITavik* font = nullptr;
  SharedText link;
  int32_t objectCount = 0;
  int32_t utf8Length = 0;
  int32_t justifyExtra = 0;  // pixels added to the outer width by justification at drawing time
};

// Objects of a child of a line or inline box.
int32_t objectCountOf(const IBox* box);

// A float placed beside `line`: the line narrows by dw and its content moves by dx.
void shiftLine(IBaseLineBox& line, int32_t dx, int32_t dw);
// Drops the space that ends the line's last text, and any boxes after it
// from the tree (they stay in the box list and keep their objects).
void trimLineEnd(CLineBox& line);
// A childless copy of a bordered or coloured block, drawn behind a page.
std::unique_ptr<CBlockBox> cloneBlockForPage(CBlockBox& block);

// A box's margin, border and padding widths; all 0 for a line or a run.
const BoxEdgeWidths& edgesOf(const IBox& box);

// The style record of an element, or an empty record.
const StyleRecord& styleOf(const CPellin* element);

}  // namespace Qorin
