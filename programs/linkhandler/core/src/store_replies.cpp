// The store replies of links: see store_replies.h.
#include "linkhandler/store_replies.h"

#include "xmldom/xml_node.h"

namespace lumeno {
namespace {

// Parses a reply as XML and copies single attributes out as text. A null attribute pointer becomes
// an empty string, because building a string from null is undefined.
std::u16string attributeText(const XmlNode& node, const char16_t* name) {
  const char16_t* value = node.attribute(name);
  return value ? std::u16string(value) : std::u16string();
}

}  // namespace

StoreItemRow readStoreItemReply(std::u16string_view reply) {
  // The parser takes a bare pointer, and a view need not end in a null character.
  const std::u16string text(reply);
  const XmlNode row = XmlNode::parse(text.c_str(), u"root").findChild(u"row");
  return StoreItemRow{attributeText(row, u"url"),       attributeText(row, u"book_num"),
                      attributeText(row, u"serial_num"), attributeText(row, u"split_num"),
                      attributeText(row, u"file_type"),  attributeText(row, u"preview_url")};
}

std::u16string readBookFileReply(std::u16string_view reply) {
  if (reply.size() <= 5 || !reply.starts_with(u"<?xml")) return {};
  const std::u16string text(reply);
  // The text is copied out before the temporary nodes go away.
  return attributeText(XmlNode::parse(text.c_str(), u"lumeno").findChild(u"download"), u"url");
}

}  // namespace lumeno
