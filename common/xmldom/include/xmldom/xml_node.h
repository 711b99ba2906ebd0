// The XML document model: a small, forgiving parser for UTF-16 text and the
// reference-counted node tree it builds.
//
// Every library that reads package documents, store replies or the update
// manifest carries its own copy of this model (a static library with hidden
// visibility), so no node ever crosses a library boundary.  The parser never
// fails loudly: unrecoverable input gives the empty node, and the tolerated
// faults (an element left open, no element at all) still give a tree.
//
// One tree is used by one thread at a time; reference counts are plain.
#pragma once

#include <atomic>
#include <cstdint>

namespace lumeno {

struct XmlNodeRecord;

// What an order entry (index * 4 + kind) refers to.  Attributes have no
// order entries, so kind 1 never occurs.
enum class XmlOrderKind : int32_t { Child = 0, Text = 2, ClearSection = 3 };

// A raw section kept as written: a CDATA section, a DOCTYPE declaration, a
// comment, or the content of an upper-case PRE element.  The tags point at
// constant texts and live forever.
struct XmlClearSectionView {
  const char16_t* text = nullptr;
  const char16_t* openTag = nullptr;
  const char16_t* closeTag = nullptr;
};

// One attribute; value is null for an attribute written without "=".
struct XmlAttributeView {
  const char16_t* name = nullptr;
  const char16_t* value = nullptr;
};

// What the parser does with elements nested deeper than 1000 levels.
enum class XmlDeepElements {
  Refuse,  // the whole document is malformed: the empty node
  Drop,    // they are left out with their content; the levels above stay
};

// How literally the parser takes text, and what it does with over-deep
// nesting.  The defaults suit replies and package documents, whose texts are
// values: trimmed, white-space-only texts dropped, every reference decoded
// and an unknown entity refused.  Book documents whose texts are content
// (every space counts, and "&" followed by anything but the five predefined
// entities is written as meant) keep text exactly instead.
struct XmlParseOptions {
  // Texts are stored untrimmed, and white-space-only texts are kept.
  bool keepWhitespace = false;
  // Only "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;" are decoded; any
  // other "&" (numeric references included) stays as written, never an error.
  bool predefinedEntitiesOnly = false;
  // What happens to elements nested deeper than 1000 levels.
  XmlDeepElements deep = XmlDeepElements::Refuse;
  // When set and it turns true, the parse ends as malformed input does: a
  // long document read on a worker is given up without waiting for its end.
  const std::atomic<bool>* stop = nullptr;
};

// A value handle of one element.  The handle with no record is the empty
// node: every lookup that finds nothing returns it, and every operation on
// it returns the empty node, null or 0.  Copies share the element; the last
// handle to a record frees it, and a handle to an inner element keeps that
// subtree alive (detached) after the rest of the tree is gone.  Every text
// returned is borrowed from the element and lives as long as it does.
class XmlNode {
 public:
  XmlNode() = default;
  XmlNode(const XmlNode& other);
  XmlNode& operator=(const XmlNode& other);
  ~XmlNode();

  // Parses a null-terminated UTF-16 text.  rootTag (may be null or empty)
  // names the element wanted: the document's single top element when it has
  // that name (ignoring case), else the top's first child of that name, else
  // the empty node.  Without rootTag the single top element, or the unnamed
  // top node when the document has more than one element or text beside it.
  // A null text, malformed input or (unless `deep` says to drop them)
  // nesting deeper than 1000 elements gives the empty node.
  static XmlNode parse(const char16_t* text, const char16_t* rootTag = nullptr,
                       XmlDeepElements deep = XmlDeepElements::Refuse);
  // The same with every choice of how literally to read (XmlParseOptions).
  static XmlNode parse(const char16_t* text, const char16_t* rootTag, const XmlParseOptions& options);

  bool isEmpty() const { return record_ == nullptr; }

  // The element's name as written ("dc:title"); null for the empty node and
  // for the unnamed top node of a document with several top-level items.
  const char16_t* name() const;
  bool isDeclaration() const;
  // The enclosing element; the empty node at the top or for a detached element.
  XmlNode parent() const;

  int32_t childCount() const;
  int32_t textCount() const;
  int32_t clearSectionCount() const;
  int32_t attributeCount() const;
  int32_t orderCount() const;

  // The child at index among all children; the empty node when out of range.
  XmlNode childAt(int32_t index) const;
  // The first child named `name` (ignoring case) at or after *position (from
  // 0 when position is null); on a match *position moves past it, on a miss
  // it is left alone.
  XmlNode findChild(const char16_t* name, int32_t* position = nullptr) const;
  // For n >= 0 the (n+1)-th child named `name` (ignoring case); for n < 0
  // the last one.
  XmlNode nthChild(const char16_t* name, int32_t n) const;
  // The number of children named `name` (ignoring case).
  int32_t countChildren(const char16_t* name) const;

  // The value of the first attribute named `name` (ignoring case); null when
  // there is none or it was written without a value.
  const char16_t* attribute(const char16_t* name) const;
  XmlAttributeView attributeAt(int32_t index) const;

  // The first text, entities decoded; null when there is none.
  const char16_t* text() const;
  const char16_t* textAt(int32_t index) const;
  XmlClearSectionView clearSectionAt(int32_t index) const;
  // Document order of children, texts and clear sections: index * 4 + kind;
  // -1 when out of range.
  int32_t orderEntry(int32_t index) const;

  // True when both handles refer to the same element (or both are empty).
  bool sameElement(const XmlNode& other) const { return record_ == other.record_; }

 private:
  explicit XmlNode(XmlNodeRecord* record);  // adopts one reference
  static XmlNode share(XmlNodeRecord* record);
  XmlNodeRecord* record_ = nullptr;
};

}  // namespace lumeno
