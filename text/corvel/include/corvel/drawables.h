// The two things an anonymous box can carry: a run of text as the line
// breaker cut it, or an image element with its resolved edges.  The layout
// makes them; page drawing and the object queries read them.
#pragma once

#include <cstdint>
#include <string>

namespace Qorin {

class CPellin;

// What both drawables begin with.  Not virtual: a run box holds its
// drawable in place, never through this base, and a table of pointers
// would grow every run of every line.
class IMarothObject {
 public:
  static constexpr int32_t kText = 1;
  static constexpr int32_t kImage = 2;

  explicit IMarothObject(int32_t kind) : kind(kind) {}
  IMarothObject(const IMarothObject&) = delete;
  IMarothObject& operator=(const IMarothObject&) = delete;
  int32_t getKind() const { return kind; }

  int32_t kind;
  int32_t spaceCount = 0;  // spaces after the leading ones, to spread justification; 0 for an image

 protected:
  ~IMarothObject() = default;
};

class CMarothText : public IMarothObject {
 public:
  // With `skipLeadingSpaces`, the spaces at the start are kept in the text
  // (they are objects) but not drawn.
  CMarothText(std::u16string text, bool skipLeadingSpaces);
  CMarothText(const CMarothText&) = delete;
  CMarothText& operator=(const CMarothText&) = delete;

  // Records the spaces at the end as not drawn; false when the text ends
  // with no space, or holds nothing but its leading spaces.
  bool trimTrailingSpaces();
  // The text without its leading and trailing spaces, or the whole text when
  // it is nothing but those; a soft hyphen the line ends at shows as "-".
  std::u16string visibleText() const;

  std::u16string text;
  int32_t leadingSpaces = 0;
  // Bit-fields: a book holds a run for every piece of every line, and one
  // more field would grow each run's allocation.
  int32_t trailingSpaces : 29 = 0;
  // The line breaks at the soft hyphen the text ends with.
  uint32_t hyphenated : 1 = false;
  // Text a ::before or ::after rule generated: drawn, but its box holds no
  // object (generated_content.h).
  uint32_t generated : 1 = false;
  // Text that takes no room and is not drawn (a font of no size, a first
  // line indented off the page); its objects still count.
  uint32_t hidden : 1 = false;
};

struct BoxStyle;

// The resolved margin, border and padding widths that boxes and images keep.
struct BoxEdgeWidths {
  // Copies the pixel widths a style has already resolved.
  void assignEdges(const BoxStyle& box);

  int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  int32_t borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;
  int32_t paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
};

class CMarothImage : public IMarothObject, public BoxEdgeWidths {
 public:
  explicit CMarothImage(const CPellin& element);
  CMarothImage(const CMarothImage&) = delete;
  CMarothImage& operator=(const CMarothImage&) = delete;

  const CPellin* element;
};

}  // namespace Qorin
