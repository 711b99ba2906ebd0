// Feeds arbitrary bytes (read as UTF-8) to the XML parser, with and without
// a root tag, refusing and dropping over-deep elements, and walks every tree
// it returns.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "xmldom/xml_node.h"

namespace {

size_t walk(const lumeno::XmlNode& node) {
  size_t seen = 1;
  for (int32_t i = 0; i < node.orderCount(); ++i) seen += size_t(node.orderEntry(i) & 3);
  for (int32_t i = 0; i < node.attributeCount(); ++i) seen += node.attributeAt(i).value ? 1 : 0;
  for (int32_t i = 0; i < node.textCount(); ++i) seen += std::u16string_view(node.textAt(i)).size();
  for (int32_t i = 0; i < node.childCount(); ++i) seen += walk(node.childAt(i));
  return seen + size_t(node.countChildren(u"row")) + (node.nthChild(u"row", -1).isEmpty() ? 0 : 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = lumeno::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  volatile size_t seen = walk(lumeno::XmlNode::parse(text.c_str()));
  seen = seen + walk(lumeno::XmlNode::parse(text.c_str(), u"root"));
  seen = seen + walk(lumeno::XmlNode::parse(text.c_str(), nullptr, lumeno::XmlDeepElements::Drop));
  return 0;
}
