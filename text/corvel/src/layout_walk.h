// The layout walk's working state and steps: one context per open block,
// the layout state of one pass, and the operations that line breaking, the
// node handler and floats share.  Only the layout files include this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boxes.h"
#include "object_counting.h"
#include "page_layout.h"

namespace Qorin {

class CPellin;
class CPellinChunk;
class IPellin;
class RenderDocument;
struct LayoutState;

struct FloatList {
  uint8_t used = 0;
  std::vector<CBlockBox*> leftFloats;
  std::vector<CBlockBox*> rightFloats;
};

struct LayoutContext {
  LayoutContext(LayoutState& state, FloatList& floats, bool inFloat, CBlockBox& block);

  LayoutState* state;
  FloatList* floats;
  CBlockBox* block;
  uint8_t inFloat;
  int32_t pendingIndent = 0;
  int32_t penX = 0, penY = 0;
  IBox* currentBox;
  CLineBox* currentLine = nullptr;
  int32_t availableWidth = 0, availableHeight = 0;
  int32_t hiddenDepth = 0;
  int32_t preDepth = 0;
  int32_t subSupDepth = 0;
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
  bool pageHasContent() { return layout->pageHasContent(); }
  int32_t pageTop() const { return layout->currentPage ? layout->currentPage->top : 0; }
  int32_t pageHeight() const { return host->pageHeight; }
  // Pushes `context` as the current one.
  void pushContext(std::unique_ptr<LayoutContext> context);
  // Drops the current context; the one below takes over the pen.
  void resumeContext(int32_t penX, int32_t penY);
  // Drops the current context; the one below goes on where it was.
  void popContext();
  CPellin* keepNode(std::unique_ptr<CPellin> element);
  std::u16string resolveAgainstFolder(const std::u16string& href) const;
  void registerId(const CPellin& element);
  FloatList& newFloatList();

  LayoutHost* host;
  RenderDocument* document;
  PageLayout* layout;
  std::vector<std::unique_ptr<LayoutContext>> suspended;
  std::unique_ptr<LayoutContext> current;
  std::vector<std::unique_ptr<FloatList>> floatLists;
  uint8_t pendingBreak = 0;
  // The `a` elements open around the walk, innermost last, with their href.
  struct OpenLink {
    const CPellin* element;
    std::u16string href;
  };
  std::vector<OpenLink> openLinks;
};

// ---- the node handler and its steps ----
void layoutNode(LayoutContext& context, IPellin& node);
void openLine(LayoutContext& context);
void closeLine(LayoutContext& context);
void endBlock(LayoutContext& context);
void startBlock(LayoutContext& context, CPellin& element);
void resolveBoxSizes(LayoutContext& context, CPellin& element, int32_t containingWidth, int32_t containingHeight);
// Page checks.
void checkAtY(LayoutContext& context, CLineBox& line, int32_t newY);
void checkNewBlock(LayoutContext& context, CBlockBox& block);
void takePendingBreak(LayoutContext& context, IBox& box, bool poll);
void applyPageBreakBefore(LayoutContext& context, IBox& box, const CPellin* element, bool poll);

// ---- line breaking ----
void layoutText(LayoutContext& context, CPellinChunk& text);
ITavik* selectRenderer(LayoutContext& context, const CPellin* element);
void newLine(bool forced, LayoutContext& context, bool natural);
// A line box at the pen for the context's block, registered and appended.
CLineBox* makeLine(LayoutContext& context);

// ---- floats ----
void startFloat(LayoutContext& context, CPellin& element);
void endFloat(LayoutContext& context);
void placeFloat(FloatList& list, int32_t floatCode, POINT& position, SIZE size, int32_t containingWidth);
void fitLine(FloatList& list, int32_t& penX, int32_t& penY, int32_t& availableWidth);
void clearFloats(int32_t clearCode, int32_t& penY, const FloatList& list);

}  // namespace Qorin
