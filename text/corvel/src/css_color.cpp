// Colour values: CSS colour texts to COLORREF.  The keyword map is the 147
// extended colour keywords of CSS Colour Level 3, built once on first use
// (a function-local static, so two threads can parse colours safely).
#include "corvel/css_color.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/text.h"

namespace Qorin {
namespace {

// Turns one CSS colour text into a COLORREF by trying the keyword map first, then the hex forms,
// then rgb(). The keyword table is the only source of names: it fills a lookup map on first use,
// and both the parser and the count of names read that map. The numeric forms are cut into three
// pieces that go through one shared number reader, which never fails but yields 0 for a piece with
// no leading digits. Only a text that fits none of the forms gives kNoColor.
struct NamedColor {
  // Lower case, because the lookup compares it exactly with a lowered input.
  const char16_t* name;
  COLORREF value;
};
// A new keyword needs only a row here. Spellings that share a colour, such as aqua and cyan or
// gray and grey, have a row each, since the lookup knows no aliases.
constexpr NamedColor kNamedColors[] = {
    {u"aliceblue", RGB(240, 248, 255)},
    {u"antiquewhite", RGB(250, 235, 215)},
    {u"aqua", RGB(0, 255, 255)},
    {u"aquamarine", RGB(127, 255, 212)},
    {u"azure", RGB(240, 255, 255)},
    {u"beige", RGB(245, 245, 220)},
    {u"bisque", RGB(255, 228, 196)},
    {u"black", RGB(0, 0, 0)},
    {u"blanchedalmond", RGB(255, 235, 205)},
    {u"blue", RGB(0, 0, 255)},
    {u"blueviolet", RGB(138, 43, 226)},
    {u"brown", RGB(165, 42, 42)},
    {u"burlywood", RGB(222, 184, 135)},
    {u"cadetblue", RGB(95, 158, 160)},
    {u"chartreuse", RGB(127, 255, 0)},
    {u"chocolate", RGB(210, 105, 30)},
    {u"coral", RGB(255, 127, 80)},
    {u"cornflowerblue", RGB(100, 149, 237)},
    {u"cornsilk", RGB(255, 248, 220)},
    {u"crimson", RGB(220, 20, 60)},
    {u"cyan", RGB(0, 255, 255)},
    {u"darkblue", RGB(0, 0, 139)},
    {u"darkcyan", RGB(0, 139, 139)},
    {u"darkgoldenrod", RGB(184, 134, 11)},
    {u"darkgray", RGB(169, 169, 169)},
    {u"darkgreen", RGB(0, 100, 0)},
    {u"darkgrey", RGB(169, 169, 169)},
    {u"darkkhaki", RGB(189, 183, 107)},
    {u"darkmagenta", RGB(139, 0, 139)},
    {u"darkolivegreen", RGB(85, 107, 47)},
    {u"darkorange", RGB(255, 140, 0)},
    {u"darkorchid", RGB(153, 50, 204)},
    {u"darkred", RGB(139, 0, 0)},
    {u"darksalmon", RGB(233, 150, 122)},
    {u"darkseagreen", RGB(143, 188, 143)},
    {u"darkslateblue", RGB(72, 61, 139)},
    {u"darkslategray", RGB(47, 79, 79)},
    {u"darkslategrey", RGB(47, 79, 79)},
    {u"darkturquoise", RGB(0, 206, 209)},
    {u"darkviolet", RGB(148, 0, 211)},
    {u"deeppink", RGB(255, 20, 147)},
    {u"deepskyblue", RGB(0, 191, 255)},
    {u"dimgray", RGB(105, 105, 105)},
    {u"dimgrey", RGB(105, 105, 105)},
    {u"dodgerblue", RGB(30, 144, 255)},
    {u"firebrick", RGB(178, 34, 34)},
    {u"floralwhite", RGB(255, 250, 240)},
    {u"forestgreen", RGB(34, 139, 34)},
    {u"fuchsia", RGB(255, 0, 255)},
    {u"gainsboro", RGB(220, 220, 220)},
    {u"ghostwhite", RGB(248, 248, 255)},
    {u"gold", RGB(255, 215, 0)},
    {u"goldenrod", RGB(218, 165, 32)},
    {u"gray", RGB(128, 128, 128)},
    {u"grey", RGB(128, 128, 128)},
    {u"green", RGB(0, 128, 0)},
    {u"greenyellow", RGB(173, 255, 47)},
    {u"honeydew", RGB(240, 255, 240)},
    {u"hotpink", RGB(255, 105, 180)},
    {u"indianred", RGB(205, 92, 92)},
    {u"indigo", RGB(75, 0, 130)},
    {u"ivory", RGB(255, 255, 240)},
    {u"khaki", RGB(240, 230, 140)},
    {u"lavender", RGB(230, 230, 250)},
    {u"lavenderblush", RGB(255, 240, 245)},
    {u"lawngreen", RGB(124, 252, 0)},
    {u"lemonchiffon", RGB(255, 250, 205)},
    {u"lightblue", RGB(173, 216, 230)},
    {u"lightcoral", RGB(240, 128, 128)},
    {u"lightcyan", RGB(224, 255, 255)},
    {u"lightgoldenrodyellow", RGB(250, 250, 210)},
    {u"lightgray", RGB(211, 211, 211)},
    {u"lightgreen", RGB(144, 238, 144)},
    {u"lightgrey", RGB(211, 211, 211)},
    {u"lightpink", RGB(255, 182, 193)},
    {u"lightsalmon", RGB(255, 160, 122)},
    {u"lightseagreen", RGB(32, 178, 170)},
    {u"lightskyblue", RGB(135, 206, 250)},
    {u"lightslategray", RGB(119, 136, 153)},
    {u"lightslategrey", RGB(119, 136, 153)},
    {u"lightsteelblue", RGB(176, 196, 222)},
    {u"lightyellow", RGB(255, 255, 224)},
    {u"lime", RGB(0, 255, 0)},
    {u"limegreen", RGB(50, 205, 50)},
    {u"linen", RGB(250, 240, 230)},
    {u"magenta", RGB(255, 0, 255)},
    {u"maroon", RGB(128, 0, 0)},
    {u"mediumaquamarine", RGB(102, 205, 170)},
    {u"mediumblue", RGB(0, 0, 205)},
    {u"mediumorchid", RGB(186, 85, 211)},
    {u"mediumpurple", RGB(147, 112, 219)},
    {u"mediumseagreen", RGB(60, 179, 113)},
    {u"mediumslateblue", RGB(123, 104, 238)},
    {u"mediumspringgreen", RGB(0, 250, 154)},
    {u"mediumturquoise", RGB(72, 209, 204)},
    {u"mediumvioletred", RGB(199, 21, 133)},
    {u"midnightblue", RGB(25, 25, 112)},
    {u"mintcream", RGB(245, 255, 250)},
    {u"mistyrose", RGB(255, 228, 225)},
    {u"moccasin", RGB(255, 228, 181)},
    {u"navajowhite", RGB(255, 222, 173)},
    {u"navy", RGB(0, 0, 128)},
    {u"oldlace", RGB(253, 245, 230)},
    {u"olive", RGB(128, 128, 0)},
    {u"olivedrab", RGB(107, 142, 35)},
    {u"orange", RGB(255, 165, 0)},
    {u"orangered", RGB(255, 69, 0)},
    {u"orchid", RGB(218, 112, 214)},
    {u"palegoldenrod", RGB(238, 232, 170)},
    {u"palegreen", RGB(152, 251, 152)},
    {u"paleturquoise", RGB(175, 238, 238)},
    {u"palevioletred", RGB(219, 112, 147)},
    {u"papayawhip", RGB(255, 239, 213)},
    {u"peachpuff", RGB(255, 218, 185)},
    {u"peru", RGB(205, 133, 63)},
    {u"pink", RGB(255, 192, 203)},
    {u"plum", RGB(221, 160, 221)},
    {u"powderblue", RGB(176, 224, 230)},
    {u"purple", RGB(128, 0, 128)},
    {u"red", RGB(255, 0, 0)},
    {u"rosybrown", RGB(188, 143, 143)},
    {u"royalblue", RGB(65, 105, 225)},
    {u"saddlebrown", RGB(139, 69, 19)},
    {u"salmon", RGB(250, 128, 114)},
    {u"sandybrown", RGB(244, 164, 96)},
    {u"seagreen", RGB(46, 139, 87)},
    {u"seashell", RGB(255, 245, 238)},
    {u"sienna", RGB(160, 82, 45)},
    {u"silver", RGB(192, 192, 192)},
    {u"skyblue", RGB(135, 206, 235)},
    {u"slateblue", RGB(106, 90, 205)},
    {u"slategray", RGB(112, 128, 144)},
    {u"slategrey", RGB(112, 128, 144)},
    {u"snow", RGB(255, 250, 250)},
    {u"springgreen", RGB(0, 255, 127)},
    {u"steelblue", RGB(70, 130, 180)},
    {u"tan", RGB(210, 180, 140)},
    {u"teal", RGB(0, 128, 128)},
    {u"thistle", RGB(216, 191, 216)},
    {u"tomato", RGB(255, 99, 71)},
    {u"turquoise", RGB(64, 224, 208)},
    {u"violet", RGB(238, 130, 238)},
    {u"wheat", RGB(245, 222, 179)},
    {u"white", RGB(255, 255, 255)},
    {u"whitesmoke", RGB(245, 245, 245)},
    {u"yellow", RGB(255, 255, 0)},
    {u"yellowgreen", RGB(154, 205, 50)},
};

const std::unordered_map<std::u16string_view, COLORREF>& namedColors() {
  // The keys are views, not copies. They stay valid because they point at the string literals of
  // the table, which live as long as the program; a key made from a temporary string would dangle.
  static const std::unordered_map<std::u16string_view, COLORREF> map = [] {
    std::unordered_map<std::u16string_view, COLORREF> colors;
    // emplace keeps the first entry of a name, so a repeated row would be ignored rather than
    // override the earlier one.
    for (const NamedColor& color : kNamedColors) colors.emplace(color.name, color.value);
    return colors;
  }();
  return map;
}

// Reads a piece as a C library integer conversion does: blanks, a sign,
// then digits as far as they go.  The result wraps modulo 2^32.
uint32_t readNumber(std::u16string_view piece, int base) {
  size_t i = 0;
  while (i < piece.size() && lumeno::isAsciiSpace(piece[i])) ++i;
  bool negative = false;
  // At most one sign is consumed, a plus as well as a minus; a second one ends the number before
  // it starts, so "--5" reads as 0.
  if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) negative = piece[i++] == u'-';
  uint32_t value = 0;
  for (; i < piece.size(); ++i) {
    char16_t c = piece[i];
    // Only lower-case hex letters count, so the caller must lower the text first. In base 10 a
    // letter gives -1 and ends the number.
    int digit = (c >= u'0' && c <= u'9') ? c - u'0' : (base == 16 && c >= u'a' && c <= u'f') ? c - u'a' + 10 : -1;
    if (digit < 0) break;
    // In base 16 "f0" goes 15, then 15 * 16 + 0 = 240. The arithmetic is unsigned, so a long run
    // of digits wraps instead of being undefined.
    value = value * uint32_t(base) + uint32_t(digit);
  }
  // Negating by unsigned subtraction keeps the wrap defined: "-1" gives 0xFFFFFFFF.
  return negative ? 0u - value : value;
}

// The characters from `from` up to (not including) `to`; empty when the
// end lies before the start or is missing.
std::u16string_view piece(std::u16string_view text, long from, long to) {
  // A missing end arrives as -1 and is caught by the first test. This has to come before the
  // casts: -1 as a size_t would be a huge position, and substr throws when its start lies past the
  // end.
  if (to < from || from < 0) return {};
  return text.substr(size_t(from), size_t(to - from));
}

// Position of `c` at or after `from`, or -1 when there is none. A search from past the end also
// gives -1.
long indexFrom(std::u16string_view text, char16_t c, long from) {
  if (from < 0) from = 0;
  size_t at = text.find(c, size_t(from));
  return at == text.npos ? -1 : long(at);
}

}  // namespace

