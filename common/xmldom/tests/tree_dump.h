// A compact, readable text form of a parsed tree for table tests:
//   element      name[attr=value,bare]{item,item}   ("?name" for a declaration,
//                                                     "#" for the unnamed top)
//   text         "text"
//   clear section  the open tag, the raw text and the close tag as written
// Attributes and braces are left out when there are none; the empty node is
// "EMPTY".  Items follow document order.
#pragma once

#include <string>

#include "xmldom/xml_node.h"

namespace lumeno::testing {

std::string dumpTree(const XmlNode& node);

// Parses UTF-8 text (converted to UTF-16) and dumps the result.
std::string parseAndDump(std::string_view text, const char16_t* rootTag = nullptr);
std::string parseAndDump(std::string_view text, const XmlParseOptions& options);

}  // namespace lumeno::testing
