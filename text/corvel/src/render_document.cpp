// The document record and the resolution of element styles: rules, then
// inheritance from the parent, then the style attribute.
#include "corvel/render_document.h"

#include "corvel/render_services.h"
#include "platform/text.h"

namespace Qorin {

RenderDocument::RenderDocument(std::u16string documentName, const uint8_t* bytes, size_t byteCount)
    : name(std::move(documentName)), data(bytes), size(byteCount) {
  splitPath(name, folder, fileName);
  rules = std::make_unique<RuleStore>(fileName, static_cast<const uint8_t*>(nullptr), 0);
}

int32_t inheritedWhiteSpaceCode(const CPellin* element) {
  for (; element; element = element->parent)
    if (element->style && !element->style->text.whiteSpace.empty()) return element->style->text.whiteSpaceCode;
  return kWhiteSpaceNormal;
}

namespace {

// Lists are "ul" and "ol" elements; how many enclose this element, up to two.
int32_t enclosingLists(const CPellin& element) {
  int32_t count = 0;
  for (const CPellin* up = element.parent; up && count < 2; up = up->parent)
    if (lumeno::equalsIgnoreCase(up->name, u"ul") || lumeno::equalsIgnoreCase(up->name, u"ol")) ++count;
  return count;
}

// As in browsers' own style sheet, an unordered list inside another list
// marks its items with circles, and one nested deeper with squares, unless
// a rule of the book gives it a marker of its own.
void defaultNestedMarker(const CPellin& element, StyleRecord& style) {
  if (!style.list.type.empty() || !style.list.listStyle.empty() || !cascadeReadsAncestors(element)) return;
  const int32_t depth = enclosingLists(element);
  if (depth > 0) style.applyProperty(u"list-style-type", depth == 1 ? u"circle" : u"square");
}

}  // namespace

bool cascadeReadsAncestors(const CPellin& element) { return lumeno::equalsIgnoreCase(element.name, u"ul"); }

void resolveElementStyle(RenderDocument& document, IPellin& node) {
  CPellin* element = asElement(&node);
  if (!element || !element->style) return;
  std::vector<const RuleRecord*> matched;
  document.rules->matchingRules(*element, matched);
  cascadeElementStyle(*element, matched);
  resolveCountersAndContent(document, *element);
}

void cascadeElementStyle(CPellin& element, const std::vector<const RuleRecord*>& matched) {
  StyleRecord& style = ownStyle(element);
  for (const RuleRecord* rule : matched) applyRuleRecord(style, rule->style());
  defaultNestedMarker(element, style);
  inheritParentStyle(element);
}

void resolveCountersAndContent(RenderDocument& document, CPellin& element) {
  const BoxStyle& box = element.style->box;
  if ((!box.counterReset.empty() || !box.counterIncrement.empty()) && box.displayCode != kDisplayNone)
    document.counters.apply(element, false, box.counterReset, box.counterIncrement, generatedTextLeft(document));
  resolveGeneratedContent(document, element);
}

void inheritParentStyle(CPellin& element) {
  StyleRecord& style = *element.style;
  if (element.parent && element.parent->style) {
    const StyleRecord& parent = *element.parent->style;
    // What the element inherits: font, text and list settings the parent
    // sets.  Its box, background and page-break groups would take only
    // values a fresh record marks "inherit", and it marks none.
    FontStyle font;
    TextStyle text;
    ListStyle list;
    mergeFontStyle(font, parent.font);
    mergeTextStyle(text, parent.text);
    mergeListStyle(list, parent.list);

    mergeFontStyle(font, style.font);
    if (!style.font.size.empty()) font.size = style.font.size;
    mergeTextStyle(text, style.text);
    mergeListStyle(list, style.list);

    style.font = std::move(font);
    style.list = std::move(list);
    // Inline elements keep only their own text settings.
    if (style.box.displayCode != kDisplayInline) style.text = std::move(text);
    resolveInheritedBox(style.box, parent.box);
    resolveInheritedBackground(style.background, parent.background);
  }

  if (element.rare().inlineStyle) applyRuleRecord(style, *element.rare().inlineStyle);
  // After the style attribute, which may say "inherit" too; the parent's
  // font is resolved already.  Both sides of the choice are lvalues, so
  // the parent's font is read in place, not copied for every element.
  static const FontStyle kRootParent;
  const StyleRecord* parent = element.parent ? element.parent->style.get() : nullptr;
  resolveInheritedFont(style.font, parent ? parent->font : kRootParent);
}

void resolveAllStyles(RenderDocument& document, IRenderServices& services) {
  document.counters.clear();
  for (const std::unique_ptr<IPellin>& node : document.nodes) {
    if (CPellin* element = asElement(node.get())) {
      resolveElementStyle(document, *element);
      services.resolveElementSizes(*element);
      document.styles->shareStyleOf(*element);
    } else if (node->kind == kPellinClose) {
      static_cast<CPellinClose&>(*node).refreshCodes();
    }
  }
}

}  // namespace Qorin
