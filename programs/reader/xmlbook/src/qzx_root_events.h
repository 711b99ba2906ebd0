// The part of a document the book model reads: its book element, found as
// the model always named it (the first element that is no declaration,
// looking into the declarations that hold elements, as an XML declaration
// holds the rest of the document), and the elements and texts inside it.
// Loading checks and measures the document with it, and the walk that makes
// the objects reads the document through it again, so neither ever holds a
// tree of the document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xmlbook/qzx_book.h"
#include "xmldom/xml_events.h"

namespace Qorin {

class QzxRootEvents : public lumeno::XmlEventSink {
 public:
  // Reads `text` as a book document; false when it is not usable XML or
  // has no book element.
  bool Read(const std::u16string& text);

 protected:
  // An element inside the book element, or the book element itself at depth
  // 0, once its start tag has been read; the attributes may be taken.
  virtual void Started(std::u16string_view name, std::vector<lumeno::XmlAttribute>& attributes, int32_t depth) = 0;
  // A text or character-data section inside the book element.
  virtual void TextRead(std::u16string_view text) = 0;
  virtual void Ended(int32_t depth) = 0;

 private:
  enum class Search { Looking, Inside, Done, Failed };

  void elementStarted(std::u16string_view name, bool isDeclaration) final;
  void attributeRead(lumeno::XmlAttribute& attribute) final;
  void textRead(std::u16string_view text) final;
  void clearSectionRead(std::u16string_view text, const char16_t* openTag, const char16_t* closeTag) final;
  void elementEnded() final;
  // Tells of the element whose start tag was read last, with its attributes,
  // once something after its start tag is heard.
  void passOnStart();

  Search search_ = Search::Looking;
  int32_t depth_ = 0;        // of the element open last; 0 at the top of the document
  int32_t lookingIn_ = 0;    // the depth of the element the book element is looked for in
  bool holdsElement_ = true;  // whether that element has had a child element
  int32_t rootDepth_ = 0;
  bool starting_ = false;  // an element inside the book element awaits passOnStart
  std::u16string startName_;
  std::vector<lumeno::XmlAttribute> startAttributes_;
};

// False when `text` is not a usable book document.
bool MeasureQzxDocument(const std::u16string& text, QzxDocumentSize& size);

}  // namespace Qorin
