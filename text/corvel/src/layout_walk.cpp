// The node handler: blocks, inline elements, breaks, rules and images, the
// opening and closing of lines, box sizes from CSS and the page checks made
// as content passes the bottom of a page.
#include "layout_walk.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "clipped_boxes.h"
#include "corvel/engine_support.h"
#include "corvel/html_dictionary.h"
#include "corvel/pellin.h"
#include "corvel/render_document.h"
#include "corvel/text_values.h"
#include "list_markers.h"
#include "placed_offsets.h"
#include "platform/text.h"

namespace Qorin {

using lumeno::equalsIgnoreCase;

namespace {

bool contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

bool notGiven(std::u16string_view text) { return text.empty() || contains(text, u"auto"); }

// One CSS size text against a reference; percentages of an "auto" reference
// are taken against the page height, so an image sized "50%" in a block of
// no set height is half a page high rather than unbounded.
int32_t sizeAgainst(const LayoutContext& context, std::u16string_view text, int32_t reference, int32_t em) {
  if (text.empty()) return reference;
  if (reference == kAutoLength && contains(text, u"%")) {
    if (text == u"100%") return reference;
    reference = context.state->pageHeight();
  }
  return cssLengthOrPercentToPixels(text, reference, em);
}

// The wanted width or height text of an element: an img's attribute when it
// has one, else its style.
const std::u16string& wantedText(const CPellin& element, const std::u16string& attribute,
                                 const std::u16string& styleText) {
  return element.name == u"img" && !attribute.empty() ? attribute : styleText;
}

// `value` scaled by target/from, truncated; `value` itself when from is 0.
int32_t scaled(int32_t value, int32_t target, int32_t from) {
  if (from == 0) return value;
  double result = double(target) / double(from) * double(value);
  return int32_t(std::clamp(std::trunc(result), double(-kLengthLimit), double(kLengthLimit)));
}

void pushContext(LayoutContext& context, CBlockBox& block, FloatList& floats, bool inFloat) {
  LayoutState& state = *context.state;
  state.pushContext(std::make_unique<LayoutContext>(state, floats, inFloat, block));
}

struct ImageSize {
  SIZE content;
  SIZE outer;
};

// A picture whose file is missing or unreadable stands as a square of the
// text's size, or of the size the page gives it.
ImageSize imageSize(const CPellin& element, LayoutContext& context, const CLineBox& line) {
  const StyleRecord& style = styleOf(&element);
  const int32_t placeholder = std::max(style.font.sizePx, 8);
  const SIZE reported = element.rare().imageSize.value_or(SIZE{placeholder, placeholder});
  const int32_t w0 = std::clamp(int32_t(reported.cx), 0, kLengthLimit);
  const int32_t h0 = std::clamp(int32_t(reported.cy), 0, kLengthLimit);
  const BoxStyle& box = style.box;
  const int32_t em = style.font.sizePx;
  const std::u16string& widthText = wantedText(element, element.rare().width, box.width);
  const std::u16string& heightText = wantedText(element, element.rare().height, box.height);
  bool widthGiven = !notGiven(widthText), heightGiven = !notGiven(heightText);
  // A picture's percentage height is of its block's height where the block
  // sets one, else of the page's content height, as a cover's "height:
  // 100%" means: the line it stands on has no height of its own to share.
  const bool blockHeightSet = context.block->element && styleOf(context.block->element).box.heightPx != kAutoLength;
  const int32_t heightReference = blockHeightSet ? context.block->contentHeight : context.state->pageHeight();
  int32_t wanted = widthGiven ? sizeAgainst(context, widthText, line.contentWidth, em) : 0;
  int32_t wantedHeight = heightGiven ? sizeAgainst(context, heightText, heightReference, em) : 0;

  int32_t w = w0, h = h0;
  if (!widthGiven) {
    if (heightGiven && wantedHeight != h0) {
      w = scaled(w0, wantedHeight, h0);
      h = wantedHeight;
    }
  } else if (!(wanted == w0 && !heightGiven)) {
    w = wanted;
    h = heightGiven ? wantedHeight : scaled(h0, wanted, w0);
  }
  auto limit = [&](const std::u16string& text, int32_t reference) {
    return text.empty() ? -1 : sizeAgainst(context, text, reference, em);
  };
  if (int32_t maxW = limit(box.maxWidth, line.contentWidth); maxW >= 0 && maxW < w) h = scaled(h, maxW, w), w = maxW;
  if (int32_t maxH = limit(box.maxHeight, heightReference); maxH >= 0 && maxH < h) w = scaled(w, maxH, h), h = maxH;
  if (int32_t minW = limit(box.minWidth, line.contentWidth); minW > w) h = scaled(h, minW, w), w = minW;
  if (int32_t minH = limit(box.minHeight, heightReference); minH > h) w = scaled(w, minH, h), h = minH;

  const int32_t horizontal = box.marginPx[kSideLeft] + box.marginPx[kSideRight] + box.border[kSideLeft].width +
                             box.border[kSideRight].width + box.paddingPx[kSideLeft] + box.paddingPx[kSideRight];
  const int32_t vertical = box.marginPx[kSideTop] + box.marginPx[kSideBottom] + box.border[kSideTop].width +
                           box.border[kSideBottom].width + box.paddingPx[kSideTop] + box.paddingPx[kSideBottom];
  if (w + horizontal > line.contentWidth) {
    int32_t w2 = std::max(line.contentWidth - horizontal, 0);
    h = scaled(h, w2, w);
    w = w2;
  }
  // No image is taller than a page.  On a page that shows nothing yet it
  // must also fit below the line's top, or it would start a page of its
  // own and leave this one empty.  A pre-paginated page is one page, cut at
  // its viewport: a picture sized to fill it keeps its size.
  LayoutState& state = *context.state;
  int32_t available = state.pageHeight();
  if (!state.pageHasContent() && !state.host->placesPositionedBlocks)
    available = state.pageHeight() - (line.y - state.pageTop()) - line.strutDescent;
  if (h + vertical > available) {
    int32_t h2 = std::max(available - vertical, 0);
    w = scaled(w, h2, h);
    h = h2;
  }
  w = std::max(w, 0);
  h = std::max(h, 0);
  return ImageSize{SIZE{w, h}, SIZE{w + horizontal, h + vertical}};
}

void placeImage(LayoutContext& context, CPellin& element) {
  if (context.currentBox->kind == kBlockBox) openLine(context);
  LayoutState& state = *context.state;
  advanceOverDroppedBreak(context, element, selectRenderer(context, element.parent));
  ImageSize size = imageSize(element, context, *context.currentLine);
  if (size.outer.cx > context.availableWidth) {
    trimLineEnd(*context.currentLine);
    newLine(false, context, false);
  }
  state.registerId(element);
  auto box =
      std::make_unique<CAnonymousBox>(POINT{context.penX, -size.outer.cy}, std::make_unique<CMarothImage>(element));
  box->outer.width = size.outer.cx;
  box->outer.height = size.outer.cy;
  // Only a picture the host could measure is an object (see object counting).
  box->objectCount = element.rare().imageSize ? 1 : 0;
  box->utf8Length = box->objectCount;
  if (!state.openLinks.empty()) box->link = state.openLinks.back().link;
  CAnonymousBox* kept = state.registerBox(std::move(box));
  context.currentBox->appendChild(kept);
  context.penX += size.outer.cx;
  context.availableWidth -= size.outer.cx;
}

void startInline(LayoutContext& context, CPellin& element) {
  if (context.currentBox->kind == kBlockBox) openLine(context);
  advanceOverDroppedBreak(context, element, selectRenderer(context, element.parent));
  if (context.availableWidth <= 0) {
    trimLineEnd(*context.currentLine);
    newLine(false, context, false);
  }
  LayoutState& state = *context.state;
  auto box = std::make_unique<CInlineBox>(POINT{context.penX, 0}, SIZE{context.availableWidth, context.availableHeight},
                                          selectRenderer(context, &element), &element, state.host->userLineHeight,
                                          state.host->userSizesOnly, *context.currentLine);
  context.penX += box->edgeLeft;
  context.availableWidth -= box->edgeLeft;
  state.registerId(element);
  CInlineBox* kept = state.registerBox(std::move(box));
  context.currentBox->appendChild(kept);
  context.currentBox = kept;
}

void endInline(LayoutContext& context) {
  if (context.currentBox->kind != kInlineBox) return;
  const auto& inlineBox = static_cast<const CInlineBox&>(*context.currentBox);
  context.penX += inlineBox.edgeRight;
  context.availableWidth -= inlineBox.edgeRight;
  context.currentBox = context.currentBox->parent;
}

int32_t userLineHeight(const LayoutContext& context) {
  const LayoutHost& host = *context.state->host;
  return cssLineHeightToPixels(host.userLineHeight, styleOf(context.block->element).font.sizePx);
}

// A br with no line open (the first thing in a block, or a second br) adds
// one line height of space but no line box; otherwise it closes the line
// as a forced break.
void lineBreak(LayoutContext& context, CPellin& element) {
  LayoutState& state = *context.state;
  if (context.currentBox->kind == kBlockBox) {
    fitLine(*context.floats, context.penX, context.penY, context.availableWidth);
    int32_t user = userLineHeight(context);
    context.penY +=
        state.host->userSizesOnly ? user : std::max(user, styleOf(context.block->element).font.lineHeightPx);
  } else {
    trimLineEnd(*context.currentLine);
    newLine(true, context, true);
    applyPageBreakBefore(context, *context.currentLine, &element, true);
  }
  state.registerId(element);
  if (styleOf(&element).pageBreak.afterCode == 1) state.pendingBreak = 1;
}

void makeRule(LayoutContext& context, CPellin& element) {
  LayoutState& state = *context.state;
  resolveBoxSizes(context, element, context.availableWidth, context.availableHeight);
  CBlockBox* rule = state.registerBox(std::make_unique<CBlockBox>(POINT{context.penX, context.penY},
                                                                  SIZE{context.availableWidth, context.availableHeight},
                                                                  &element, context.block->columnFloor));
  rule->dirty = 1;  // sized, though it holds nothing
  if (!context.block->shrinkToFit) rule->takeAutoMargins();
  context.currentBox->appendChild(rule);
  checkNewBlock(context, *rule);
  takePendingBreak(context, *rule, false);
  applyPageBreakBefore(context, *rule, &element, false);
  state.registerId(element);
  context.penY += rule->outerHeight() + rule->marginBottom + rule->marginTop;
  auto* parent = static_cast<IContainerBox*>(rule->parent);  // runs hold no boxes
  context.currentBox = parent;
  context.penX = parent->x + edgesOf(*parent).paddingLeft + edgesOf(*parent).borderLeft;
  context.availableWidth = parent->contentWidth;
}

// A rule inside an inline element breaks the element in two: after the
// rule, a box for the same element goes on on a fresh line, open on its left.
void horizontalRule(LayoutContext& context, CPellin& element) {
  IBox* current = context.currentBox;
  if (current->kind == kInlineBox) {
    CPellin* interrupted = static_cast<CInlineBox*>(current)->element;
    closeLine(context);
    context.currentLine = nullptr;
    fitLine(*context.floats, context.penX, context.penY, context.availableWidth);
    makeRule(context, element);
    fitLine(*context.floats, context.penX, context.penY, context.availableWidth);
    CLineBox* line = makeLine(context);
    LayoutState& state = *context.state;
    auto box =
        std::make_unique<CInlineBox>(POINT{context.penX, 0}, SIZE{context.availableWidth, context.availableHeight},
                                     selectRenderer(context, interrupted), interrupted, state.host->userLineHeight,
                                     state.host->userSizesOnly, *line);
    box->markContinued();
    CInlineBox* kept = state.registerBox(std::move(box));
    line->appendChild(kept);
    context.currentBox = kept;
    return;
  }
  if (current->kind == kLineBox) {
    closeLine(context);
    context.currentLine = nullptr;
  }
  fitLine(*context.floats, context.penX, context.penY, context.availableWidth);
  makeRule(context, element);
}

void image(LayoutContext& context, CPellin& element, DisplayClass displayClass) {
  if (!element.rare().imageSize && element.rare().src.empty()) return;
  // A picture placed at offsets is a block, as every absolutely positioned
  // box is; an inline-block picture stands on the line as an inline one.
  const BoxStyle& style = styleOf(&element).box;
  const bool onLine =
      displayClass == kClassInline || (style.displayCode == kDisplayInlineBlock && style.floatCode == kFloatNone);
  if (onLine && !placedAtOffsets(*context.state, &element)) {
    placeImage(context, element);
    return;
  }
  bool floated =
      element.style && (element.style->box.floatCode == kFloatLeft || element.style->box.floatCode == kFloatRight);
  if (floated)
    startFloat(context, element);
  else
    startBlock(context, element);
  // The block carries the element's edges; the image inside it is a copy
  // with the element's font, text and list settings and no edges.
  auto copy = std::make_unique<CPellin>(element.name);
  copy->style = std::make_unique<StyleRecord>();
  const StyleRecord& source = styleOf(&element);
  mergeFontStyle(copy->style->font, source.font);
  mergeTextStyle(copy->style->text, source.text);
  mergeListStyle(copy->style->list, source.list);
  copy->style->font = source.font;
  // The picture takes the size its block was given from the style sheet
  // (a placed picture has no line to size it against either).
  LayoutState& state = *context.state;
  if (source.box.widthPx != kAutoLength) copy->style->box.width = lumeno::u16format(u"%dpx", source.box.widthPx);
  if (source.box.heightPx != kAutoLength)
    copy->style->box.height = lumeno::u16format(u"%dpx", source.box.heightPx);
  else if (const std::u16string& height = wantedText(element, element.rare().height, source.box.height);
           contains(height, u"%"))
    copy->style->box.height = height;  // of the page, as any picture's percentage height in a block of none
  const RareElementFields& rare = element.rare();
  RareElementFields& picture = copy->rareToSet();
  picture.imageSize = rare.imageSize;
  picture.fit = rare.fit;
  picture.src = rare.src;
  picture.size = rare.size;
  CPellin* kept = state.keepNode(std::move(copy));
  placeImage(*state.current, *kept);
  if (const CAnonymousBox* picture = state.current->currentLine->lastAnonymous; picture && !floated)
    state.current->block->takeAutoMarginsAround(picture->outer.width);
  if (floated)
    endFloat(*state.current);
  else
    endBlock(*state.current);
}

bool isFloat(const CPellin& element) {
  const int32_t code = styleOf(&element).box.floatCode;
  return code == kFloatLeft || code == kFloatRight;
}

// A float whose percentage width is the whole block it stands in ("float:
// left; width: 100%", a Sphinx book's whole text) leaves no room beside
// it: it is laid out as a block, so its content is cut into pages like any other instead of being
// one float taller than the page.
bool floatsBeside(const LayoutContext& context, const CPellin& element) {
  if (!isFloat(element)) return false;
  const BoxStyle& box = styleOf(&element).box;
  if (notGiven(box.width) || !contains(box.width, u"%")) return true;
  const int32_t room = context.block->contentWidth;
  return sizeAgainst(context, box.width, room, styleOf(&element).font.sizePx) < room;
}

// An integer attribute as HTML reads one: white space, a sign, digits,
// whatever follows ignored; none when no digit comes first.
std::optional<int32_t> integerAttribute(const CPellin& element, std::u16string_view name) {
  const std::optional<std::u16string_view> text = attributeOf(element, name);
  if (!text) return std::nullopt;
  std::u16string_view digits = lumeno::trim(*text);
  if (!digits.empty() && (digits[0] == u'+' || digits[0] == u'-')) digits.remove_prefix(1);
  if (digits.empty() || digits[0] < u'0' || digits[0] > u'9') return std::nullopt;
  return leadingInteger(*text);
}

// A hostile list long enough to overflow keeps its last number.
int32_t nextListNumber(int32_t number, int32_t step) {
  return int32_t(std::clamp<int64_t>(int64_t(number) + step, -kMostListNumber, kMostListNumber));
}

int32_t listItemsIn(const CPellin& list) {
  int32_t items = 0;
  for (const IPellin* child = list.firstChild; child; child = child->nextSibling)
    if (child->kind == kPellinElement && equalsIgnoreCase(child->name, u"li")) ++items;
  return items;
}

// An `ol` numbers its items from its start attribute, or from 1 (from its
// item count when reversed), counting down when reversed; an item's value
// attribute renumbers it and the items after it.
void listCounter(LayoutContext& context, CBlockBox& box, const CPellin& element) {
  if (equalsIgnoreCase(element.name, u"ol")) {
    const bool reversed = attributeOf(element, u"reversed").has_value();
    box.listStep = reversed ? -1 : 1;
    box.listCounter = std::clamp(integerAttribute(element, u"start").value_or(reversed ? listItemsIn(element) : 1),
                                 -kMostListNumber, kMostListNumber);
  } else if (equalsIgnoreCase(element.name, u"ul")) {
    box.listCounter = 0;
  } else if (equalsIgnoreCase(element.name, u"li")) {
    CBlockBox& container = *context.block;
    if (container.listStep != 0) {
      if (const std::optional<int32_t> value = integerAttribute(element, u"value"))
        container.listCounter = std::clamp(*value, -kMostListNumber, kMostListNumber);
      box.listCounter = container.listCounter;
      container.listCounter = nextListNumber(container.listCounter, container.listStep);
    } else {
      box.listCounter = 0;
    }
  }
}

int32_t markerWidth(ITavik* font, int32_t markerCode, int32_t counter, int32_t listCounter) {
  const std::u16string marker = listMarkerText(markerCode, counter, listCounter);
  SIZE size{0, 0};
  if (!marker.empty()) Tavik_getSize(font, marker.c_str(), int32_t(marker.size()), &size);
  return size.cx;
}

// The room a list's markers take left of its items' text: the wider of its
// first and last item's marker, and a space, so the items' text shares one
// edge.
int32_t listMarkerRoom(ITavik* font, int32_t markerCode, const CBlockBox& item, const CPellin& element,
                       int32_t step) {
  int32_t following = 0;
  for (const IPellin* sibling = element.nextSibling; sibling; sibling = sibling->nextSibling)
    if (sibling->kind == kPellinElement && equalsIgnoreCase(sibling->name, u"li")) ++following;
  const int32_t first = item.listCounter;
  const int32_t last = int32_t(std::clamp<int64_t>(int64_t(first) + int64_t(step) * following, -kMostListNumber,
                                                   kMostListNumber));
  return std::max(markerWidth(font, markerCode, first, last), markerWidth(font, markerCode, last, last)) +
         Tavik_getWhiteSpaceWidth(font);
}

// An outside marker hangs left of its item's text, as other readers draw
// it.  Where the page leaves it no room there (a reset "ol, ul { padding:
// 0 }" on a page without side margins), the item's text moves right until
// the marker and a space fit: the marker stays on the page and off the text.
void keepRoomForMarker(LayoutContext& context, CBlockBox& item, const CPellin& element) {
  const int32_t markerCode = styleOf(&element).list.markerCode;
  if (item.listCounter == kNoListCounter || markerCode == -1 || !equalsIgnoreCase(element.name, u"li")) return;
  ITavik* font = selectRenderer(context, &element);
  if (!font) return;
  CBlockBox& list = *context.block;
  if (list.markerRoom < 0) list.markerRoom = listMarkerRoom(font, markerCode, item, element, list.listStep);
  const int32_t own =
      markerWidth(font, markerCode, item.listCounter, list.listCounter) + Tavik_getWhiteSpaceWidth(font);
  const int32_t room = item.x + item.borderLeft + item.paddingLeft - context.state->layout->rootBlock().x;
  const int32_t extra = std::min(std::max(list.markerRoom, own) - room, item.contentWidth / 2);
  if (extra <= 0) return;
  item.paddingLeft += extra;
  item.contentWidth -= extra;
  item.setEdgeSums();
}

}  // namespace

// ---- contexts and state ----

LayoutContext::LayoutContext(LayoutState& layoutState, FloatList& floatList, bool floating, CBlockBox& blockBox)
    : state(&layoutState), floats(&floatList), block(&blockBox), inFloat(floating ? 1 : 0), currentBox(&blockBox) {
  penX = block->x + block->paddingLeft + block->borderLeft;
  penY = block->y + block->paddingTop + block->borderTop;
  availableWidth = block->contentWidth;
  availableHeight = block->contentHeight;
  if (const CPellin* element = block->element) {
    const StyleRecord& style = styleOf(element);
    if (!style.text.textIndent.empty())
      pendingIndent = cssLengthOrPercentToPixels(style.text.textIndent, availableWidth, style.font.sizePx);
    preDepth = equalsIgnoreCase(element->name, u"pre") ? 1 : 0;
    subSupDepth = equalsIgnoreCase(element->name, u"sub") || equalsIgnoreCase(element->name, u"sup") ? 1 : 0;
  }
}

LayoutContext::LayoutContext(LayoutState& layoutState, bool floating, CBlockBox& blockBox)
    : LayoutContext(layoutState, ownFloats, floating, blockBox) {}

// ---- lines ----

namespace {

// A negative indent hangs the first line left of the rest, as far as the
// page's edge.  One that would take even the line's end off the page hides
// the line's text instead: it is set on a line as wide as the indent makes
// it, where a browser sets it, and is not drawn.
void indentFirstLine(LayoutContext& context, CLineBox& line) {
  const int32_t indent = context.pendingIndent;
  context.pendingIndent = 0;
  const int32_t pageLeft = context.state->layout->rootBlock().x;
  if (indent < 0 && int64_t(pageLeft) - (int64_t(context.penX) + indent) >= context.availableWidth) {
    line.offPage = 1;
    context.availableWidth = int32_t(std::min<int64_t>(int64_t(context.availableWidth) - indent, INT32_MAX / 2));
    return;
  }
  const int32_t taken = std::max(indent, std::min(pageLeft - context.penX, 0));
  context.penX += taken;
  context.availableWidth -= taken;
  if (taken < 0) {  // the line holds what hangs left of the block
    line.x += taken;
    line.setWidth(line.width - taken);
  }
}

}  // namespace

void openLine(LayoutContext& context) {
  fitLine(*context.floats, context.penX, context.penY, context.availableWidth);
  CLineBox* line = makeLine(context);
  if (context.pendingIndent != 0) indentFirstLine(context, *line);
  takePendingBreak(context, *line, true);
}

void closeLine(LayoutContext& context) {
  if (context.currentBox->kind == kInlineBox) {
    static_cast<CInlineBox*>(context.currentBox)->markContinuing();
    context.currentBox = context.currentLine;
  }
  CLineBox& line = *context.currentLine;
  const CBlockBox& block = *context.block;
  context.penX = block.x + block.paddingLeft + block.borderLeft;
  context.availableWidth = block.contentWidth;
  int32_t newY = context.penY + line.outerHeight();
  finishLine(context, line, newY);
  context.penY = newY;
  context.currentBox = context.block;
}

// ---- page checks ----

void finishLine(LayoutContext& context, CLineBox& line, int32_t newY) {
  settleInlineBlocks(line);
  LayoutState& state = *context.state;
  if (context.inFloat || newY - state.pageTop() <= state.pageHeight()) return;
  state.startPage(line, context.penY);
}

void checkNewBlock(LayoutContext& context, CBlockBox& block) {
  LayoutState& state = *context.state;
  if (context.inFloat || block.y - state.pageTop() <= state.pageHeight()) return;
  state.startPage(block, context.penY);
}

// A break asked for while the page shows nothing yet is dropped, not kept:
// it would only make an empty page.
void takePendingBreak(LayoutContext& context, IBox& box, bool poll) {
  LayoutState& state = *context.state;
  if (!state.pendingBreak) return;
  if (state.pageHasContent()) {
    state.layout->startPage(box, box.y);
    if (poll) state.pollProgress();
  }
  state.pendingBreak = 0;
}

void applyPageBreakBefore(LayoutContext& context, IBox& box, const CPellin* element, bool poll) {
  LayoutState& state = *context.state;
  if (styleOf(element).pageBreak.beforeCode != 1 || !state.pageHasContent()) return;
  state.layout->startPage(box, box.y);
  if (poll) state.pollProgress();
}

// ---- blocks ----

BoxSizes boxSizesOf(LayoutContext& context, const CPellin& element, int32_t containingWidth, int32_t containingHeight) {
  const BoxStyle& box = styleOf(&element).box;
  const int32_t em = styleOf(&element).font.sizePx;
  const std::u16string& widthText = wantedText(element, element.rare().width, box.width);
  const std::u16string& heightText = wantedText(element, element.rare().height, box.height);
  BoxSizes sizes;
  sizes.width = notGiven(widthText) ? kAutoLength : sizeAgainst(context, widthText, containingWidth, em);
  sizes.height = notGiven(heightText) ? kAutoLength : sizeAgainst(context, heightText, containingHeight, em);
  sizes.maxWidth = box.maxWidth.empty() ? 0 : sizeAgainst(context, box.maxWidth, containingWidth, em);
  sizes.minWidth = box.minWidth.empty() ? 0 : sizeAgainst(context, box.minWidth, containingWidth, em);
  return sizes;
}

void keepBoxSizes(CPellin& element, const BoxSizes& sizes) {
  const BoxStyle& box = styleOf(&element).box;
  if (box.widthPx == sizes.width && box.heightPx == sizes.height && box.maxWidthPx == sizes.maxWidth &&
      box.minWidthPx == sizes.minWidth)
    return;
  restyle(element, PixelChange{3, {sizes.width, sizes.height, sizes.maxWidth, sizes.minWidth}},
          [&](StyleRecord& style) {
            style.box.widthPx = sizes.width;
            style.box.heightPx = sizes.height;
            style.box.maxWidthPx = sizes.maxWidth;
            style.box.minWidthPx = sizes.minWidth;
          });
}

void resolveBoxSizes(LayoutContext& context, CPellin& element, int32_t containingWidth, int32_t containingHeight) {
  keepBoxSizes(element, boxSizesOf(context, element, containingWidth, containingHeight));
}

void keepSetHeight(const LayoutState& state, CBlockBox& box) {
  const StyleRecord& style = styleOf(box.element);
  if (!style.font.hidesText || style.box.heightPx == kAutoLength) return;
  box.flags |= kKeepsHeight;
  box.contentHeight = std::clamp(box.contentHeight, 0, state.pageHeight());
}

namespace {

// A block that keeps its height ends no higher than that; one that so
// reaches past the page's bottom starts the next page, unless a page
// already started inside it.  A table row taller than a page goes on over
// the pages after wherever it starts, so it stays where it stands.
void endAtKeptHeight(LayoutContext& context, CBlockBox& block) {
  if (!(block.flags & kKeepsHeight) || placedAtOffsets(*context.state, block.element)) return;
  const int32_t bottom = block.y + block.borderTop + block.paddingTop + block.contentHeight;
  if (bottom <= context.penY) return;
  context.penY = bottom;
  LayoutState& state = *context.state;
  if (block.role == kTableRow && bottom - block.y > state.pageHeight()) return;
  if (!context.inFloat && bottom - state.pageTop() > state.pageHeight()) state.startPage(block, block.y);
}

}  // namespace

// Placed there at the page's width, it cannot reach the page.
bool placedLeftOfPage(const LayoutState& state, const BoxStyle& box) {
  return !box.left.empty() && int64_t(box.leftPx) + state.layout->pageWidth <= 0;
}

bool positionedOutOfFlow(const BoxStyle& box) {
  return lumeno::equalsIgnoreCase(box.position, u"absolute") || lumeno::equalsIgnoreCase(box.position, u"fixed");
}

// An absolutely positioned block whose clipping shows nothing of it (a
// heading kept for screen readers): placed off the page, wherever it is.
bool clippedAway(const LayoutState& state, const CPellin& element) {
  return positionedOutOfFlow(styleOf(&element).box) &&
         clipsAwayItsContent(styleOf(&element).box, styleOf(&element).font.sizePx,
                             SIZE{state.layout->pageWidth, state.pageHeight()});
}

// A block positioned absolutely (or fixed) is placed at its offsets from
// the page's corner and takes no room in the flow: always on a
// pre-paginated page; on a reflowable one only when it lies wholly left of
// the page, the way books hide a heading ("left: -999em"), or its clipping
// hides it.
bool placedAtOffsets(const LayoutState& state, const CPellin* element) {
  if (!element) return false;
  const BoxStyle& box = styleOf(element).box;
  if (!positionedOutOfFlow(box)) return false;
  return state.host->placesPositionedBlocks || placedLeftOfPage(state, box) || clippedAway(state, *element);
}

// A placed block: at its offsets, as wide as the page leaves it, linked to
// the block around it without being one of its children, so that block's
// height stays that of its flow.
CBlockBox* startPlacedBlock(LayoutContext& context, CPellin& element) {
  LayoutState& state = *context.state;
  if (context.currentBox->kind != kBlockBox) closeLine(context);
  state.flowPens.push_back(POINT{context.penX, context.penY});
  const BoxStyle& style = styleOf(&element).box;
  const int32_t pageWidth = state.layout->pageWidth;
  const bool onPage = state.host->placesPositionedBlocks;
  const PlacedOffsets offsets = placedOffsetsOf(element, SIZE{pageWidth, state.pageHeight()});
  const bool hidden = clippedAway(state, element);
  const int32_t left = hidden   ? -kFarOff
                       : onPage ? offsets.left.value_or(0)
                                : std::clamp(style.leftPx, -kFarOff, kFarOff);
  // Off a reflowable page it stands beside the flow, so its objects stay on
  // the page they stood on, and no wider than the page, so it stays off it.
  const int32_t top = onPage ? offsets.top.value_or(0) : context.penY;
  const int32_t placedWidth = onPage ? placedRoom(offsets, pageWidth) : pageWidth;
  resolveBoxSizes(context, element, pageWidth, state.pageHeight());
  CBlockBox* box = state.registerBox(std::make_unique<CBlockBox>(POINT{left, top}, SIZE{placedWidth, kAutoLength},
                                                                 &element, state.layout->rootBlock().columnFloor));
  if (styleOf(&element).box.heightPx != kAutoLength) box->flags |= kKeepsHeight;
  // Placed by its right offset, a block of no set width is as wide as what it holds.
  if (onPage && offsets.right && !offsets.left) box->shrinkToFit = 1;
  box->dirty = 1;  // sized even when nothing is put in it
  box->parent = context.block;
  return box;
}

void startBlock(LayoutContext& context, CPellin& element) {
  LayoutState& state = *context.state;
  if (placedAtOffsets(state, &element)) {
    CBlockBox* box = startPlacedBlock(context, element);
    context.currentLine = nullptr;
    state.registerId(element);
    // What a block clipped away holds starts no page, as a float's does not.
    pushContext(context, *box, *context.floats, context.inFloat || clippedAway(state, element));
    return;
  }
  IBox* previous = nullptr;
  if (context.currentBox->kind == kBlockBox)
    previous = context.block->lastChild;
  else
    closeLine(context);
  const int32_t unclearedY = context.penY;
  clearFloats(styleOf(&element).box.clearCode, context.penY, *context.floats);
  resolveBoxSizes(context, element, context.block->contentWidth, context.block->contentHeight);
  CBlockBox* box = state.registerBox(std::make_unique<CBlockBox>(
      POINT{context.penX, context.penY}, SIZE{context.block->contentWidth, context.block->contentHeight}, &element,
      context.block->columnFloor));
  if (!context.block->shrinkToFit) box->takeAutoMargins();
  collapseTopMargin(context, *box, previous, context.penY != unclearedY);
  keepSetHeight(state, *box);
  context.block->appendChild(box);
  context.currentLine = nullptr;
  checkNewBlock(context, *box);
  takePendingBreak(context, *box, false);
  applyPageBreakBefore(context, *box, &element, false);
  state.registerId(element);
  listCounter(context, *box, element);
  keepRoomForMarker(context, *box, element);
  pushContext(context, *box, *context.floats, context.inFloat);
}

void endBlock(LayoutContext& context) {
  LayoutState& state = *context.state;
  if (state.suspended.empty()) return;  // the root block never ends
  if (context.currentBox->kind == kInlineBox) context.currentBox = context.currentLine;
  if (context.currentBox->kind == kLineBox) {
    CLineBox& line = static_cast<CLineBox&>(*context.currentBox);
    const int32_t newY = lineBottom(context, line);
    finishLine(context, line, newY);
    context.penY = newY;
    context.currentBox = line.parent;
  }
  collapseBottomMargin(context);
  CBlockBox& block = *context.block;
  endAtKeptHeight(context, block);
  context.penY += block.edgeBottom;
  if (placedAtOffsets(state, block.element) && !state.flowPens.empty()) {
    const SIZE page{state.layout->pageWidth, state.pageHeight()};
    if (state.host->placesPositionedBlocks && !clippedAway(state, *block.element))
      alignToFarOffsets(block, placedOffsetsOf(*block.element, page), page);
    context.penY = state.flowPens.back().y;
    state.flowPens.pop_back();
  }
  auto* parent = static_cast<IContainerBox*>(block.parent);  // runs hold no boxes
  context.currentBox = parent;
  context.penX = parent->x + edgesOf(*parent).paddingLeft + edgesOf(*parent).borderLeft;
  context.availableWidth = parent->contentWidth;
  context.currentLine = nullptr;
  if (styleOf(block.element).pageBreak.afterCode == 1) state.pendingBreak = 1;
  state.resumeContext(context.penX, context.penY);
}

// ---- the node handler ----

namespace {

// The text a ::before (or ::after) rule of `element` generates, in an
// inline box of its own, its runs holding no object (generated_content.h).
// Its font sizes are resolved here, against the element's of this layout.
void layOutGeneratedText(LayoutContext& context, const CPellin& element, bool before) {
  LayoutState& state = *context.state;
  const auto& table = state.document->generatedContent;
  if (table.empty()) return;
  const auto found = table.find(&element);
  if (found == table.end()) return;
  const GeneratedText& side = before ? found->second.before : found->second.after;
  if (!side.element) return;
  resolveElementSizes(*side.element, state.host->baseFontSize, state.host->userSizesOnly);
  // What follows a ::before is the element's content: linked so, the line
  // breaker keeps an opening parenthesis with the word after it.
  if (before) side.element->nextSibling = element.firstChild;
  state.generating = 1;
  startInline(context, *side.element);
  layoutText(context, *side.text);
  endInline(context);
  state.generating = 0;
}

// A block of the flow: a table part, a box standing on a line, or a block.
void startFlowBlock(LayoutContext& context, CPellin& element) {
  if (!isFloat(element) && !placedAtOffsets(*context.state, &element)) {
    switch (styleOf(&element).box.displayCode) {
      case kDisplayInlineBlock:
        if (startInlineBlock(context, element)) return;
        break;
      case kDisplayTable:
        return startTable(context, element);
      case kDisplayTableRow:
        return startRow(context, element);
      case kDisplayTableCell:
        return startCell(context, element);
      default:
        break;
    }
  }
  startBlock(context, element);
}

void endFlowBlock(LayoutContext& context) {
  if (context.block->role == kAtomicInline) return endInlineBlock(context);
  endTableOrBlock(context);
}

}  // namespace

void layoutNode(LayoutContext& context, IPellin& node) {
  LayoutState& state = *context.state;
  const DisplayClass displayClass = displayClassOf(node, *state.host->dictionary);
  if (displayClass == kClassBlock && context.hiddenDepth == 0) endLinesAtKeptFeeds(context, node);
  if (node.kind == kPellinElement) {
    auto& element = static_cast<CPellin&>(node);
    if (displayClass != kClassNone && context.hiddenDepth == 0) {
      if (element.name == u"br") return lineBreak(context, element);
      if (element.name == u"img") return image(context, element, displayClass);
      if (element.name == u"hr") return horizontalRule(context, element);
    }
    if (!element.empty && displayClass == kClassNone) ++context.hiddenDepth;
    if (context.hiddenDepth > 0) return;
    // A self-closed <a/> opens no link, so it has none to close either.
    if (equalsIgnoreCase(element.name, u"a") && !element.empty)
      state.openLinks.push_back({&element, state.resolveAgainstFolder(element.href)});
    if (displayClass == kClassBlock) {
      const bool floated = floatsBeside(context, element);
      element.floatLaidOutAsBlock = isFloat(element) && !floated ? 1 : 0;
      if (floated)
        startFloat(context, element);
      else
        startFlowBlock(context, element);
      layOutGeneratedText(*state.current, element, true);
      if (element.empty) {
        layOutGeneratedText(*state.current, element, false);
        if (floated)
          endFloat(*state.current);
        else
          endFlowBlock(*state.current);
      }
    } else if (displayClass == kClassInline) {
      startInline(context, element);
      layOutGeneratedText(context, element, true);
      if (element.empty) {
        layOutGeneratedText(context, element, false);
        endInline(context);
      }
    }
    return;
  }
  if (node.kind == kPellinText) {
    if (context.hiddenDepth == 0) layoutText(context, static_cast<CPellinChunk&>(node));
    return;
  }
  auto& close = static_cast<CPellinClose&>(node);
  if (!close.empty && displayClass == kClassNone && context.hiddenDepth > 0) --context.hiddenDepth;
  if (context.hiddenDepth > 0) return;
  if (equalsIgnoreCase(close.name, u"pre")) --context.preDepth;
  if (equalsIgnoreCase(close.name, u"sub") || equalsIgnoreCase(close.name, u"sup")) --context.subSupDepth;
  // Only the end of the element that opened a link closes it: a hidden or
  // self-closed `a` opened none.
  if (!state.openLinks.empty() && state.openLinks.back().element == close.element) state.openLinks.pop_back();
  if (displayClass != kClassNone) layOutGeneratedText(context, *close.element, false);
  if (displayClass == kClassBlock) {
    if ((close.floatCode == kFloatLeft || close.floatCode == kFloatRight) && !close.element->floatLaidOutAsBlock)
      endFloat(context);
    else
      endFlowBlock(context);
  } else if (displayClass == kClassInline) {
    endInline(context);
  }
}

}  // namespace Qorin
