// The tree dump used by the parser's table tests; see tree_dump.h.
#include "tree_dump.h"

#include "platform/text.h"

namespace lumeno::testing {
namespace {

// Turns a parsed tree into a string by recursion: dumpTree writes a node's name and attributes,
// then walks its order entries and calls itself for child elements. Both parseAndDump overloads
// convert UTF-8 to UTF-16, parse, and pass the resulting node to dumpTree. A null text becomes an
// empty string here.
std::string utf8(const char16_t* text) { return text ? utf16ToUtf8(text) : std::string(); }

}  // namespace

std::string dumpTree(const XmlNode& node) {
  if (node.isEmpty()) return "EMPTY";
  std::string out = node.isDeclaration() ? "?" : "";
  out += node.name() ? utf8(node.name()) : "#";
  if (node.attributeCount() > 0) {
    out += "[";
    for (int32_t i = 0; i < node.attributeCount(); ++i) {
      XmlAttributeView attribute = node.attributeAt(i);
      if (i > 0) out += ",";
      out += utf8(attribute.name);
      // A null value means a bare attribute, which prints its name alone; an empty value still
      // prints the "=".
      if (attribute.value) out += "=" + utf8(attribute.value);
    }
    out += "]";
  }
  if (node.orderCount() > 0) {
    out += "{";
    for (int32_t i = 0; i < node.orderCount(); ++i) {
      const int32_t entry = node.orderEntry(i);
      if (i > 0) out += ",";
      // The low two bits hold the kind and the bits above them an index among the items of that
      // kind: 9 gives kind 1, index 2.
      switch (XmlOrderKind(entry & 3)) {
        case XmlOrderKind::Child:
          out += dumpTree(node.childAt(entry >> 2));
          break;
        case XmlOrderKind::Text:
          out += "\"" + utf8(node.textAt(entry >> 2)) + "\"";
          break;
        case XmlOrderKind::ClearSection: {
          XmlClearSectionView section = node.clearSectionAt(entry >> 2);
          out += utf8(section.openTag) + utf8(section.text) + utf8(section.closeTag);
          break;
        }
      }
    }
    out += "}";
  }
  return out;
}

std::string parseAndDump(std::string_view text, const char16_t* rootTag) {
  const std::u16string wide = utf8ToUtf16(text);
  return dumpTree(XmlNode::parse(wide.c_str(), rootTag));
}

std::string parseAndDump(std::string_view text, const XmlParseOptions& options) {
  const std::u16string wide = utf8ToUtf16(text);
  return dumpTree(XmlNode::parse(wide.c_str(), nullptr, options));
}

}  // namespace lumeno::testing
