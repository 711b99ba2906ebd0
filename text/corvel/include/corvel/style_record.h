// The style record: the one style structure of the layout engine.  It is the
// declarations of a CSS rule, an entry of the default style sheet, the
// declarations of a style attribute and the computed style of an element.
// Declared values are kept as the text written, with a small code beside the
// keyword properties; the pixel fields are written by the layout only.
//
// What a record guarantees:
// - An empty text means "not set".  No merge lets an empty text replace a
//   set one, which is what makes the cascade's order work: the last
//   non-empty text to arrive wins, member by member.
// - Every text is stored through one setter per property (the `set…`
//   functions below), which also derives its code, so applying a
//   declaration, merging a group and inheriting all agree.  A keyword the
//   table does not know is still stored as text but keeps the code from
//   before (the engine goes on laying out with what it understood), unless
//   the table gives a code for "any other text" (float, clear, position,
//   page breaks, border styles, list markers).
// - A colour text is stored only together with its parsed value: a colour
//   text is empty or one `parseCssColor` accepts.
// - Lengths stay text until the layout turns them into pixels against the
//   right reference (the font size, the containing width, the page), so the
//   same computed style serves every page size and font; the pixel fields
//   are never copied by a merge, and read only after that element's sizes
//   were resolved for the current layout.
// - " !important" is dropped before a value is stored: the cascade gives it
//   no priority, and the marker must not turn a keyword into unknown text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corvel/css_color.h"
#include "corvel/shared_text.h"

namespace Qorin {

// Sides in the order the record keeps them.
enum BoxSide : int { kSideTop = 0, kSideLeft = 1, kSideBottom = 2, kSideRight = 3 };

// Pixel value the layout writes for "auto".
constexpr int32_t kAutoLength = 0x7FFFFFFF;

// An attribute selector of a compound: the attribute named `name` (lower
// case) in the namespace `namespaceUri` (empty: in none; any when
// `anyNamespace`), its value compared by `op` as CCssAttributeSelector's.
struct AttributeTest {
  int op = 0;
  bool anyNamespace = false;
  std::u16string namespaceUri;
  std::u16string name;
  std::u16string value;
};

// How a selector part is joined to the part before it: by a space, "+", "~"
// or ">".
enum class SelectorJoint : uint8_t { kDescendant, kAdjacentSibling, kLaterSibling, kChild };

struct SelectorPart {
  std::u16string tag;        // element name, "*", or empty
  std::u16string id;         // without "#"
  std::vector<std::u16string> classes;  // without "."; every one the compound names, once each
  std::vector<AttributeTest> attributes{};
  SelectorJoint joint = SelectorJoint::kDescendant;
};

struct BackgroundStyle {
  SharedText colorText;
  COLORREF color = kNoColor;
  // background-image, -size and -repeat as written ("none" is left empty).
  SharedText imageText;
  SharedText sizeText;
  SharedText repeatText;
  bool operator==(const BackgroundStyle&) const = default;
};

struct BorderSide {
  SharedText styleText;
  SharedText colorText;
  SharedText widthText;
  int32_t style = -1;  // none
  COLORREF color = 0;
  int32_t width = 0;
  bool operator==(const BorderSide&) const = default;
};

struct BoxStyle {
  SharedText display, floatText, clear, position;
  SharedText left, top, right, bottom;
  SharedText width, height, maxWidth, maxHeight, minWidth, minHeight;
  SharedText overflow;
  // clip and clip-path as written: what a box shows of itself.
  SharedText clip, clipPath;
  std::array<SharedText, 4> margin;      // by BoxSide
  std::array<BorderSide, 4> border;      // by BoxSide
  std::array<SharedText, 4> padding;
  SharedText verticalAlign;
  // counter-reset and counter-increment as written (not inherited).
  SharedText counterReset, counterIncrement;

