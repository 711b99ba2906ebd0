// The book's styles: the default style from the reader's base font, the
// styles built from the style sheet's rules, the look-up of a "role", and
// the fonts a style makes.
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/text.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

using lumeno::equalsIgnoreCase;

namespace {

constexpr char16_t kDefaultStyleName[] = u"LumenoDefaultStyle";
constexpr std::u16string_view kDefaultFace = u"나눔명조";
// LOGFONTW has room for 32 units in its face name, so 31 leaves one for the closing zero. Style
// names are cut to the same length.
constexpr size_t kMaxNameLength = 31;
// Objects keep their style index in one byte.
constexpr size_t kMaxStyles = 256;
// Sizes from a style sheet are book content: bounded before any arithmetic.
constexpr int64_t kMaxPoints = 1000;
constexpr int32_t kMaxIndent = 10000;

// Clears the whole array before copying, so a shorter or cut name still ends in a zero and nothing
// of an earlier face remains.
void setFace(LOGFONTW& font, std::u16string_view face) {
  const size_t length = std::min(face.size(), kMaxNameLength);
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
  std::copy_n(face.begin(), length, font.lfFaceName);
}

// A point is 1/72 inch: 11 points at 96 dpi is 14.67, rounded to 15 pixels.
int32_t pointsToPixels(int64_t points, int32_t dpi) {
  return int32_t(std::lround(double(points) * dpi / 72.0));
}

// "RRGGBB" or "#RRGGBB"; anything else is black.
COLORREF parseColour(std::u16string_view value) {
  if (!value.empty() && value.front() == u'#') value.remove_prefix(1);
  // Units after the sixth digit are ignored. One bad digit among the six makes the whole colour
  // black.
  if (value.size() < 6) return 0;
  int digits[6];
  for (int i = 0; i < 6; ++i) {
    digits[i] = lumeno::hexDigitValue(value[size_t(i)]);
    if (digits[i] < 0) return 0;
  }
  // RGB puts red in the lowest byte, so "#FF8000" becomes 0x000080FF.
  return RGB(uint8_t(digits[0] * 16 + digits[1]), uint8_t(digits[2] * 16 + digits[3]),
             uint8_t(digits[4] * 16 + digits[5]));
}

}  // namespace

// Height and face come from `second` when it is given, while weight, italic, underline and
// strike-out still come from this style. That lets one style's emphasis be laid over another's
// typeface.
LOGFONTW QzxStyle::CreateFont(const QzxStyle* second) const {
  const QzxStyle& sizing = second ? *second : *this;
  LOGFONTW created;
  created.lfHeight = sizing.font.lfHeight;
  std::copy(std::begin(sizing.font.lfFaceName), std::end(sizing.font.lfFaceName), created.lfFaceName);
  created.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  created.lfItalic = uint8_t(italic);
  created.lfUnderline = uint8_t(underline);
  created.lfStrikeOut = uint8_t(strikeOut);
  created.lfCharSet = DEFAULT_CHARSET;
  return created;
}

// Only stores the font. Style 0 takes it up when SetDefaultStyle next runs, so set it before
// BuildStyles or call SetDefaultStyle afterwards.
bool QzxBook::SetDefaultFont(const LOGFONTW& font) {
  defaultFont = font;
  return true;
}

void QzxBook::SetDefaultStyle() {
  QzxStyle style;
  style.name = kDefaultStyleName;
  style.font = defaultFont;
  style.face = std::u16string(defaultFont.lfFaceName,
                              std::find(std::begin(defaultFont.lfFaceName), std::end(defaultFont.lfFaceName), u'\0'));
  style.height = uint8_t(defaultFont.lfHeight);
  style.italic = defaultFont.lfItalic ? 1 : 0;
  style.underline = defaultFont.lfUnderline ? 1 : 0;
  style.strikeOut = defaultFont.lfStrikeOut ? 1 : 0;
  // Style 0 is replaced in place, so the indices of the styles after it, which objects hold, stay
  // valid.
  if (styles.empty())
    styles.push_back(std::move(style));
  else
    styles[0] = std::move(style);
}

