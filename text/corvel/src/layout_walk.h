// The layout walk's working state and steps: one context per open block,
// the layout state of one pass, and the operations that line breaking, the
// node handler and floats share.  Only the layout files include this.
//
// The walk reads the node list once, in order, and never looks back: each
// node is placed where the pen stands and the pen moves on.  What it keeps
// true while it goes:
// - The current context belongs to the innermost open block or float; the
//   contexts of the blocks around it wait in `suspended`, and a block's end
//   hands the pen back to the context below.
// - A line is open only while the current box is that line or an inline box
//   on it; content arriving with no line open opens one first.
// - Every box is registered in the box list the moment it is made, so box
//   indexes, and the object indexes counted over them, follow document
//   order.  The node walker of object_counting.h repeats this walk's
//   hidden-element and `pre` bookkeeping to count the same objects without
//   laying out; change both together.
// - Pages are cut while the walk goes, never afterwards: a page starts at
//   the line or block that first crosses the bottom of the current page.
//   Inside a float nothing starts a page; the float is checked as a whole
//   when it ends.  A forced break (page-break-before or -after "always")
//   is dropped while the current page holds no visible content, so it
//   never makes an empty page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "content_widths.h"
#include "corvel/boxes.h"
#include "corvel/object_counting.h"
#include "corvel/page_layout.h"
#include "corvel/style_record.h"
#include "renderer_memo.h"
#include "table_layout.h"

namespace Qorin {

class CPellin;
class CPellinChunk;
class IPellin;
class RenderDocument;
struct LayoutState;

// The floats placed in one float context; block contexts share the list of
// the context that opened them, so a float narrows later lines of the
// blocks around it too, until the pen passes its bottom.
struct FloatList {
  uint8_t used = 0;
  std::vector<CBlockBox*> leftFloats;
  std::vector<CBlockBox*> rightFloats;
};

struct LayoutContext {
  // A context that shares the float list of the context that opened it.
  LayoutContext(LayoutState& state, FloatList& floats, bool inFloat, CBlockBox& block);
  // A context of its own floats: the list lives as long as the context, as
  // every context sharing it is opened and closed within it.
  LayoutContext(LayoutState& state, bool inFloat, CBlockBox& block);

  FloatList ownFloats;
  LayoutState* state;
  FloatList* floats;
  CBlockBox* block;
  uint8_t inFloat;            // a float's content does not start pages of its own
  int32_t pendingIndent = 0;  // text-indent, until the first line takes it
  // Where the next box goes; while a line is open, penY is its top.
  int32_t penX = 0, penY = 0;
  IBox* currentBox;  // the block, its open line, or an open inline box
  CLineBox* currentLine = nullptr;
  int32_t availableWidth = 0, availableHeight = 0;  // room left on the line
  int32_t hiddenDepth = 0;                          // open elements of display none
  // 1 in the context of a `pre` block; an end tag named `pre` lowers it.
  // Text is laid out as `pre` by the element names, not by white-space.
  int32_t preDepth = 0;
  int32_t subSupDepth = 0;
  // Where the last dropped break drawn as a word space ends: a line may
  // break there, whatever the texts on either side.
  const CLineBox* gapLine = nullptr;
  int32_t gapEndX = 0;
  // The last run of a line that holds nothing but text that does not wrap,
  // while it is that line's last run: such text after it goes on from the
  // line's start, and what of it does not fit there breaks there.
  const CAnonymousBox* unwrappedEnd = nullptr;
};

struct LayoutState {
  LayoutState(LayoutHost& host, RenderDocument& document, PageLayout& layout);

  // Registers `box` in the box list and returns it.
  template <typename Box>
  Box* registerBox(std::unique_ptr<Box> box) {
    Box* kept = box.get();
    layout->registerBox(std::move(box));
    return kept;
  }
  // Starts a page, then polls progress.
  void startPage(IBox& firstBox, int32_t top);
  void pollProgress();
  // True once the progress poll has cancelled the layout: the walk stops
  // where it is, inside a text node too, so one huge paragraph cannot hold
  // a cancel back.
  bool cancelled() const { return host->cancelled; }
  bool pageHasContent() { return layout->pageHasContent(); }
  int32_t pageTop() const { return layout->currentPage ? layout->currentPage->top : 0; }
  // The page laid out: the host's, or a pre-paginated page's own viewport.
  int32_t pageHeight() const { return layout->pageHeight; }
  // Pushes `context` as the current one.
  void pushContext(std::unique_ptr<LayoutContext> context);
  // Drops the current context; the one below takes over the pen.
  void resumeContext(int32_t penX, int32_t penY);
  // Drops the current context; the one below goes on where it was.
  void popContext();
  CPellin* keepNode(std::unique_ptr<CPellin> element);
  std::u16string resolveAgainstFolder(const std::u16string& href) const;
  void registerId(const CPellin& element);

