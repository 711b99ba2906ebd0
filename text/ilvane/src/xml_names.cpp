// Namespace look-ups over the XML model, which keeps names as written.
#include "xml_names.h"

#include "platform/text.h"

namespace ilvane {
namespace {

using lumeno::XmlNode;

// A node without a name gives an empty view, since a string view must not be built from a null
// pointer.
std::u16string_view nameOf(const XmlNode& node) { return node.name() ? node.name() : u""; }

std::u16string_view prefixOf(const XmlNode& element) {
  std::u16string_view name = nameOf(element);
  size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
}

// The URI `prefix` is bound to at `element`; null when nothing binds it.
const char16_t* boundNamespace(const XmlNode& element, std::u16string_view prefix) {
  // A default namespace is declared by plain xmlns, a prefixed one by xmlns: and the prefix, so
  // "opf" looks for "xmlns:opf".
  std::u16string attribute = prefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + std::u16string(prefix);
  // Starts at the element itself and goes outwards, so the innermost declaration wins over those
  // of its ancestors.
  for (XmlNode node = element; !node.isEmpty(); node = node.parent()) {
    if (const char16_t* uri = node.attribute(attribute.c_str())) return uri;
  }
  return nullptr;
}

}  // namespace

std::u16string_view localNameOf(const XmlNode& element) {
  std::u16string_view name = nameOf(element);
  size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

bool isElement(const XmlNode& element, const XmlVocabulary& vocabulary, std::u16string_view local) {
  if (element.isEmpty() || !lumeno::equalsIgnoreCase(localNameOf(element), local)) return false;
  std::u16string_view prefix = prefixOf(element);
  // Once the prefix is bound the URI decides alone, compared exactly and with case: a "dc" prefix
  // bound to another URI is no match, even though it is the usual one.
  if (const char16_t* uri = boundNamespace(element, prefix)) return vocabulary.uri == uri;
  return lumeno::equalsIgnoreCase(prefix, vocabulary.usualPrefix);
}

XmlNode findElement(const XmlNode& parent, const XmlVocabulary& vocabulary, std::u16string_view local,
                    int32_t* position) {
  const int32_t count = parent.childCount();
  // A caller walks all matches by passing the same position again until the empty node comes back;
  // a search without a match leaves the position where it was.
  for (int32_t i = position ? *position : 0; i < count; ++i) {
    XmlNode child = parent.childAt(i);
    if (!isElement(child, vocabulary, local)) continue;
    if (position) *position = i + 1;
    return child;
  }
  return XmlNode();
}

XmlNode parseDocumentElement(const std::u16string& text, const XmlVocabulary& vocabulary, std::u16string_view local,
                             const lumeno::XmlParseOptions& options) {
  XmlNode top = XmlNode::parse(text.c_str(), nullptr, options);
  // The top element is tried first because findElement looks only at children, and only one level
  // deep.
  if (isElement(top, vocabulary, local)) return top;
  return findElement(top, vocabulary, local);
}

}  // namespace ilvane
