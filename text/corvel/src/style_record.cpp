// Setting single properties on a style record, the keyword code tables, and
// the group merges and inherit resolutions the cascade is built from.
#include "corvel/style_record.h"

#include <unordered_map>

#include "platform/text.h"

namespace Qorin {
namespace {

using lumeno::equalsIgnoreCase;

// One row of a keyword table: a CSS word and the code a record stores for it. The names view
// string literals, so the tables own no memory and their views stay valid for the whole run.
struct Keyword {
  std::u16string_view name;
  int32_t code;
};

// The code of `value` in `table` (whole text, any case), or `otherwise`.
// Keywords are matched whole: "bold italic" is no weight, and a value the
// engine does not know never half-applies.
template <size_t N>
int32_t codeOf(const Keyword (&table)[N], std::u16string_view value, int32_t otherwise) {
  // The rows are tried in order and the first match wins. In kFloatCodes "RIGHT" gives 2, while
  // "right top" matches no row because the whole text is compared.
  for (const Keyword& keyword : table)
    if (equalsIgnoreCase(keyword.name, value)) return keyword.code;
  // The fallback decides what an unlisted word does. Callers pass 0 to reset the code, the current
  // code to leave it alone, or -1 where 0 already belongs to a real keyword.
  return otherwise;
}

// A display word without a row here, such as "flex", replaces the stored text but leaves the
// former code, because setDisplay goes through setKeyword.
constexpr Keyword kDisplayCodes[] = {{u"inline", 0},
                                     {u"block", 1},
                                     {u"list-item", 2},
                                     {u"inline-block", 3},
                                     {u"table", 4},
                                     {u"inline-table", 5},
                                     {u"table-row-group", 6},
                                     {u"table-header-group", 7},
                                     {u"table-footer-group", 8},
                                     {u"table-row", 9},
                                     {u"table-column-group", 10},
                                     {u"table-column", 11},
                                     {u"table-cell", 12},
                                     {u"table-caption", 13},
                                     {u"none", 14}};
// "none" needs no row: setFloat turns every unlisted word into 0.
constexpr Keyword kFloatCodes[] = {{u"left", 1}, {u"right", 2}};
// The numbers go on from the float codes, so a clear code never equals a float code; 0 again
// stands for a word that is not listed.
constexpr Keyword kClearCodes[] = {{u"left", 3}, {u"right", 4}, {u"both", 5}};
// "static" has no row and so gives 0, the same code as any other unlisted word.
constexpr Keyword kPositionCodes[] = {{u"relative", 1}, {u"absolute", 2}};
// Solid is 0 here, so a missing style cannot be 0 as well; borderStyleCode answers -1 for it.
constexpr Keyword kBorderStyleCodes[] = {{u"solid", 0},   {u"dashed", 1},  {u"dotted", 2}, {u"inset", 6},
                                         {u"double", 10}, {u"groove", 11}, {u"ridge", 12}, {u"outset", 13}};
// "start" and "end" keep codes of their own instead of becoming left or right, since the side they
// mean depends on the direction, which may be declared after the alignment.
constexpr Keyword kAlignCodes[] = {{u"left", 0},    {u"right", 1},           {u"center", 2},
                                   {u"justify", 8}, {u"start", kAlignStart}, {u"end", kAlignEnd}};
// The words shared with kAlignCodes must keep the same codes in both tables; only "auto" is added.
constexpr Keyword kAlignLastCodes[] = {
    {u"auto", kAlignLastAuto}, {u"left", 0},       {u"right", 1}, {u"center", 2}, {u"justify", 8},
    {u"start", kAlignStart},   {u"end", kAlignEnd}};
constexpr Keyword kDirectionCodes[] = {{u"ltr", 0}, {u"rtl", 1}};
constexpr Keyword kWordBreakCodes[] = {{u"normal", 0}, {u"keep-all", 1}, {u"break-all", 2}};
// "normal" and "none" give the default back, so an author can undo an
// inherited or default setting (links without underline, bold undone).
constexpr Keyword kTransformCodes[] = {{u"capitalize", 1}, {u"uppercase", 2},  {u"lowercase", 3},      {u"none", 0},
                                       {u"normal", 0},     {u"full-width", 4}, {u"-epub-fullwidth", 4}};
constexpr Keyword kWhiteSpaceCodes[] = {{u"normal", 0},   {u"pre", 1},      {u"nowrap", 2},
                                        {u"pre-wrap", 3}, {u"pre-line", 4}, {u"break-spaces", 5}};
// "bolder" is a fixed 700 and not a step up from the parent's weight. The numeric weights have no
// rows; setFontWeight works them out from the digits.
constexpr Keyword kWeightCodes[] = {{u"bold", 700}, {u"bolder", 700}, {u"normal", 400}, {u"none", 400}};
constexpr Keyword kItalicCodes[] = {{u"italic", 1}, {u"oblique", 2}, {u"normal", 0}, {u"none", 0}};
constexpr Keyword kVariantCodes[] = {{u"small-caps", 1}, {u"normal", 0}};
// The code holds a single line kind, so a value naming two of them, such as "underline overline",
// matches no row and leaves the code as it was.
constexpr Keyword kDecorationCodes[] = {
    {u"line-through", 1}, {u"underline", 2}, {u"overline", 3}, {u"none", 0}, {u"normal", 0}};
// Left and right share code 3, so only the stored text still tells the two sides apart. "auto" has
// no row and gives 0 through setPageBreak.
constexpr Keyword kPageBreakCodes[] = {{u"always", 1}, {u"avoid", 2}, {u"left", 3}, {u"right", 3}};
// Disc is 0 and is also what the list setters fall back to, so "none" needs the separate value -1.
// Some words are synonyms with one code, as "armenian" and "upper-armenian" both give 10, but
// "lower-latin" (8) and "lower-alpha" (12) do not share theirs.
constexpr Keyword kMarkerCodes[] = {
    {u"disc", 0},        {u"circle", 1},      {u"square", 2},       {u"decimal", 3},      {u"decimal-leading-zero", 4},
    {u"lower-roman", 5}, {u"upper-roman", 6}, {u"lower-greek", 7},  {u"lower-latin", 8},  {u"upper-latin", 9},
    {u"armenian", 10},   {u"georgian", 11},   {u"lower-alpha", 12}, {u"upper-alpha", 13}, {u"none", -1},
    {u"upper-armenian", 10}, {u"hiragana", 14}, {u"katakana", 15}, {u"hiragana-iroha", 16}, {u"katakana-iroha", 17},
    {u"cjk-ideographic", 18}, {u"cjk-decimal", 19}, {u"hangul", 20}, {u"hangul-consonant", 21}};

// The setters store "inherit" like any other text. It is recognised only later, when the
// resolveInherited functions replace it with the parent's value.
bool isInherit(std::u16string_view text) { return equalsIgnoreCase(text, u"inherit"); }

// Cuts a trailing "!important" off in any case, together with the blanks before it: "red
// !important" gives "red". The result is a view into the argument's letters, so it must not
// outlive them.
std::u16string_view withoutImportantMarker(std::u16string_view value) {
  static constexpr std::u16string_view kMarker = u"!important";
  std::u16string_view trimmed = lumeno::trim(value);
  // The length is checked first because the subtraction is unsigned: for a value shorter than the
  // marker's ten letters it would wrap round to a huge offset.
  if (trimmed.size() >= kMarker.size() && equalsIgnoreCase(trimmed.substr(trimmed.size() - kMarker.size()), kMarker))
    return lumeno::trim(trimmed.substr(0, trimmed.size() - kMarker.size()));
  // Without a marker the value goes back as it came, with its outer blanks still on.
  return value;
}

// setListType and setListStyle keep separate texts but write the same markerCode, so whichever
// runs last decides the marker. An unlisted word gives 0, a disc, and does not keep the former
// marker.
void setListType(ListStyle& list, const SharedText& value) {
  list.type = value;
  list.markerCode = codeOf(kMarkerCodes, value, 0);
}
void setListStyle(ListStyle& list, const SharedText& value) {
  list.listStyle = value;
  list.markerCode = codeOf(kMarkerCodes, value, 0);
}
// Takes the text and its code as two references so that before, after and inside can share one
// rule. An unlisted word resets the code to 0, so a later "auto" cancels an earlier "always".
void setPageBreak(SharedText& text, int32_t& code, const SharedText& value) {
  text = value;
  code = codeOf(kPageBreakCodes, value, 0);
}
// Stores the text; an unknown keyword keeps the code the record had.
// Sets `code` from a keyword of `table`; a value not in it leaves the code.
void setCode(int32_t& code, std::u16string_view value, const auto& table) { code = codeOf(table, value, code); }

// The text is replaced even when the code is not, so the two can disagree for a while: after
// "bold" and then "inherit" the weight text says "inherit" beside a code of 700, until
// resolveInheritedFont takes both from the parent.
void setKeyword(SharedText& text, int32_t& code, const SharedText& value, const auto& table) {
  text = value;
  code = codeOf(table, value, code);
}

// The values serve only as labels between propertyNames and the switch in applyProperty, so their
// order carries no meaning. A new property needs an entry here, a row in the map and a case in the
// switch.
enum class Property {
  Color,
  FontFamily,
  FontSize,
  LineHeight,
  FontWeight,
  FontStyle,
  FontVariant,
  TextDecoration,
  Font,
  TextAlign,
  TextAlignLast,
  Direction,
  LetterSpacing,
  WordSpacing,
  TextIndent,
  WordBreak,
  TextTransform,
  WhiteSpace,
  BackgroundColor,
  Background,
  BackgroundImage,
  BackgroundSize,
  BackgroundRepeat,
  // For names that are known but have no effect on the record; background-position and
  // background-attachment map to it.
  Ignored,
  Float,
  Clear,
  Display,
  Position,
  Overflow,
  Clip,
  ClipPath,
  Top,
  Left,
  Bottom,
  Right,
  Width,
  Height,
  MaxWidth,
  MaxHeight,
  MinWidth,
  MinHeight,
  MarginTop,
  MarginLeft,
  MarginBottom,
  MarginRight,
  Margin,
  BorderTopStyle,
  BorderLeftStyle,
  BorderBottomStyle,
  BorderRightStyle,
  BorderTopColor,
  BorderLeftColor,
  BorderBottomColor,
  BorderRightColor,
  BorderTopWidth,
  BorderLeftWidth,
  BorderBottomWidth,
  BorderRightWidth,
  BorderStyle,
  BorderColor,
  BorderWidth,
  BorderTop,
  BorderRight,
  BorderBottom,
  BorderLeft,
  Border,
  PaddingTop,
  PaddingBottom,
  PaddingLeft,
  PaddingRight,
  Padding,
  VerticalAlign,
  CounterReset,
  CounterIncrement,
  PageBreakBefore,
  PageBreakAfter,
  PageBreakInside,
  ListStyleType,
  ListStyle,
};

// The map is built on the first call and lives until the program ends, so the reference and
// iterators into it stay valid. Its keys are lower-case views of literals, and a lookup compares
// exactly, so callers must lower the name first.
const std::unordered_map<std::u16string_view, Property>& propertyNames() {
  static const std::unordered_map<std::u16string_view, Property> names = {
      {u"color", Property::Color},
      {u"font-family", Property::FontFamily},
      {u"font-size", Property::FontSize},
      {u"line-height", Property::LineHeight},
      {u"font-weight", Property::FontWeight},
      {u"font-style", Property::FontStyle},
      {u"font-variant", Property::FontVariant},
      {u"text-decoration", Property::TextDecoration},
      {u"font", Property::Font},
      {u"text-align", Property::TextAlign},
      {u"text-align-last", Property::TextAlignLast},
      {u"direction", Property::Direction},
      {u"letter-spacing", Property::LetterSpacing},
      {u"word-spacing", Property::WordSpacing},
      {u"text-indent", Property::TextIndent},
      {u"word-break", Property::WordBreak},
      {u"text-transform", Property::TextTransform},
      {u"white-space", Property::WhiteSpace},
      {u"background-color", Property::BackgroundColor},
      {u"background", Property::Background},
      {u"background-image", Property::BackgroundImage},
      {u"background-size", Property::BackgroundSize},
      {u"background-repeat", Property::BackgroundRepeat},
      {u"background-position", Property::Ignored},
      {u"background-attachment", Property::Ignored},
      {u"float", Property::Float},
      {u"clear", Property::Clear},
      {u"display", Property::Display},
      {u"position", Property::Position},
      {u"overflow", Property::Overflow},
      {u"clip", Property::Clip},
      {u"clip-path", Property::ClipPath},
      {u"top", Property::Top},
      {u"left", Property::Left},
      {u"bottom", Property::Bottom},
      {u"right", Property::Right},
      {u"width", Property::Width},
      {u"height", Property::Height},
      {u"max-width", Property::MaxWidth},
      {u"max-height", Property::MaxHeight},
      {u"min-width", Property::MinWidth},
      {u"min-height", Property::MinHeight},
      {u"margin-top", Property::MarginTop},
      {u"margin-left", Property::MarginLeft},
      {u"margin-bottom", Property::MarginBottom},
      {u"margin-right", Property::MarginRight},
      {u"margin", Property::Margin},
      {u"border-top-style", Property::BorderTopStyle},
      {u"border-left-style", Property::BorderLeftStyle},
      {u"border-bottom-style", Property::BorderBottomStyle},
      {u"border-right-style", Property::BorderRightStyle},
      {u"border-top-color", Property::BorderTopColor},
      {u"border-left-color", Property::BorderLeftColor},
      {u"border-bottom-color", Property::BorderBottomColor},
      {u"border-right-color", Property::BorderRightColor},
      {u"border-top-width", Property::BorderTopWidth},
      {u"border-left-width", Property::BorderLeftWidth},
      {u"border-bottom-width", Property::BorderBottomWidth},
      {u"border-right-width", Property::BorderRightWidth},
      {u"border-style", Property::BorderStyle},
      {u"border-color", Property::BorderColor},
      {u"border-width", Property::BorderWidth},
      {u"border-top", Property::BorderTop},
      {u"border-right", Property::BorderRight},
      {u"border-bottom", Property::BorderBottom},
      {u"border-left", Property::BorderLeft},
      {u"border", Property::Border},
      {u"padding-top", Property::PaddingTop},
      {u"padding-bottom", Property::PaddingBottom},
      {u"padding-left", Property::PaddingLeft},
      {u"padding-right", Property::PaddingRight},
      {u"padding", Property::Padding},
      {u"vertical-align", Property::VerticalAlign},
      {u"counter-reset", Property::CounterReset},
      {u"counter-increment", Property::CounterIncrement},
      {u"page-break-before", Property::PageBreakBefore},
      {u"page-break-after", Property::PageBreakAfter},
      {u"page-break-inside", Property::PageBreakInside},
      {u"list-style-type", Property::ListStyleType},
      {u"list-style", Property::ListStyle},
  };
  return names;
}

// Throughout the merges an empty text means that the property was not declared, so it must not
// wipe out what the target already holds.
void setIfNotEmpty(SharedText& target, const SharedText& source) {
  if (!source.empty()) target = source;
}

}  // namespace

// Solid has code 0, so -1 is the answer for a word that is no border style.
// applyBorderSideShorthand relies on it to tell a style token from a colour or a width.
int32_t borderStyleCode(std::u16string_view value) { return codeOf(kBorderStyleCodes, value, -1); }

// A colour's text is kept only beside the value read from it (a text that
// reads as no colour is not kept), so merges and inheritance take the two
// over together instead of reading the text again for every element a rule
// matches.
void setFontColor(FontStyle& font, const SharedText& value) {
  COLORREF color = parseCssColor(value);
  // Leaving before either member is written keeps the former text and value as a pair, so an
  // unreadable colour does not disturb an earlier good one.
  if (color == kNoColor) return;
  font.color = value;
  font.colorValue = color;
}
// Only the text is set; sizePx stays as it was, since a relative size cannot be turned into pixels
// without the parent's.
void setFontSize(FontStyle& font, const SharedText& value) { font.size = value; }
// Accepts exactly "100" to "900" in whole hundreds; "050", "450" and "1000" are refused. The
// length test comes first so that the letters can be read without running past the end.
bool isNumericWeight(std::u16string_view value) {
  return value.size() == 3 && value[0] >= u'1' && value[0] <= u'9' && value.substr(1) == u"00";
}
// A numeric weight is kept as it is written: the renderers draw 600 and
// more bold.
void setFontWeight(FontStyle& font, const SharedText& value) {
  // For digits setKeyword finds no row and leaves weightValue alone, so the number must be filled
  // in after it: "600" gives (6 - 0) * 100 = 600. A text like "550" is neither a keyword nor a
  // whole hundred, and the former weight stays.
  setKeyword(font.weight, font.weightValue, value, kWeightCodes);
  if (isNumericWeight(value)) font.weightValue = (value[0] - u'0') * 100;
}
void setFontStyle(FontStyle& font, const SharedText& value) {
  setKeyword(font.style, font.italicCode, value, kItalicCodes);
}
void setFontVariant(FontStyle& font, const SharedText& value) {
  setKeyword(font.variant, font.smallCapsCode, value, kVariantCodes);
}
void setTextDecoration(FontStyle& font, const SharedText& value) {
  setKeyword(font.decoration, font.decorationCode, value, kDecorationCodes);
}
void setDisplay(BoxStyle& box, const SharedText& value) {
  setKeyword(box.display, box.displayCode, value, kDisplayCodes);
}
// The direction keeps no text, only its code, so a word other than "ltr" or "rtl" leaves no trace
// at all.
void setDirection(TextStyle& text, std::u16string_view value) { setCode(text.directionCode, value, kDirectionCodes); }
// Unlike setKeyword, this overwrites the code even for an unlisted word: "none" after "solid"
// takes the style from 0 to -1.
void setBorderStyle(BoxStyle& box, BoxSide side, const SharedText& value) {
  box.border[side].styleText = value;
  box.border[side].style = borderStyleCode(value);
}
void setBorderColor(BoxStyle& box, BoxSide side, const SharedText& value) {
  // The same rule as for the font colour, for one side: the text and the value are written
  // together or not at all.
  COLORREF color = parseCssColor(value);
  if (color == kNoColor) return;
  box.border[side].colorText = value;
  box.border[side].color = color;
}
// Stores the text alone; the pixel width in border[side].width is not brought up to date here.
void setBorderWidth(BoxStyle& box, BoxSide side, const SharedText& value) { box.border[side].widthText = value; }
void setMargin(BoxStyle& box, BoxSide side, const SharedText& value) { box.margin[side] = value; }
void setPadding(BoxStyle& box, BoxSide side, const SharedText& value) { box.padding[side] = value; }
// applyBackgroundShorthand tries this with every token it does not skip, so a token that is no
// colour has to leave the background untouched.
void setBackgroundColor(BackgroundStyle& background, const SharedText& value) {
  COLORREF color = parseCssColor(value);
  if (color == kNoColor) return;
  background.colorText = value;
  background.color = color;
}

namespace {

// Falls back to 0 where setKeyword would keep the code, so "none" undoes a float set earlier on
// the same record.
void setFloat(BoxStyle& box, const SharedText& value) {
  box.floatText = value;
  box.floatCode = codeOf(kFloatCodes, value, 0);
}
// Works as setFloat does: "none" or an unlisted word puts clearCode back to 0.
void setClear(BoxStyle& box, const SharedText& value) {
  box.clear = value;
  box.clearCode = codeOf(kClearCodes, value, 0);
}
// Also resets on an unlisted word, so "static" after "absolute" takes positionCode from 2 back to
// 0.
void setPosition(BoxStyle& box, const SharedText& value) {
  box.position = value;
  box.positionCode = codeOf(kPositionCodes, value, 0);
}
void setOverflow(BoxStyle& box, const SharedText& value) {
  box.overflow = value;
  if (equalsIgnoreCase(value, u"hidden")) box.overflowHidden = 1;
}

}  // namespace

// Copies the style groups and the selector text but leaves the target's selector parts alone.
// SharedStyles treats a record with parts as a rule's own, so assigning a style to a record does
// not change which kind it is.
StyleRecord& StyleRecord::operator=(const StyleRecord& other) {
  if (this == &other) return *this;
  selectorText = other.selectorText;
  background = other.background;
  box = other.box;
  text = other.text;
  font = other.font;
  pageBreak = other.pageBreak;
  list = other.list;
  return *this;
}

// Applies one declaration to the record. Each call overwrites what earlier calls set for the same
// property, and "!important" is stripped without giving any priority here, so the order of the
// calls alone decides which declaration wins.
void StyleRecord::applyProperty(std::u16string_view name, std::u16string_view rawValue) {
  // CSS property names ignore case but the map's keys do not, so "Font-Size" has to become
  // "font-size" before the lookup.
  std::u16string lowered = lumeno::asciiLowered(name);
  auto found = propertyNames().find(lowered);
  // An unknown name returns before anything is written, so the record stays exactly as it was.
  if (found == propertyNames().end()) return;
  // This is only a view of the caller's letters. Storing it in a SharedText copies them into a
  // block of its own, so rawValue need not live longer than the call.
  std::u16string_view value = withoutImportantMarker(rawValue);
  // Simple properties store their text directly, keyword properties go through a setter that also
  // keeps the code, and shorthands split the value and call the same setters for each part.
  switch (found->second) {
    case Property::Color:
      setFontColor(font, value);
      // Borders default to the text colour; the engine settles that when
      // the colour is declared, so only a record with no border colour of
      // its own takes it.
      if (box.border[0].colorText.empty() && box.border[1].colorText.empty() && box.border[2].colorText.empty() &&
          box.border[3].colorText.empty())
        applyFourSideShorthand(box, FourSideProperty::BorderColor, value);
      break;
    case Property::FontFamily:
      font.family = value;
      break;
    case Property::FontSize:
      setFontSize(font, value);
      break;
    case Property::LineHeight:
      font.lineHeight = value;
      break;
    case Property::FontWeight:
      setFontWeight(font, value);
      break;
    case Property::FontStyle:
      setFontStyle(font, value);
      break;
    case Property::FontVariant:
      setFontVariant(font, value);
      break;
    case Property::TextDecoration:
      setTextDecoration(font, value);
      break;
    case Property::Font:
      applyFontShorthand(font, value);
      break;
    case Property::TextAlign:
      // An alignment that is not in the table changes textAlign but keeps the former alignCode.
      setKeyword(text.textAlign, text.alignCode, value, kAlignCodes);
      break;
    case Property::TextAlignLast:
      // No text is kept for this property. An unknown word leaves alignLastCode as it was, so a
      // record that never had a valid one still holds kNotSet and mergeTextStyle passes it over.
      setCode(text.alignLastCode, value, kAlignLastCodes);
      break;
    case Property::Direction:
      setDirection(text, value);
      break;
    case Property::LetterSpacing:
      text.letterSpacing = value;
      break;
    case Property::WordSpacing:
      text.wordSpacing = value;
      break;
    case Property::TextIndent:
      text.textIndent = value;
      break;
    case Property::WordBreak:
      setKeyword(text.wordBreak, text.wordBreakCode, value, kWordBreakCodes);
      break;
    case Property::TextTransform:
      setKeyword(text.textTransform, text.transformCode, value, kTransformCodes);
      break;
    case Property::WhiteSpace:
      setKeyword(text.whiteSpace, text.whiteSpaceCode, value, kWhiteSpaceCodes);
      break;
    case Property::BackgroundColor:
      setBackgroundColor(background, value);
      break;
    case Property::Background:
      // Only a colour is taken from the shorthand: "url(a.png) #eee" sets the colour to #eee and
      // leaves imageText as it was.
      applyBackgroundShorthand(background, value);
      break;
    case Property::BackgroundImage:
      // "none" empties the text, so it removes an image declared earlier on the same record. Both
      // branches build a string because the two sides of the conditional need a common type.
      background.imageText = equalsIgnoreCase(value, u"none") ? std::u16string() : std::u16string(value);
      break;
    case Property::BackgroundSize:
      background.sizeText = value;
      break;
    case Property::BackgroundRepeat:
      background.repeatText = value;
      break;
    case Property::Ignored:
      break;
    case Property::Float:
      setFloat(box, value);
      break;
    case Property::Clear:
      setClear(box, value);
      break;
    case Property::Display:
      setDisplay(box, value);
      break;
    case Property::Position:
      setPosition(box, value);
      break;
    case Property::Overflow:
      setOverflow(box, value);
      break;
    case Property::Clip:
      box.clip = value;
      break;
    case Property::ClipPath:
      box.clipPath = value;
      break;
    case Property::Top:
      box.top = value;
      break;
    case Property::Left:
      box.left = value;
      break;
    case Property::Bottom:
      box.bottom = value;
      break;
    case Property::Right:
      box.right = value;
      break;
    case Property::Width:
      box.width = value;
      break;
    case Property::Height:
      box.height = value;
      break;
    case Property::MaxWidth:
      box.maxWidth = value;
      break;
    case Property::MaxHeight:
      box.maxHeight = value;
      break;
    case Property::MinWidth:
      box.minWidth = value;
      break;
    case Property::MinHeight:
      box.minHeight = value;
      break;
    case Property::MarginTop:
      setMargin(box, kSideTop, value);
      break;
    case Property::MarginLeft:
      setMargin(box, kSideLeft, value);
      break;
    case Property::MarginBottom:
      setMargin(box, kSideBottom, value);
      break;
    case Property::MarginRight:
      setMargin(box, kSideRight, value);
      break;
    case Property::Margin:
      // One to four tokens fill all four sides in the order top, right, bottom, left, and missing
      // sides are copied from their opposite or from the top: "1px 2px 3px" gives the left side
      // 2px. A single-side margin declared later still replaces just its own side.
      applyFourSideShorthand(box, FourSideProperty::Margin, value);
      break;
    case Property::BorderTopStyle:
      setBorderStyle(box, kSideTop, value);
      break;
    case Property::BorderLeftStyle:
      setBorderStyle(box, kSideLeft, value);
      break;
    case Property::BorderBottomStyle:
      setBorderStyle(box, kSideBottom, value);
      break;
    case Property::BorderRightStyle:
      setBorderStyle(box, kSideRight, value);
      break;
    case Property::BorderTopColor:
      setBorderColor(box, kSideTop, value);
      break;
    case Property::BorderLeftColor:
      setBorderColor(box, kSideLeft, value);
      break;
    case Property::BorderBottomColor:
      setBorderColor(box, kSideBottom, value);
      break;
    case Property::BorderRightColor:
      setBorderColor(box, kSideRight, value);
      break;
    case Property::BorderTopWidth:
      setBorderWidth(box, kSideTop, value);
      break;
    case Property::BorderLeftWidth:
      setBorderWidth(box, kSideLeft, value);
      break;
    case Property::BorderBottomWidth:
      setBorderWidth(box, kSideBottom, value);
      break;
    case Property::BorderRightWidth:
      setBorderWidth(box, kSideRight, value);
      break;
    case Property::BorderStyle:
      applyFourSideShorthand(box, FourSideProperty::BorderStyle, value);
      break;
    case Property::BorderColor:
      applyFourSideShorthand(box, FourSideProperty::BorderColor, value);
      break;
    case Property::BorderWidth:
      applyFourSideShorthand(box, FourSideProperty::BorderWidth, value);
      break;
    case Property::BorderTop:
      // The tokens may come in any order, and a part that is not named keeps its earlier value.
      // Once a style is given, a width or colour that is still empty is filled in, so "solid"
      // alone on a fresh side also stores "3px" and "black".
      applyBorderSideShorthand(box, kSideTop, value);
      break;
    case Property::BorderRight:
      applyBorderSideShorthand(box, kSideRight, value);
      break;
    case Property::BorderBottom:
      applyBorderSideShorthand(box, kSideBottom, value);
      break;
    case Property::BorderLeft:
      applyBorderSideShorthand(box, kSideLeft, value);
      break;
    case Property::Border:
      applyBorderShorthand(box, value);
      break;
    case Property::PaddingTop:
      setPadding(box, kSideTop, value);
      break;
    case Property::PaddingBottom:
      setPadding(box, kSideBottom, value);
      break;
    case Property::PaddingLeft:
      setPadding(box, kSideLeft, value);
      break;
    case Property::PaddingRight:
      setPadding(box, kSideRight, value);
      break;
    case Property::Padding:
      applyFourSideShorthand(box, FourSideProperty::Padding, value);
      break;
    case Property::VerticalAlign:
      box.verticalAlign = value;
      break;
    case Property::CounterReset:
      box.counterReset = value;
      break;
    case Property::CounterIncrement:
      box.counterIncrement = value;
      break;
    case Property::PageBreakBefore:
      setPageBreak(pageBreak.before, pageBreak.beforeCode, value);
      break;
    case Property::PageBreakAfter:
      setPageBreak(pageBreak.after, pageBreak.afterCode, value);
      break;
    case Property::PageBreakInside:
      setPageBreak(pageBreak.inside, pageBreak.insideCode, value);
      break;
    case Property::ListStyleType:
      setListType(list, value);
      break;
    case Property::ListStyle:
      // The shorthand is matched as one whole keyword and not split into tokens: "square" gives 2,
      // but "square inside" gives 0.
      setListStyle(list, value);
      break;
  }
}

// A relative font size (em or %) is not taken over: it is relative to the
// element's own parent, and taking the parent's relative text as well would
// apply the factor twice.  The cascade copies an element's own size text
// separately.
void mergeFontStyle(FontStyle& target, const FontStyle& source) {
  // What the source declares replaces what the target has, so styles must be merged from the
  // weakest to the strongest. An "inherit" counts as declared and is carried over as text, to be
  // resolved later.
  setIfNotEmpty(target.family, source.family);
  // The source's value was read when its text was stored, so copying both spares another parse and
  // keeps them matched.
  if (!source.color.empty()) {
    target.color = source.color;
    target.colorValue = source.colorValue;
  }
  // The size is searched for the letters "em" anywhere, so "1.2em" and "2rem" both stay behind, as
  // does "120%"; "12px" and "medium" are taken over.
  if (!source.size.empty() && source.size.str().find(u"em") == std::u16string::npos &&
      source.size.str().find(u'%') == std::u16string::npos)
    target.size = source.size;
  setIfNotEmpty(target.lineHeight, source.lineHeight);
  // Merging through the setters works the code out again from the source's text. If that text is
  // no keyword, such as "inherit", the target keeps its own code and not the source's.
  if (!source.weight.empty()) setFontWeight(target, source.weight);
  if (!source.style.empty()) setFontStyle(target, source.style);
  if (!source.variant.empty()) setFontVariant(target, source.variant);
  if (!source.decoration.empty()) setTextDecoration(target, source.decoration);
}

void mergeTextStyle(TextStyle& target, const TextStyle& source) {
  // As in mergeFontStyle, a text the table does not list moves over while the target's own code
  // stays.
  if (!source.textAlign.empty()) setKeyword(target.textAlign, target.alignCode, source.textAlign, kAlignCodes);
  // The last-line alignment and the direction have no text whose emptiness could mark them as
  // undeclared, and 0 is a real code for both (left and ltr), so kNotSet does that job.
  if (source.alignLastCode != kNotSet) target.alignLastCode = source.alignLastCode;
  if (source.directionCode != kNotSet) target.directionCode = source.directionCode;
  setIfNotEmpty(target.letterSpacing, source.letterSpacing);
  setIfNotEmpty(target.wordSpacing, source.wordSpacing);
  setIfNotEmpty(target.textIndent, source.textIndent);
  if (!source.wordBreak.empty()) setKeyword(target.wordBreak, target.wordBreakCode, source.wordBreak, kWordBreakCodes);
  if (!source.textTransform.empty())
    setKeyword(target.textTransform, target.transformCode, source.textTransform, kTransformCodes);
  if (!source.whiteSpace.empty())
    setKeyword(target.whiteSpace, target.whiteSpaceCode, source.whiteSpace, kWhiteSpaceCodes);
}

namespace {

// Applies each box text of `source` that `take` accepts through its property rule.
template <typename Take>
void applyBoxTexts(BoxStyle& target, const BoxStyle& source, Take take, bool withLimits) {
  // `take` gets the target's text first and the source's second, and each test reads only the
  // member it decides on, so the order of the steps does not matter. mergeBoxStyle and
  // resolveInheritedBox share this walk and differ only in what they accept. Texts with a code go
  // through their setters so that the code follows the text.
  if (take(target.display, source.display)) setDisplay(target, source.display);
  if (take(target.floatText, source.floatText)) setFloat(target, source.floatText);
  if (take(target.clear, source.clear)) setClear(target, source.clear);
  if (take(target.position, source.position)) setPosition(target, source.position);
  // These texts have no keyword code and can be copied as they are. A new box text of this kind
  // has to be listed here, or neither merging nor inheritance will carry it.
  SharedText BoxStyle::*plain[] = {&BoxStyle::left,          &BoxStyle::top,   &BoxStyle::right,
                                   &BoxStyle::bottom,        &BoxStyle::width, &BoxStyle::height,
                                   &BoxStyle::verticalAlign, &BoxStyle::clip,  &BoxStyle::clipPath};
  for (auto member : plain)
    if (take(target.*member, source.*member)) target.*member = source.*member;
  for (SharedText BoxStyle::*member : {&BoxStyle::counterReset, &BoxStyle::counterIncrement})
    if (take(target.*member, source.*member)) target.*member = source.*member;
  // Merging passes true and inheritance false, so the minimum and maximum sizes move between rules
  // but are never taken from a parent.
  if (withLimits) {
    SharedText BoxStyle::*limits[] = {&BoxStyle::maxWidth, &BoxStyle::maxHeight, &BoxStyle::minWidth,
                                      &BoxStyle::minHeight};
    for (auto member : limits)
      if (take(target.*member, source.*member)) target.*member = source.*member;
  }
  // Goes through setOverflow and not a plain copy, so that "hidden" also sets the flag in the
  // target.
  if (take(target.overflow, source.overflow)) setOverflow(target, source.overflow);
  for (int s = 0; s < 4; ++s) {
    // Margins, paddings and borders are arrays indexed by side, while the setters take the enum,
    // so the index is converted once for the whole round.
    BoxSide side = BoxSide(s);
    if (take(target.margin[s], source.margin[s])) setMargin(target, side, source.margin[s]);
    if (take(target.padding[s], source.padding[s])) setPadding(target, side, source.padding[s]);
    const BorderSide& from = source.border[s];
    // The style code is worked out anew from the text, so a source style that is not in the table
    // gives the target -1 as well.
    if (take(target.border[s].styleText, from.styleText)) setBorderStyle(target, side, from.styleText);
    if (take(target.border[s].colorText, from.colorText)) {
      // The colour is copied together with the value already read from it; setBorderColor would
      // parse the same text again for every element.
      target.border[s].colorText = from.colorText;
      target.border[s].color = from.color;
    }
    if (take(target.border[s].widthText, from.widthText)) setBorderWidth(target, side, from.widthText);
  }
}

}  // namespace

// Takes every text the source declares, whatever the target holds, so the stronger style must be
// merged last. "inherit" is not empty and is taken too, for resolveInheritedBox to replace.
void mergeBoxStyle(BoxStyle& target, const BoxStyle& source) {
  applyBoxTexts(
      target, source, [](std::u16string_view, std::u16string_view from) { return !from.empty(); }, true);
}

void mergeBackgroundStyle(BackgroundStyle& target, const BackgroundStyle& source) {
  // The text and its value move as a pair, so the colour is not parsed again.
  if (!source.colorText.empty()) {
    target.colorText = source.colorText;
    target.color = source.color;
  }
  if (!source.imageText.empty()) target.imageText = source.imageText;
  if (!source.sizeText.empty()) target.sizeText = source.sizeText;
  if (!source.repeatText.empty()) target.repeatText = source.repeatText;
}

// Any declared text counts, even one without a code: merging "auto" over "always" takes the code
// from 1 to 0.
void mergePageBreakStyle(PageBreakStyle& target, const PageBreakStyle& source) {
  if (!source.before.empty()) setPageBreak(target.before, target.beforeCode, source.before);
  if (!source.after.empty()) setPageBreak(target.after, target.afterCode, source.after);
  if (!source.inside.empty()) setPageBreak(target.inside, target.insideCode, source.inside);
}

// The type first, then the whole list-style text, so the shorthand decides
// the marker when both are set (a shorthand with more than a type names no
// marker and gives a disc).
void mergeListStyle(ListStyle& target, const ListStyle& source) {
  if (!source.type.empty()) setListType(target, source.type);
  if (!source.listStyle.empty()) setListStyle(target, source.listStyle);
}

// The size and line height are resolved with the pixels, from the parent's.
void resolveInheritedFont(FontStyle& element, const FontStyle& parent) {
  // The parent must be resolved before its children; otherwise the text copied here could itself
  // be "inherit". A parent without a family empties the element's, which then counts as
  // undeclared.
  if (isInherit(element.family)) element.family = parent.family;
  // Text and value are copied directly instead of through setFontWeight. The parent's text may be
  // empty or not in the table, and the setter would then leave the element's old value in place of
  // the parent's.
  if (isInherit(element.weight)) {
    element.weight = parent.weight;
    element.weightValue = parent.weightValue;
  }
  if (isInherit(element.style)) {
    element.style = parent.style;
    element.italicCode = parent.italicCode;
  }
  if (isInherit(element.variant)) {
    element.variant = parent.variant;
    element.smallCapsCode = parent.smallCapsCode;
  }
}

// The four limits keep "inherit" as text (and so stay unresolved).
void resolveInheritedBox(BoxStyle& element, const BoxStyle& parent) {
  // Replaces only members that say "inherit", and only where the parent has a text to give; with
  // an empty parent text the word stays. The parent's text is taken as written: a width of "50%"
  // arrives as "50%", not as pixels. As with the font, the parent has to be resolved first.
  applyBoxTexts(
      element, parent,
      [](std::u16string_view mine, std::u16string_view from) { return isInherit(mine) && !from.empty(); }, false);
}

void resolveInheritedBackground(BackgroundStyle& element, const BackgroundStyle& parent) {
  // Only the colour is looked at; image, size and repeat texts are left as they are.
  if (isInherit(element.colorText) && !parent.colorText.empty()) setBackgroundColor(element, parent.colorText);
}

// "inherit" has no row in kPageBreakCodes, so its code was 0 until now. Taking the parent's text
// through setPageBreak sets the code too: a parent with "left" gives the element code 3. If the
// parent declares nothing, the word and the 0 both stay.
void resolveInheritedPageBreak(PageBreakStyle& element, const PageBreakStyle& parent) {
  if (isInherit(element.before) && !parent.before.empty())
    setPageBreak(element.before, element.beforeCode, parent.before);
  if (isInherit(element.after) && !parent.after.empty()) setPageBreak(element.after, element.afterCode, parent.after);
  if (isInherit(element.inside) && !parent.inside.empty())
    setPageBreak(element.inside, element.insideCode, parent.inside);
}

}  // namespace Qorin
