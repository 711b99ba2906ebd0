// The markup node tree: elements, text runs and end tags of one XHTML
// document, in document order in the document record's node list, linked
// into a parent/child tree.  The list owns the nodes; the links never own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvel/attribute_words.h"
#include "corvel/shared_text.h"
#include "corvel/style_record.h"
#include "platform/types.h"

namespace Qorin {

enum PellinKind : int32_t { kPellinElement = 0, kPellinText = 1, kPellinClose = 2 };

// A node's gapBefore.  A dropped line break is a word space, or where
// white-space keeps line feeds the start of a line; a dropped word space
// (after an element not shown, after an image beside text) is a word space
// whatever the white-space.
constexpr uint8_t kGapNone = 0, kGapLineBreak = 1, kGapWordSpace = 2;

class CPellin;

class IPellin {
 public:
  IPellin(PellinKind kind, SharedText name) : kind(kind), name(std::move(name)) {}
  virtual ~IPellin() = default;
  IPellin(const IPellin&) = delete;
  IPellin& operator=(const IPellin&) = delete;

  // Appends `child` as the last child of this node and makes this its parent.
  void appendChild(IPellin* child);

  int32_t kind;
  uint8_t empty = 0;
  // White space the counting dropped just before this text, inline element
  // or image (kGapNone, kGapLineBreak, kGapWordSpace): drawn, never an object.
  uint8_t gapBefore = 0;
  // Element: its tag name, lower case; text: the name of its element; end
  // tag: the end tag's name, trimmed and lower case.  A document has few
  // names and many nodes, so the parser hands each node the one text of its
  // name (CPellinParser::sharedName).
  SharedText name;
  CPellin* parent = nullptr;
  IPellin* nextSibling = nullptr;
  // Kept so a sibling selector reaches the node before in constant time.
  IPellin* previousSibling = nullptr;
  IPellin* firstChild = nullptr;
  IPellin* lastChild = nullptr;              // kept so appending is constant time
};

constexpr uint8_t kDirUnset = 0, kDirLtr = 1, kDirRtl = 2;

// How an SVG drawing's picture sits in a box of another shape (its
// preserveAspectRatio): stretched to the box, or whole and as large as fits,
// aligned on each axis at the start (0), the middle (1) or the end (2).
struct DrawingFit {
  bool drawing = false;  // the element is an svg drawing
  bool stretch = false;
  uint8_t alignX = 1, alignY = 1;
};
// The fit a preserveAspectRatio value asks for; "slice" is drawn as "meet",
// so the picture never leaves its box.
DrawingFit drawingFitOf(std::u16string_view preserveAspectRatio);

// What few elements of a book have: the attributes the engine reads but
// most elements never write, the attributes kept for selectors only, and
// what an image, a drawing or a style attribute adds.  Kept apart from the
// element and made when the first of them is set, so an element with none
// of them holds one pointer for them all.
struct RareElementFields {
  SharedText styleText, nameAttribute, src, rel, type, width, height, size, color, align;
  // The attributes kept as no text (epub:type, title, lang and xml:lang,
  // dir, hidden, xmlns:…), named as written in lower case with their
  // prefix, for the attribute selectors of style sheets.
  std::vector<std::pair<std::u16string, std::u16string>> otherAttributes;
  std::unique_ptr<StyleRecord> inlineStyle;  // declarations of a non-empty style attribute
  std::optional<SIZE> imageSize;             // only for an img whose size the host reported
  DrawingFit fit;                            // an svg drawing's: how its picture fits its box
};

class CPellin : public IPellin {
 public:
  explicit CPellin(SharedText name) : IPellin(kPellinElement, std::move(name)) {}

  // The element's rare fields, read without making them: an element that
  // has none reads them all empty.
  const RareElementFields& rare() const { return rare_ ? *rare_ : kNoRareFields; }
  // The rare fields to set one of, made on the first call.
  RareElementFields& rareToSet();

