// Adjoining vertical margins collapse, as CSS 2 has them: a block's top
// margin with the bottom margin of the block before it, or with its
// parent's top margin when it is the parent's first content; a last
// child's bottom margin with its parent's.  Nothing collapses across a
// border, a padding, a line with content, clearance or the edge of a
// float, a placed block, a table part or a box that clips its content, nor
// through the document's root element.
//
// The walk places each box once, at the pen, so a collapse is settled as
// it happens: a first child's margin moves its parent (and every block
// whose top edge that parent's is) down by what it adds; a last child
// gives its bottom margin up to its parent, whose border box then ends at
// the child's.
#include <algorithm>

#include "corvel/pellin.h"
#include "corvel/render_document.h"
#include "layout_walk.h"
#include "platform/text.h"

namespace Qorin {

namespace {

// Two adjoining margins as one: the larger of two positive ones, the more
// negative of two negative ones, the sum of one of each.  A longer run is
// joined two at a time, which is exact while its margins share a sign.
int32_t collapsedMargin(int32_t a, int32_t b) {
  if (a >= 0 && b >= 0) return std::max(a, b);
  if (a < 0 && b < 0) return std::min(a, b);
  return a + b;
}

CBlockBox* blockParent(const IBox& box) {
  return box.parent && box.parent->kind == kBlockBox ? static_cast<CBlockBox*>(box.parent) : nullptr;
}

// Whether the block's margins may collapse with its children's: an
// ordinary block in the flow below the root element.
bool sharesMarginsWithChildren(const LayoutState& state, const CBlockBox& block) {
  if (!block.element || block.floatCode != 0) return false;
  const CBlockBox* parent = blockParent(block);
  if (!parent || !parent->element) return false;  // the root element's margins stay its own
  const BoxStyle& box = styleOf(block.element).box;
  if (box.displayCode != kDisplayBlock && box.displayCode != kDisplayListItem) return false;
  if (!box.overflow.empty() && !lumeno::equalsIgnoreCase(box.overflow, u"visible")) return false;
  return !placedAtOffsets(state, block.element);
}

// Nothing in the block takes room yet: no box, or one line of no height
// holding only empty inline elements without edges (an empty anchor's),
// which is as high as nothing.
bool holdsNothing(CBlockBox& block) {
  IBox* only = block.firstChild;
  if (!only) return true;
  if (only != block.lastChild || only->kind != kLineBox || only->outerHeight() != 0) return false;
  for (const IBox* child = only->firstChild; child; child = child->nextSibling) {
    if (child->kind != kInlineBox || child->firstChild) return false;
    const auto& inlineBox = static_cast<const CInlineBox&>(*child);
    if (inlineBox.edgeLeft != 0 || inlineBox.edgeTop != 0 || inlineBox.edgeRight != 0 || inlineBox.edgeBottom != 0)
      return false;
  }
  return true;
}

// Moves the block's top edge down, with what it holds besides `open`, the
// block that opened inside it.
void moveTopDown(CBlockBox& block, const IBox* open, int32_t by) {
  block.y += by;
  block.marginTop += by;
  block.setEdgeSums();
  for (IBox* child = block.firstChild; child; child = child->nextSibling)
    if (child != open) child->moveBy(0, by);
}

}  // namespace

void collapseTopMargin(LayoutContext& context, CBlockBox& box, const IBox* previous, bool cleared) {
  LayoutState& state = *context.state;
  CBlockBox& parent = *context.block;
  const int32_t before = previous ? edgesOf(*previous).marginBottom : 0;  // already behind the pen
  const int32_t own = box.marginTop;
  int32_t joined = collapsedMargin(before, own);
  if (!previous && !cleared && parent.borderTop == 0 && parent.paddingTop == 0 && context.penY == parent.y &&
      holdsNothing(parent) && sharesMarginsWithChildren(state, parent)) {
    // What stands above the top of the page is the page before's.
    const int32_t standing = std::min(parent.marginAbove, parent.y - state.pageTop());
    joined = collapsedMargin(standing, own);
    const int32_t added = joined - standing;
    // The parent moves down by what the child's margin adds, and with it
    // every block whose top edge is the parent's.
    CBlockBox* moved = &parent;
    const IBox* open = nullptr;
    for (;;) {
      moveTopDown(*moved, open, added);
      moved->marginAbove = joined;
      CBlockBox* above = blockParent(*moved);
      if (!above || above->joinedChild != moved) break;
      open = moved;
      moved = above;
    }
    parent.joinedChild = &box;
    context.penY += added;
    box.y = context.penY;
    box.marginTop = 0;
  } else {
    box.y += joined - before - own;
    box.marginTop = joined - before;
  }
  box.setEdgeSums();
  box.marginAbove = joined;
}

void collapseBottomMargin(LayoutContext& context) {
  CBlockBox& block = *context.block;
  if (!block.lastChild || block.lastChild->kind != kBlockBox) return;
  auto& last = static_cast<CBlockBox&>(*block.lastChild);
  if (last.floatCode != 0 || block.borderBottom != 0 || block.paddingBottom != 0) return;
  if (styleOf(block.element).box.heightPx != kAutoLength || !sharesMarginsWithChildren(*context.state, block)) return;
  // Space a line break left after the child stands between the margins.
  if (context.penY != last.y + last.outerHeight() + last.marginBottom) return;
  context.penY -= last.marginBottom;
  block.marginBottom = collapsedMargin(last.marginBottom, block.marginBottom);
  block.setEdgeSums();
  last.marginBottom = 0;
  last.setEdgeSums();
  block.dirty = 1;
}

}  // namespace Qorin