// The first match wins, whatever its case. A role without a style gets index 0, the default style.
int32_t QzxBook::StyleIndexOfRole(std::u16string_view role) const {
  for (size_t i = 0; i < styles.size(); ++i)
    if (equalsIgnoreCase(styles[i].name, role)) return int32_t(i);
  return 0;
}

bool QzxBook::BuildStyles(const QzxMeasureContext& context) {
  // Builds once: any style already present, even just the default one from SetDefaultStyle, makes
  // this return false and leave the sheet's rules unused.
  if (!styles.empty()) return false;
  const int32_t ruleCount = styleSheet.RuleCount();
  SetDefaultStyle();
  // For these two types, a file name beginning with "A" or "a" raises every sheet size below 10
  // points to 10.
  const bool minimumSize = (type == 4 || type == 6) && !fileName.empty() && (fileName[0] == u'A' || fileName[0] == u'a');
  const int32_t dpi = context.PixelsPerInchY();

  // Every rule's selector is read first: property look-ups move the cursor.
  std::vector<std::u16string> selectors;
  std::u16string selector = styleSheet.FirstSelector();
  // ruleCount may exceed the listed rules. The extra steps get empty selectors, which are skipped
  // like those of rules without a selector.
  for (int32_t rule = 0; rule < ruleCount; ++rule) {
    if (!selector.empty()) selectors.push_back(selector);
    // The 1 is the default style at index 0. Reading stops at 255 selectors, so the highest style
    // index is 255 and still fits the objects' byte.
    if (selectors.size() + 1 >= kMaxStyles) break;
    selector = styleSheet.NextSelector();
  }

  // A selector that occurs twice makes two styles with the properties of its first rule, and
  // StyleIndexOfRole finds the earlier one.
  for (const std::u16string& name : selectors) {
    const auto property = [&](std::u16string_view key) { return styleSheet.GetProperty(name, key); };
    QzxStyle style;
    style.name = name.substr(0, kMaxNameLength);

    const std::u16string size = property(u"font-size");
    // A rule without a font-size gets 11 points. Otherwise the last two units are dropped as the
    // unit, so "12pt" gives 12 and a lone "9" leaves nothing to parse and gives 0.
    int64_t points = 11;
    if (!size.empty())
      points = std::clamp<int64_t>(ParseSize(std::u16string_view(size).substr(0, size.size() >= 2 ? size.size() - 2 : 0)), 0, kMaxPoints);
    if (minimumSize && points < 10) points = 10;
    const int32_t height = pointsToPixels(points, dpi);

    style.bold = equalsIgnoreCase(property(u"font-weight"), u"bold") ? 1 : 0;
    style.italic = equalsIgnoreCase(property(u"font-style"), u"italic") ? 1 : 0;
    const std::u16string decoration = property(u"text-decoration");
    style.underline = equalsIgnoreCase(decoration, u"underline") ? 1 : 0;
    style.strikeOut = equalsIgnoreCase(decoration, u"line-through") ? 1 : 0;
    const std::u16string family = property(u"font-family");
    style.face = family.empty() ? std::u16string(kDefaultFace) : family;
    const std::u16string align = property(u"text-align");
    // 2 is centred, 3 is right-aligned, and 1 stands for everything else, including a missing
    // property.
    style.alignment = equalsIgnoreCase(align, u"center") ? 2 : equalsIgnoreCase(align, u"right") ? 3 : 1;
    const std::u16string indent = property(u"text-indent");
    // Only pixel indents are taken: "20px" gives 20, while "2em" leaves the style's initial
    // indent. Negative values are raised to 0.
    if (lumeno::endsWithIgnoreCase(indent, u"px"))
      style.indent = std::clamp(ParseSize(std::u16string_view(indent).substr(0, indent.size() - 2)), 0, kMaxIndent);
    style.color = parseColour(property(u"color"));

    style.font.lfHeight = height;
    style.height = uint8_t(height);
    setFace(style.font, style.face);
    // Must follow the flags, height and face set above: CreateFont reads them from this same style
    // and turns the flags into the font's weight, italic, underline and strike-out.
    style.font = style.CreateFont();
    styles.push_back(std::move(style));
  }
  return true;
}

}  // namespace Qorin