  uint8_t dir = 0;      // the dir attribute: kDirUnset, kDirLtr or kDirRtl
  bool hidden = false;  // the hidden attribute: not displayed unless a style says so
  // Set by each layout when the element floats but fills its block's width,
  // so its end tag ends a block, not a float.
  uint8_t floatLaidOutAsBlock = 0;
  // The number of open elements above this one, bounded by the parser's
  // nesting limit.
  int16_t depth = 0;
  // Its place among its parent's element children, from 0, and how many
  // element children it has: the selector memo tells by them how far a
  // parent's children were looked through.
  int32_t ordinal = 0;
  int32_t elementChildren = 0;

  // Computed style, shared with the document's elements of the same values
  // (shared_styles.h), so changed only through restyle.
  std::shared_ptr<StyleRecord> style;

  SharedText id, href;
  SharedText lang;  // xml:lang, else lang; empty when neither is given
  // The class attribute as written: in classNameCopy, or, for a long one,
  // in the document's text, so that an attribute of megabytes is not
  // copied out of it (setClassName, viewClassName).
  std::u16string_view className() const { return classes.attribute(); }
  SharedText classNameCopy;
  ClassTokens classes;  // of the class attribute, read when it is set

 private:
  static const RareElementFields kNoRareFields;
  std::unique_ptr<RareElementFields> rare_;
};

// Where a source line of a text kept by white-space (pre-wrap and the
// like) starts, and the columns of white space that indented it: drawn as
// room before the line, as the collapsed spaces count as no object.
struct KeptLineStart {
  int32_t offset;
  int32_t indent;
};

// A tab advances to the next stop, one every this many spaces, as
// white-space pre and the like draw it.
constexpr int32_t kTabColumns = 8;

// A run of white space that an element keeping its spaces (white-space pre,
// pre-wrap or break-spaces, outside `pre`) collapsed in its text: drawn as
// wide as it was written, each tab to the next stop, while the text keeps
// the objects of its collapsed form.  A `counted` run begins with the space
// of the text at `offset`, laid out that wide; the rest (white space read
// after a tag cut the text) is room before `offset` that holds no object.
struct KeptSpaces {
  // Spaces and tabs of one run kept as written: more would be wider than
  // any line, where the run stops anyway.
  static constexpr size_t kLongest = 1024;
  int32_t offset;
  bool counted;
  std::u16string run;
};

class CPellinChunk : public IPellin {
 public:
  CPellinChunk(SharedText name, std::u16string text)
      : IPellin(kPellinText, std::move(name)), text(std::move(text)) {}
  std::u16string text;
};

class CPellinClose : public IPellin {
 public:
  CPellinClose(SharedText name, const CPellin& element)
      : IPellin(kPellinClose, std::move(name)), element(&element) {
    refreshCodes();
  }
  // Copies the codes from the closed element's style again, after styles
  // were re-resolved (a style sheet linked late in the document).
  void refreshCodes();

  int32_t displayCode = 0;
  int32_t floatCode = 0;
  const CPellin* element;  // the element this end tag closed
};

inline CPellin* asElement(IPellin* node) {
  return node && node->kind == kPellinElement ? static_cast<CPellin*>(node) : nullptr;
}
inline const CPellin* asElement(const IPellin* node) {
  return node && node->kind == kPellinElement ? static_cast<const CPellin*>(node) : nullptr;
}

// Whether the element itself matches a selector's compound: its name
// equals the part's unless that is "*", its id equals the part's, each of
// the part's classes is one of the words of its class attribute (an empty
// name or id is not tested; comparisons are exact, case included) and
// every attribute test holds.  An attribute's
// prefix names its namespace through the xmlns declarations of the element
// and its ancestors.
bool matchesSelectorPart(const CPellin& element, const SelectorPart& part);
// The value of an attribute in no namespace (its name in lower case), kept
// as text in a member or among the others; none when the element has none
// (or, for one kept in a member, when its value is empty).
std::optional<std::u16string_view> attributeOf(const CPellin& element, std::u16string_view name);
// Whether every attribute test of the part holds for the element.
bool matchesAttributeTests(const CPellin& element, const SelectorPart& part);

void setImageSize(CPellin& element, int32_t width, int32_t height);
// The class attribute copied into the element, and its classes read.
void setClassName(CPellin& element, std::u16string value);
// The class attribute as a view into text that lasts as long as the
// element (the document's own text), and its classes read.
void viewClassName(CPellin& element, std::u16string_view value);

}  // namespace Qorin
