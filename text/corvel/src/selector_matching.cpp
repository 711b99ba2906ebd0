// Whether an element matches one compound of a selector: its name, id and
// classes, and the attribute selectors with their namespaces.
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "corvel/pellin.h"

namespace Qorin {
namespace {

constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";

bool isWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Whether `value` holds `word` as one of its white-space separated words.
bool holdsWord(std::u16string_view value, std::u16string_view word) {
  bool held = false;
  forEachWord(value, [&](std::u16string_view each) { held = held || each == word; });
  return held;
}

// `classes`: the element's classes when the value is its class attribute,
// read once, which ~= looks the word up in.
bool valueMatches(const AttributeTest& test, std::u16string_view value, const ClassTokens* classes) {
  std::u16string_view wanted = test.value;
  switch (test.op) {
    case 0:
      return true;  // the attribute is there, whatever its value
    case 1:
      return value == wanted;
    case 2:
      return !wanted.empty() && std::ranges::none_of(wanted, isWhiteSpace) &&
             (classes ? classes->holds(wanted) : holdsWord(value, wanted));
    case 3:
      return value == wanted ||
             (value.starts_with(wanted) && value.size() > wanted.size() && value[wanted.size()] == u'-');
    case 4:
      return !wanted.empty() && value.starts_with(wanted);
    case 5:
      return !wanted.empty() && value.ends_with(wanted);
    case 6:
      return !wanted.empty() && value.find(wanted) != value.npos;
    default:
      return false;
  }
}

// The namespace a prefix names at `element`: the nearest xmlns declaration
// of it on the element or an ancestor; empty when none is in scope.
std::u16string_view namespaceOfPrefix(const CPellin& element, std::u16string_view prefix) {
  if (prefix == u"xml") return kXmlNamespace;
  constexpr std::u16string_view kDeclaration = u"xmlns:";
  for (const CPellin* scope = &element; scope; scope = scope->parent)
    for (const auto& [attribute, value] : scope->rare().otherAttributes)
      if (attribute.size() == kDeclaration.size() + prefix.size() && attribute.starts_with(kDeclaration) &&
          attribute.ends_with(prefix))
        return value;
  return {};
}

bool attributeTestHolds(const CPellin& element, const AttributeTest& test) {
  const ClassTokens* classes = test.name == u"class" ? &element.classes : nullptr;
  if (test.namespaceUri.empty() && !test.anyNamespace) {
    const std::optional<std::u16string_view> value = attributeOf(element, test.name);
    return value && valueMatches(test, *value, classes);
  }
  if (test.anyNamespace)
    if (const std::optional<std::u16string_view> value = attributeOf(element, test.name);
        value && valueMatches(test, *value, classes))
      return true;
  for (const auto& [attribute, value] : element.rare().otherAttributes) {
    const size_t colon = attribute.find(u':');
    if (colon == attribute.npos || std::u16string_view(attribute).substr(colon + 1) != test.name) continue;
    const std::u16string_view prefix = std::u16string_view(attribute).substr(0, colon);
    if (prefix == u"xmlns") continue;  // a declaration, in no namespace a selector can name
    const std::u16string_view uri = namespaceOfPrefix(element, prefix);
    if (!uri.empty() && (test.anyNamespace || uri == test.namespaceUri) && valueMatches(test, value, nullptr))
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::u16string_view> attributeOf(const CPellin& element, std::u16string_view name) {
  // Table layout asks every cell for its spans: only the member named is
  // read, the element's own before its rare ones.
  const auto given = [](std::u16string_view value) { return value.empty() ? std::nullopt : std::optional(value); };
  if (name == u"id") return given(element.id);
  if (name == u"class") return given(element.className());
  if (name == u"href") return given(element.href);
  const RareElementFields& rare = element.rare();
  const std::pair<std::u16string_view, const SharedText*> members[] = {
      {u"style", &rare.styleText}, {u"name", &rare.nameAttribute}, {u"src", &rare.src},       {u"rel", &rare.rel},
      {u"type", &rare.type},       {u"width", &rare.width},        {u"height", &rare.height}, {u"size", &rare.size},
      {u"color", &rare.color},     {u"align", &rare.align}};
  for (const auto& [member, value] : members)
    if (member == name) return given(*value);
  for (const auto& [attribute, value] : rare.otherAttributes)
    if (attribute == name) return value;
  return std::nullopt;
}

bool matchesAttributeTests(const CPellin& element, const SelectorPart& part) {
  for (const AttributeTest& test : part.attributes)
    if (!attributeTestHolds(element, test)) return false;
  return true;
}

bool matchesSelectorPart(const CPellin& element, const SelectorPart& part) {
  if (!part.tag.empty() && part.tag != u"*" && element.name != part.tag) return false;
  if (!part.id.empty() && element.id != part.id) return false;
  for (const std::u16string& name : part.classes)
    if (!element.classes.holds(name)) return false;
  return matchesAttributeTests(element, part);
}

}  // namespace Qorin
