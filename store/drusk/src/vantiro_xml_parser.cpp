// Reading the store's catalogue replies.  Every row of the log-in, tab-list
// and product-list replies carries an error number; a row whose number is
// neither empty nor "0" refuses the whole reply, and rows appended before it
// stay.  Attribute and row names are matched without regard to case; the
// download reply's "download" child is matched exactly.  Every attribute is kept
// to the length of any text from the store (platform/text_cut.h).
#include <string>

#include "platform/text.h"
#include "platform/text_cut.h"
#include "site_behavior.h"
#include "xmldom/xml_node.h"

namespace lumeno::drusk {
namespace {

// The reply's container element; the empty node when the text does not
// parse or lacks it.  The document model forgives a reply cut short (an
// unterminated attribute value reads as a value), so a reply that does not
// end with a tag is refused here: every whole reply does.
XmlNode containerOf(std::u16string_view reply, const char16_t* name) {
  const std::u16string_view whole = trim(reply);
  if (whole.empty() || whole.back() != u'>') return XmlNode();
  const std::u16string text(whole);
  return XmlNode::parse(text.c_str(), name);
}

std::u16string_view attributeOf(const XmlNode& row, const char16_t* name) {
  const char16_t* value = row.attribute(name);
  return value ? leadingUnits(value, kLongestStoreText) : std::u16string_view();
}

}  // namespace

bool CVantiroUsedXmlParser::acceptErrorNumber(std::u16string_view errorNumber) {
  lastError_ = errorNumber;
  return errorNumber.empty() || errorNumber == u"0";
}

bool CVantiroUsedXmlParser::readLoginReply(std::u16string_view reply, std::u16string& memberParameter,
                                           bool& adult) {
  const XmlNode row = containerOf(reply, u"root").findChild(u"row");
  const std::u16string_view memberNumber = attributeOf(row, u"member_num");
  const std::u16string_view adultText = attributeOf(row, u"adult_yn");
  if (!acceptErrorNumber(attributeOf(row, u"error_num")) || memberNumber.empty()) return false;
  memberParameter = u"member_num=" + std::u16string(memberNumber);
  adult = equalsIgnoreCase(adultText, u"true");
  return true;
}

// Each "row" is found from where the previous one was, so a list of a
// hundred thousand rows is read in one pass.
bool CVantiroUsedXmlParser::walkRows(const XmlNode& container, const std::function<void(const XmlNode&)>& perRow) {
  int32_t position = 0;
  for (XmlNode row = container.findChild(u"row", &position); !row.isEmpty();
       row = container.findChild(u"row", &position)) {
    if (!acceptErrorNumber(attributeOf(row, u"error_num"))) return false;
    perRow(row);
  }
  return true;
}

bool CVantiroUsedXmlParser::readTabList(std::u16string_view reply, std::vector<CTabList>& tabs) {
  return walkRows(containerOf(reply, u"url"), [&](const XmlNode& row) {
    const std::u16string_view name = attributeOf(row, u"tab_name");
    const std::u16string_view listUrl = attributeOf(row, u"url");
    if (name.empty() || listUrl.empty()) return;
    CTabList tab;
    tab.name = trim(name);
    tab.listUrl = trim(listUrl);
    tab.downloadUrl = trim(attributeOf(row, u"download_url"));
    tabs.push_back(std::move(tab));
  });
}

bool CVantiroUsedXmlParser::readProductList(std::u16string_view reply, std::vector<CProduct>& products) {
  return walkRows(containerOf(reply, u"root"), [&](const XmlNode& row) {
    const ProductRow fields{attributeOf(row, u"book_num"), attributeOf(row, u"split_num"),
                            attributeOf(row, u"file_type"), attributeOf(row, u"serial_num"),
                            attributeOf(row, u"SerialCount"), attributeOf(row, u"title"),
                            attributeOf(row, u"subtitle"), attributeOf(row, u"name"),
                            attributeOf(row, u"author"), attributeOf(row, u"publisher"),
                            attributeOf(row, u"order_time")};
    if (fields.title.empty() || (fields.bookNum.empty() && fields.serialNum.empty())) return;
    products.push_back(CProduct::fromRow(fields));
  });
}

bool CVantiroUsedXmlParser::readDownloadReply(std::u16string_view reply, std::u16string& fileUrl) {
  const XmlNode container = containerOf(reply, u"lumeno");
  const int32_t children = container.childCount();
  fileUrl.clear();
  for (int32_t index = 0; index < children; ++index) {
    const XmlNode child = container.childAt(index);
    const char16_t* name = child.name();
    if (name && std::u16string_view(name) == u"download") fileUrl = attributeOf(child, u"url");
  }
  return !fileUrl.empty();
}

}  // namespace lumeno::drusk
