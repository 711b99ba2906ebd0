// Reading a document as the parser meets it, without a tree: the parser
// tells a sink of every element, text and raw section in document order.
// XmlNode::parse builds its tree from these same events, so a sink sees
// exactly the elements, texts and sections of that tree, nested alike.
// A book of millions of elements read this way never holds them all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xmldom/xml_node.h"

namespace lumeno {

struct XmlAttribute {
  std::u16string name;
  std::optional<std::u16string> value;  // none: written without "="
};

class XmlEventSink {
 public:
  virtual ~XmlEventSink() = default;
  // An element's start tag begins: its name has been read.
  virtual void elementStarted(std::u16string_view name, bool isDeclaration) = 0;
  // An attribute of the element started last, heard before anything inside
  // that element.  The sink may take it.
  virtual void attributeRead(XmlAttribute& attribute) = 0;
  // A text, decoded and (unless white space is kept) trimmed; never empty.
  // The view lives until the call returns.
  virtual void textRead(std::u16string_view text) = 0;
  // A raw section as written (XmlClearSectionView); never empty.
  virtual void clearSectionRead(std::u16string_view text, const char16_t* openTag, const char16_t* closeTag) = 0;
  // The element started last and not yet ended has ended.
  virtual void elementEnded() = 0;
};

// Reads a null-terminated UTF-16 text into `sink`.  False when the text is
// malformed (where XmlNode::parse gives the empty node); what the sink heard
// then is to be thrown away.  The top of the document is no element: the
// first event is its first element, text or section.
bool readXmlEvents(const char16_t* text, const XmlParseOptions& options, XmlEventSink& sink);

}  // namespace lumeno