// Counts distinct names, not distinct colours, and builds the map if nothing has yet.
size_t namedColorCount() { return namedColors().size(); }

COLORREF parseCssColor(std::u16string_view input) {
  // Lowering serves all the steps below: the keyword keys, the search for "rgb" and the hex digits
  // are matched in lower case only.
  std::u16string text = lumeno::asciiLowered(lumeno::trim(input));
  auto found = namedColors().find(text);
  if (found != namedColors().end()) return found->second;

  // A view into `text`, which must therefore stay alive and unchanged until the end.
  std::u16string_view t = text;
  uint32_t red, green, blue;
  auto hex = [](std::u16string_view p) { return readNumber(p, 16); };
  // Six hex digits are accepted without the "#", so "ff8000" reads as 255, 128, 0. Every character
  // is checked because no prefix tells such a text from an unknown word.
  bool bareHex = t.size() == 6 && std::all_of(t.begin(), t.end(), lumeno::isHexDigit);
  if (t.size() == 7 && t[0] == u'#') {
    // Each channel is two digits after the "#": "#ff8000" splits into "ff", "80" and "00".
    red = hex(t.substr(1, 2));
    green = hex(t.substr(3, 2));
    blue = hex(t.substr(5, 2));
  } else if (t.size() == 6 && (t[0] == u'#' || bareHex)) {
    red = hex(t.substr(0, 2));
    green = hex(t.substr(2, 2));
    blue = hex(t.substr(4, 2));
  } else if (t.size() == 4 && t[0] == u'#') {
    // The short form doubles each digit: "#1a2" reads as "11", "aa", "22", which is 17, 170, 34.
    // The temporary string lives until the call returns, long enough for the view passed to `hex`.
    red = hex(std::u16string(2, t[1]));
    green = hex(std::u16string(2, t[2]));
    blue = hex(std::u16string(2, t[3]));
  } else if (t.find(u"rgb") != t.npos) {
    // Searching for the bracket rather than assuming its place lets "rgba(" take the same path as
    // "rgb(".
    long open = indexFrom(t, u'(', 0);
    long start = open + 1;
    long comma1 = indexFrom(t, u',', start);
    red = readNumber(piece(t, start, comma1), 10);
    // Each search starts just after the separator found before, so the order of these lines
    // matters.
    long comma2 = indexFrom(t, u',', comma1 + 1);
    green = readNumber(piece(t, comma1 + 1, comma2), 10);
    long close = indexFrom(t, u')', comma2 + 1);
    // The piece runs to the bracket, but the number ends at the first non-digit: in
    // "rgba(1,2,3,0.5)" it is "3,0.5" and reads as 3, leaving the alpha unused.
    blue = readNumber(piece(t, comma2 + 1, close), 10);
  } else {
    // Empty input ends here too, as it matches no keyword and no length above.
    return kNoColor;
  }
  // Hex pairs already fit a byte, so the mask only affects rgb() numbers: 300 leaves 44 and -1
  // leaves 255.
  return RGB(uint8_t(red & 0xFF), uint8_t(green & 0xFF), uint8_t(blue & 0xFF));
}

}  // namespace Qorin
