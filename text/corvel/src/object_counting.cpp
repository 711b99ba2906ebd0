// The node-level counting rules: display classes, kept lengths, UTF-8
// lengths and the node walker that repeats the layout's bookkeeping.
#include "corvel/object_counting.h"

#include "corvel/html_dictionary.h"
#include "corvel/pellin.h"
#include "platform/text.h"

namespace Qorin {

namespace {

// The float is tested before the display code, so a floated inline element counts as a block.
DisplayClass classOfCodes(int32_t displayCode, int32_t floatCode) {
  if (floatCode == kFloatLeft || floatCode == kFloatRight) return kClassBlock;
  if (displayCode == kDisplayInline || displayCode == 5) return kClassInline;  // 5: inline-table
  if (displayCode == kDisplayNone) return kClassNone;
  return kClassBlock;
}

bool isHandledEmptyElement(const std::u16string& name) { return name == u"br" || name == u"img" || name == u"hr"; }

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

DisplayClass displayClassOf(const IPellin& node, const CHtmlDictionary& dictionary) {
  if (node.kind == kPellinClose) {
    // A closing node carries its own display and float codes, so its class is found without
    // looking up the element that opened it.
    const auto& close = static_cast<const CPellinClose&>(node);
    return classOfCodes(close.displayCode, close.floatCode);
  }
  if (node.kind != kPellinElement) return kClassInline;
  const auto& element = static_cast<const CPellin&>(node);
  if (!element.style) return dictionary.isBlockElement(element.name) ? kClassBlock : kClassNone;
  return classOfCodes(element.style->box.displayCode, element.style->box.floatCode);
}

// Offsets refer to the original text. For "ab\r\n\ncd" the pieces are {0, 2} and {5, 2}: the
// carriage return is trimmed and the empty line gives nothing. A line of carriage returns alone
// still gives a piece, of length 0.
std::vector<TextPiece> prePieces(std::u16string_view text) {
  std::vector<TextPiece> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) {
      size_t length = end - start;
      while (length > 0 && text[start + length - 1] == u'\r') --length;
      pieces.push_back({start, length});
    }
    // After a last piece without a line feed this is one past the size, which ends the loop before
    // `find` runs again.
    start = end + 1;
  }
  return pieces;
}

int32_t keptLength(std::u16string_view text, bool inPre) {
  if (!inPre) return int32_t(text.size());
  int32_t length = 0;
  for (const TextPiece& piece : prePieces(text)) length += int32_t(piece.length);
  return length;
}

int32_t utf8UnitLength(std::u16string_view text, size_t i) {
  char16_t c = text[i];
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) return 4;
  // The high surrogate before it has already counted all 4 bytes, so a sum over the units counts
  // the pair once.
  if (isLowSurrogate(c) && i > 0 && isHighSurrogate(text[i - 1])) return 0;
  return 3;
}

int32_t utf8Length(std::u16string_view text) {
  int32_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) length += utf8UnitLength(text, i);
  return length;
}

// Two states carry over between calls, so nodes must come in document order: the depth of open
// elements of class none, and a stack with one entry for each open shown block.
int32_t NodeObjectWalker::visit(const IPellin& node) {
  DisplayClass displayClass = displayClassOf(node, dictionary_);
  if (node.kind == kPellinElement) {
    const auto& element = static_cast<const CPellin&>(node);
    // The layout hands these to their own handlers first: they open no
    // context and hide nothing, and only an image with a size is an object.
    if (displayClass != kClassNone && hiddenDepth_ == 0 && isHandledEmptyElement(element.name))
      return element.name == u"img" && element.rare().imageSize ? 1 : 0;
    if (!element.empty && displayClass == kClassNone) ++hiddenDepth_;
    if (hiddenDepth_ > 0) return 0;
    // The innermost entry alone decides `inPre()`, so a block opened inside a `pre` starts again
    // at 0.
    if (displayClass == kClassBlock && !element.empty)
      preDepths_.push_back(lumeno::equalsIgnoreCase(element.name, u"pre") ? 1 : 0);
    return 0;
  }
  if (node.kind == kPellinText)
    return hiddenDepth_ > 0 ? 0 : keptLength(static_cast<const CPellinChunk&>(node).text, inPre());
  // The guard keeps a stray end tag from taking the depth below zero.
  if (!node.empty && displayClass == kClassNone && hiddenDepth_ > 0) --hiddenDepth_;
  // Blocks opened while hidden pushed no entry, so their ends must leave before the pop below.
  if (hiddenDepth_ > 0) return 0;
  if (lumeno::equalsIgnoreCase(node.name, u"pre")) --preDepths_.back();
  // The root context never ends, however many stray end tags follow.
  if (displayClass == kClassBlock && preDepths_.size() > 1) preDepths_.pop_back();
  return 0;
}

}  // namespace Qorin