  int32_t displayCode = 0;
  int32_t floatCode = 0;
  int32_t clearCode = 0;
  int32_t positionCode = 0;
  int32_t topPx = 0, leftPx = 0, bottomPx = 0, rightPx = 0;
  int32_t widthPx = 0, heightPx = 0, maxWidthPx = 0, maxHeightPx = 0, minWidthPx = 0, minHeightPx = 0;
  int32_t overflowHidden = 0;
  std::array<int32_t, 4> marginPx{};
  std::array<int32_t, 4> paddingPx{};
  bool operator==(const BoxStyle&) const = default;
};

// Alignment codes beyond the EpubTextAlign ones: "start" and "end" follow
// the direction, and text-align-last's "auto" takes the block's alignment.
constexpr int32_t kAlignStart = 16;
constexpr int32_t kAlignEnd = 17;
constexpr int32_t kAlignLastAuto = -1;
// Codes of properties kept without their text: not set by any rule yet.
constexpr int32_t kNotSet = -2;

struct TextStyle {
  SharedText textAlign, letterSpacing, wordSpacing, textIndent, wordBreak, textTransform, whiteSpace;
  int32_t alignCode = 0;
  int32_t alignLastCode = kNotSet;  // a kAlignLastCodes code
  int32_t directionCode = kNotSet;  // 0 ltr, 1 rtl
  bool rtl() const { return directionCode == 1; }
  int32_t letterSpacingPx = 0, wordSpacingPx = 0, textIndentPx = 0;
  int32_t wordBreakCode = 0, transformCode = 0, whiteSpaceCode = 0;
  bool operator==(const TextStyle&) const = default;
};

struct FontStyle {
  SharedText color, family, size, lineHeight, weight, style, decoration, variant;
  int32_t sizePx = 0, lineHeightPx = 0;
  COLORREF colorValue = 0;
  int32_t weightValue = 400;
  int32_t italicCode = 0;
  int32_t smallCapsCode = 0;  // 1: font-variant small-caps
  int32_t decorationCode = 0;
  // Resolved to no size (0 px, or relative to or inherited from such a
  // size): its text takes no room and is not drawn, though it still counts.
  bool hidesText = false;
  bool operator==(const FontStyle&) const = default;
};

struct PageBreakStyle {
  SharedText before, after, inside;
  int32_t beforeCode = 0, afterCode = 0, insideCode = 0;
  bool operator==(const PageBreakStyle&) const = default;
};

struct ListStyle {
  SharedText type, listStyle;
  int32_t markerCode = 0;  // disc
  bool operator==(const ListStyle&) const = default;
};

// Display codes the other parts of the engine test.
enum DisplayCode : int32_t {
  kDisplayInline = 0,
  kDisplayBlock = 1,
  kDisplayListItem = 2,
  kDisplayInlineBlock = 3,
  kDisplayTable = 4,
  kDisplayRowGroup = 6,
  kDisplayFooterGroup = 8,
  kDisplayTableRow = 9,
  kDisplayTableCell = 12,
  kDisplayNone = 14,
};
enum FloatCode : int32_t { kFloatNone = 0, kFloatLeft = 1, kFloatRight = 2 };
enum WordBreakCode : int32_t { kWordBreakNormal = 0, kWordBreakKeepAll = 1, kWordBreakBreakAll = 2 };
enum WhiteSpaceCode : int32_t {
  kWhiteSpaceNormal = 0,
  kWhiteSpacePre = 1,
  kWhiteSpaceNowrap = 2,
  kWhiteSpacePreWrap = 3,
  kWhiteSpacePreLine = 4,
  kWhiteSpaceBreakSpaces = 5,
};
// Whether a white-space code starts a new line at each line feed.
inline bool keepsLineFeeds(int32_t whiteSpaceCode) {
  return whiteSpaceCode == kWhiteSpacePre || whiteSpaceCode == kWhiteSpacePreWrap ||
         whiteSpaceCode == kWhiteSpacePreLine || whiteSpaceCode == kWhiteSpaceBreakSpaces;
}
// Whether a white-space code draws runs of spaces and tabs as written.
inline bool keepsSpaces(int32_t whiteSpaceCode) {
  return whiteSpaceCode == kWhiteSpacePre || whiteSpaceCode == kWhiteSpacePreWrap ||
         whiteSpaceCode == kWhiteSpaceBreakSpaces;
}

class StyleRecord {
 public:
  StyleRecord() = default;
  explicit StyleRecord(std::u16string selectorText) : selectorText(std::move(selectorText)) {}
  StyleRecord(const StyleRecord&) = default;
  StyleRecord(StyleRecord&&) noexcept = default;
  // Copies every member except the selector parts, which keep their content:
  // the parts are a rule's identity, and element records that are assigned
  // a default-sheet entry never carry any.
  StyleRecord& operator=(const StyleRecord& other);

