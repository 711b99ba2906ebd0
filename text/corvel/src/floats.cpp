// Floats: a float's own block and context, its placement beside the flow
// when it ends, the fitting of every later line between the floats it
// meets, and clearance.
//
// A float is laid out whole in a context of its own, against a new, empty
// float list (its content does not see the floats outside it), and placed
// only when it ends, when its size is known.  Once placed it stays in the
// float list of the context it was placed in, shared by the blocks inside
// that context, for the rest of the document: every later line of those
// blocks is fitted beside it until the pen passes its bottom.  Placement
// and fitting only ever move the pen down to a float's bottom, so they end;
// the round limit is a guard against input built to make them crawl.
#include <algorithm>

#include "corvel/pellin.h"
#include "layout_walk.h"

namespace Qorin {

namespace {

// Float lists only grow with the document, so any walk past this many
// rounds has met input built to stall the layout.
constexpr int32_t kMaxFitRounds = 100000;

int32_t leftOf(CBlockBox* f) { return f->x - f->marginLeft; }
int32_t rightOf(CBlockBox* f) { return f->x + f->outerWidth() + f->marginRight; }
int32_t topOf(CBlockBox* f) { return f->y - f->marginTop; }
int32_t bottomOf(CBlockBox* f) { return f->y + f->outerHeight() + f->marginBottom; }
int32_t containingWidth(CBlockBox* f, int32_t fallback) {
  return f->parent ? static_cast<IContainerBox*>(f->parent)->contentWidth : fallback;  // runs hold no boxes
}

// The most recently placed float whose bottom lies below y.
CBlockBox* lastBelow(const std::vector<CBlockBox*>& floats, int32_t y) {
  for (auto it = floats.rbegin(); it != floats.rend(); ++it) {
    if (y < bottomOf(*it)) return *it;
  }
  return nullptr;
}

// A float as wide as its container leaves no room beside it: lines go below.
bool isWholeWidth(CBlockBox* f) { return rightOf(f) - leftOf(f) == containingWidth(f, -1); }

void placeIntoContext(LayoutContext& context, CBlockBox& floatBox) {
  LayoutState& state = *context.state;
  CBlockBox& block = *context.block;
  const int32_t contentLeft = block.x + block.paddingLeft + block.borderLeft;
  const int32_t contentTop = block.y + block.paddingTop + block.borderTop;
  POINT position{contentLeft, contentTop};
  bool beside = false;
  const bool lineOpen = context.currentBox != &block && context.currentLine;
  if (!lineOpen) {
    position.y = context.penY;
  } else if (floatBox.outerWidth() < context.availableWidth) {
    beside = true;
    position.y = context.penY;
  } else {
    position.y = context.currentLine->y + context.currentLine->outerHeight();
  }
  SIZE size{floatBox.outerWidth() + floatBox.marginRight + floatBox.marginLeft, floatBox.outerHeight()};
  placeFloat(*context.floats, floatBox.floatCode, position, size, block.contentWidth);
  floatBox.moveBy(position.x - contentLeft, position.y - context.penY);
  (floatBox.floatCode == kFloatLeft ? context.floats->leftFloats : context.floats->rightFloats).push_back(&floatBox);
  context.floats->used = 1;
  // Placed beside the open line: the line gives up the float's width, and
  // a left float pushes the line's content (and the pen) to the right.
  if (beside) {
    CLineBox& line = *context.currentLine;
    if (position.x > line.x)
      shiftLine(line, 0, size.cx);
    else
      shiftLine(line, size.cx, size.cx);
    if (floatBox.floatCode == kFloatLeft) context.penX += size.cx;
    context.availableWidth -= size.cx;
  } else if (lineOpen) {
    context.penY = floatBox.y + floatBox.outerHeight();
    if (!context.inFloat && context.penY - state.pageTop() > state.pageHeight())
      state.startPage(*context.currentLine, context.penY);
  }
}

}  // namespace

void startFloat(LayoutContext& context, CPellin& element) {
  LayoutState& state = *context.state;
  CBlockBox& block = *context.block;
  resolveBoxSizes(context, element, block.contentWidth, block.contentHeight);
  CBlockBox* floatBox = state.registerBox(
      std::make_unique<CBlockBox>(POINT{block.x + block.paddingLeft + block.borderLeft, context.penY},
                                  SIZE{block.contentWidth, block.contentHeight}, &element, block.columnFloor));
  keepSetHeight(state, *floatBox);
  // A float at the top level lives in the box list and its float list only.
  if (context.inFloat)
    block.appendChild(floatBox);
  else
    floatBox->parent = &block;
  state.registerId(element);
  state.pushContext(std::make_unique<LayoutContext>(state, true, *floatBox));
}

void endFloat(LayoutContext& context) {
  LayoutState& state = *context.state;
  if (state.suspended.empty() || !context.inFloat) return;
  CBlockBox& floatBox = *context.block;
  LayoutContext& below = *state.suspended.back();
  if (floatBox.y + floatBox.outerHeight() - state.pageTop() > state.pageHeight()) {
    if (below.currentBox == below.block)
      state.startPage(floatBox, below.penY);
    else if (below.currentLine)
      state.startPage(*below.currentLine, below.penY);
  }
  // A float of no set width shrinks to its widest content.
  if (styleOf(floatBox.element).box.widthPx == kAutoLength)
    floatBox.setWidth(floatBox.marginRight + floatBox.marginLeft + floatBox.outerWidth());
  state.popContext();
  placeIntoContext(*state.current, floatBox);
}

void placeFloat(FloatList& list, int32_t floatCode, POINT& position, SIZE size, int32_t containing) {
  for (int32_t round = 0; list.used && round < kMaxFitRounds; ++round) {
    CBlockBox* left = lastBelow(list.leftFloats, position.y);
    CBlockBox* right = lastBelow(list.rightFloats, position.y);
    if (left && right) {
      if (topOf(left) < topOf(right))
        left = nullptr;
      else if (topOf(left) > topOf(right))
        right = nullptr;
    }
    if (!left && !right) break;
    if (left && !right) {
      int32_t width = containingWidth(left, containing);
      if (position.x + width - rightOf(left) >= size.cx) {
        position.y = std::max(position.y, topOf(left));
        if (floatCode == kFloatRight)
          position.x += width - size.cx;
        else
          position.x = rightOf(left);
        return;
      }
      position.y = bottomOf(left);
    } else if (right && !left) {
      if (leftOf(right) - position.x >= size.cx) {
        position.y = std::max(position.y, topOf(right));
        if (floatCode == kFloatRight) position.x = leftOf(right) - size.cx;
        return;
      }
      position.y = bottomOf(right);
    } else {
      if (leftOf(right) - rightOf(left) >= size.cx) {
        position.y = topOf(left);
        position.x = floatCode == kFloatRight ? leftOf(right) - size.cx : rightOf(left);
        return;
      }
      position.y = std::max(bottomOf(left), bottomOf(right));
    }
  }
  if (floatCode == kFloatRight) position.x += containing - size.cx;
}

void fitLine(FloatList& list, int32_t& penX, int32_t& penY, int32_t& available) {
  for (int32_t round = 0; list.used && round < kMaxFitRounds; ++round) {
    const int32_t savedX = penX, savedAvailable = available;
    CBlockBox* left = nullptr;
    for (CBlockBox* f : list.leftFloats) {
      if (topOf(f) <= penY && penY < bottomOf(f)) {
        left = f;
        if (isWholeWidth(f)) penY = bottomOf(f);
      }
    }
    if (left && penX < rightOf(left)) {
      available -= rightOf(left) - penX;
      if (available <= 0) {
        penX = savedX;
        available = savedAvailable;
        penY = bottomOf(left);
        continue;
      }
      penX = rightOf(left);
    }
    CBlockBox* right = nullptr;
    bool restart = false;
    for (CBlockBox* f : list.rightFloats) {
      if (topOf(f) <= penY && penY < bottomOf(f)) {
        right = f;
        if (isWholeWidth(f)) {
          penY = bottomOf(f);
          restart = true;
          break;
        }
      }
    }
    if (restart) {
      penX = savedX;
      available = savedAvailable;
      continue;
    }
    if (!right) return;
    available = leftOf(right) - penX;
    if (available > 0) return;
    penX = savedX;
    available = savedAvailable;
    penY = left ? bottomOf(left) : bottomOf(right);
  }
}

void clearFloats(int32_t clearCode, int32_t& penY, const FloatList& list) {
  if (!list.used) return;
  if (clearCode == 3 || clearCode == 5) {
    for (CBlockBox* f : list.leftFloats) penY = std::max(penY, bottomOf(f));
  }
  if (clearCode == 4 || clearCode == 5) {
    for (CBlockBox* f : list.rightFloats) penY = std::max(penY, bottomOf(f));
  }
}

}  // namespace Qorin
