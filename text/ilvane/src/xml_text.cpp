// Decoding the package's XML files: a byte-order mark decides first
// (UTF-16 in either order, UTF-8); without one a Korean encoding named in
// the XML declaration, or bytes that are not UTF-8, mean CP949 (the code
// page Korean books were written in); anything else is UTF-8.
#include "xml_text.h"

#include <algorithm>
#include <string_view>

#include "platform/text.h"

namespace ilvane {
namespace {

bool declaresKoreanCodePage(std::string_view bytes) {
  std::string head = lumeno::asciiLowered(bytes.substr(0, std::min<size_t>(bytes.size(), 200)));
  size_t declarationEnd = head.find("?>");
  if (head.rfind("<?xml", 0) != 0 || declarationEnd == std::string::npos) return false;
  std::string_view declaration = std::string_view(head).substr(0, declarationEnd);
  for (std::string_view name : {"euc-kr", "ks_c_5601", "cp949", "windows-949", "uhc"}) {
    if (declaration.find(name) != std::string_view::npos) return true;
  }
  return false;
}

bool isUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    unsigned char lead = bytes[i];
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::u16string utf16Units(std::string_view bytes, bool bigEndian) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    auto first = static_cast<unsigned char>(bytes[2 * i]), second = static_cast<unsigned char>(bytes[2 * i + 1]);
    text[i] = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
  }
  return text;
}

}  // namespace

std::u16string decodePackageXml(const uint8_t* data, uint32_t size) {
  std::string_view bytes = data ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
  if (bytes.starts_with("\xFF\xFE")) return utf16Units(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return utf16Units(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) return lumeno::utf8ToUtf16(bytes.substr(3));
  if (declaresKoreanCodePage(bytes) || !isUtf8(bytes)) return lumeno::cp949ToUtf16(bytes);
  return lumeno::utf8ToUtf16(bytes);
}

std::u16string attributeText(const lumeno::XmlNode& element, const char16_t* name) {
  const char16_t* value = element.attribute(name);
  return value ? value : u"";
}

std::u16string firstText(const lumeno::XmlNode& element) {
  const char16_t* text = element.text();
  return text ? text : u"";
}

}  // namespace ilvane