  // Sets one declaration.  `name` is a CSS property name (any case); `value`
  // the value text of the CSS parser, whose " !important" marker is dropped
  // first: the cascade gives it no priority and it must not spoil keywords.
  void applyProperty(std::u16string_view name, std::u16string_view value);

  // Rules only: the selector's compounds run together (a rule with the
  // same text in one store is merged into the first), and one part per
  // compound for the ancestor tests of descendant selectors.
  SharedText selectorText;
  std::vector<SelectorPart> parts;
  BackgroundStyle background;
  BoxStyle box;
  TextStyle text;
  FontStyle font;
  PageBreakStyle pageBreak;
  ListStyle list;
};

// The single-property rules, group by group; the merges, the shorthands and
// applyProperty all store values through these.
void setFontColor(FontStyle& font, const SharedText& value);
void setFontSize(FontStyle& font, const SharedText& value);
void setFontWeight(FontStyle& font, const SharedText& value);
// True for the numbers CSS writes a weight with: 100, 200, ... 900.
bool isNumericWeight(std::u16string_view value);
void setFontStyle(FontStyle& font, const SharedText& value);
void setFontVariant(FontStyle& font, const SharedText& value);
void setTextDecoration(FontStyle& font, const SharedText& value);
void setDisplay(BoxStyle& box, const SharedText& value);
void setDirection(TextStyle& text, std::u16string_view value);
void setBorderStyle(BoxStyle& box, BoxSide side, const SharedText& value);
void setBorderColor(BoxStyle& box, BoxSide side, const SharedText& value);
void setBorderWidth(BoxStyle& box, BoxSide side, const SharedText& value);
void setMargin(BoxStyle& box, BoxSide side, const SharedText& value);
void setPadding(BoxStyle& box, BoxSide side, const SharedText& value);
void setBackgroundColor(BackgroundStyle& background, const SharedText& value);
int32_t borderStyleCode(std::u16string_view value);

void mergeFontStyle(FontStyle& target, const FontStyle& source);
void mergeTextStyle(TextStyle& target, const TextStyle& source);
void mergeBoxStyle(BoxStyle& target, const BoxStyle& source);
void mergeBackgroundStyle(BackgroundStyle& target, const BackgroundStyle& source);
void mergePageBreakStyle(PageBreakStyle& target, const PageBreakStyle& source);
void mergeListStyle(ListStyle& target, const ListStyle& source);

// "inherit" in an element's family, weight, style or variant takes the
// parent's; for the root, `parent` is a fresh record.
void resolveInheritedFont(FontStyle& element, const FontStyle& parent);
void resolveInheritedBox(BoxStyle& element, const BoxStyle& parent);
void resolveInheritedBackground(BackgroundStyle& element, const BackgroundStyle& parent);
void resolveInheritedPageBreak(PageBreakStyle& element, const PageBreakStyle& parent);

// The shorthand properties; each takes the whole value text.
enum class FourSideProperty { Margin, Padding, BorderWidth, BorderStyle, BorderColor };
void applyFourSideShorthand(BoxStyle& box, FourSideProperty property, std::u16string_view value);
void applyBorderSideShorthand(BoxStyle& box, BoxSide side, std::u16string_view value);
void applyBorderShorthand(BoxStyle& box, std::u16string_view value);
void applyBackgroundShorthand(BackgroundStyle& background, std::u16string_view value);
void applyFontShorthand(FontStyle& font, std::u16string_view value);

}  // namespace Qorin
