// The text of a package XML file (container, package or navigation
// document) as UTF-16, whatever byte encoding the book wrote it in, and the
// two ways the readers take texts out of its elements.
#pragma once

#include <cstdint>
#include <string>

#include "xmldom/xml_node.h"

namespace ilvane {

// Decodes size bytes at data; 0- and 1-byte files give empty or one-unit text.
std::u16string decodePackageXml(const uint8_t* data, uint32_t size);

// The attribute's value; empty text when it is absent or has no value.
std::u16string attributeText(const lumeno::XmlNode& element, const char16_t* name);

// The element's first text; empty text when it has none.
std::u16string firstText(const lumeno::XmlNode& element);

// `text` without white space at its ends and with every inner run of white
// space one space, as a title or an author is shown.
std::u16string collapsedWhiteSpace(std::u16string_view text);

}  // namespace ilvane