  LayoutHost* host;
  RenderDocument* document;
  PageLayout* layout;
  std::vector<std::unique_ptr<LayoutContext>> suspended;
  std::unique_ptr<LayoutContext> current;
  // A page-break-after of "always" waits for the next line or block.
  uint8_t pendingBreak = 0;
  // The `a` elements open around the walk, innermost last, with their href.
  struct OpenLink {
    const CPellin* element;
    SharedText link;  // its href resolved against the document's folder, for every run it holds
  };
  std::vector<OpenLink> openLinks;
  // While text a ::before or ::after rule generated is laid out: its runs
  // hold no object.
  uint8_t generating = 0;
  // Where the flow goes on after each open block placed at its own offsets.
  std::vector<POINT> flowPens;
  // The tables open around the walk, innermost last.
  std::vector<TableGrid> tables;
  // What inline blocks and table cells asked for, kept as they were measured.
  std::unordered_map<const CPellin*, ContentWidths> measuredWidths;
  RendererMemo renderers;
};

// ---- the node handler and its steps ----
void layoutNode(LayoutContext& context, IPellin& node);
void openLine(LayoutContext& context);
void closeLine(LayoutContext& context);
void endBlock(LayoutContext& context);
void startBlock(LayoutContext& context, CPellin& element);
// The pixel sizes a block's style gives it against its containing block,
// kept in its style record, where its box and drawing read them.
struct BoxSizes {
  int32_t width = kAutoLength, height = kAutoLength, maxWidth = 0, minWidth = 0;
};
BoxSizes boxSizesOf(LayoutContext& context, const CPellin& element, int32_t containingWidth, int32_t containingHeight);
void keepBoxSizes(CPellin& element, const BoxSizes& sizes);
void resolveBoxSizes(LayoutContext& context, CPellin& element, int32_t containingWidth, int32_t containingHeight);
// Whether the element is a block placed at its offsets, out of the flow.
bool placedAtOffsets(const LayoutState& state, const CPellin* element);
// Marks a block whose text has no size (font-size: 0, an icon's label) to
// keep the height it sets, at most a page's, as a browser draws the box.
void keepSetHeight(const LayoutState& state, CBlockBox& box);
// Margin collapsing (margin_collapsing.cpp).  `box` was just made at the
// pen; it moves to where the margins it adjoins put it: those of
// `previous` (the block before it, or null) or, as the first content of
// the context's block, that block's.  `cleared` when clearance moved the pen.
void collapseTopMargin(LayoutContext& context, CBlockBox& box, const IBox* previous, bool cleared);
// Before the context's block ends: its last child's bottom margin joins its own.
void collapseBottomMargin(LayoutContext& context);
// A line is done and the pen goes to `newY` below it: the boxes standing
// on it take their places, and the page is checked.
void finishLine(LayoutContext& context, CLineBox& line, int32_t newY);
// Page checks.
void checkNewBlock(LayoutContext& context, CBlockBox& block);
void takePendingBreak(LayoutContext& context, IBox& box, bool poll);
void applyPageBreakBefore(LayoutContext& context, IBox& box, const CPellin* element, bool poll);

// ---- line breaking ----
void layoutText(LayoutContext& context, CPellinChunk& text);
// sizePercent scales the element's font size (small capitals).
ITavik* selectRenderer(LayoutContext& context, const CPellin* element, int32_t sizePercent = 100);
void newLine(bool forced, LayoutContext& context, bool natural);
// Where the line at the pen ends: below its boxes, or, closed by a br or a
// kept line feed with nothing on it, below its strut.
int32_t lineBottom(const LayoutContext& context, CLineBox& line);
// Draws the line break the markup dropped before `node` as a word space of
// `font`: the pen moves on, no box and no object is made.  Nothing at the
// start of a line, where HTML shows no space either.
void advanceOverDroppedBreak(LayoutContext& context, const IPellin& node, ITavik* font);
// Ends a line at each line feed kept right before the block boundary
// `node` (the start or end of a block), an empty line taking its strut's
// height.
void endLinesAtKeptFeeds(LayoutContext& context, const IPellin& node);
// A line box at the pen for the context's block, registered and appended.
CLineBox* makeLine(LayoutContext& context);

// ---- boxes standing on a line (inline_blocks.cpp) ----
// Starts `element` as one box on the line; false, having done nothing, when
// it is expected to be too tall for that, and is to be laid out as a block.
bool startInlineBlock(LayoutContext& context, CPellin& element);
void endInlineBlock(LayoutContext& context);
// Moves the boxes standing on a finished line to its baseline.
void settleInlineBlocks(CLineBox& line);

// ---- table parts (table_layout.cpp) ----
void endTableOrBlock(LayoutContext& context);

// ---- floats ----
void startFloat(LayoutContext& context, CPellin& element);
void endFloat(LayoutContext& context);
void placeFloat(FloatList& list, int32_t floatCode, POINT& position, SIZE size, int32_t containingWidth);
void fitLine(FloatList& list, int32_t& penX, int32_t& penY, int32_t& availableWidth);
void clearFloats(int32_t clearCode, int32_t& penY, const FloatList& list);

}  // namespace Qorin
