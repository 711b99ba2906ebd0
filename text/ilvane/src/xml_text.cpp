// The package XML files are decoded by the shared text-encoding service,
// the same way the layout engine decodes a chapter.
#include "xml_text.h"

#include "encoding/hangul_encoding.h"
#include "platform/text.h"

namespace ilvane {

std::u16string decodePackageXml(const uint8_t* data, uint32_t size) {
  if (!data) return std::u16string();
  return Qorin::decodeToUtf16(data, size, Qorin::TextKind::Xhtml).text;
}

std::u16string attributeText(const lumeno::XmlNode& element, const char16_t* name) {
  const char16_t* value = element.attribute(name);
  return value ? value : u"";
}

std::u16string firstText(const lumeno::XmlNode& element) {
  const char16_t* text = element.text();
  return text ? text : u"";
}

std::u16string collapsedWhiteSpace(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  bool space = false;
  for (char16_t c : lumeno::trim(text)) {
    if (lumeno::isAsciiSpace(c)) {
      space = true;
      continue;
    }
    if (space) result += u' ';
    space = false;
    result += c;
  }
  return result;
}

}  // namespace ilvane
