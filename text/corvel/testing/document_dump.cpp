// Formats the node list one node a line, indented by nesting, with only the
// style fields that differ from a fresh record beyond a fixed core.
#include "document_dump.h"

#include <cstdio>
#include <sstream>

#include "memory_package.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// dumpDocument writes each node of the document as a line with its index, an indent and its tag or
// quoted text, then lists the package's reads and font faces on two closing lines. dumpAttributes
// and dumpStyle append to an element's line and mostly leave out empty or zero values, apart from
// a core of style fields written for each styled element. Strings are converted by utf8, and
// quoted also escapes node text, attributes and several style values.
std::string utf8(std::u16string_view text) { return lumeno::utf16ToUtf8(text); }

// Escaping line breaks keeps a node on one line. The switch can work on single UTF-8 bytes because
// those of a multi-byte character are 0x80 or above and match none of the cases.
std::string quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char c : utf8(text)) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::string colour(COLORREF value) {
  if (value == kNoColor) return "none";
  // Holds exactly the hash sign, six hex digits and the closing null.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", GetRValue(value), GetGValue(value), GetBValue(value));
  return buffer;
}

bool anyText(const std::array<SharedText, 4>& sides) {
  for (const auto& side : sides)
    if (!side.empty()) return true;
  return false;
}

// The order is top, left, bottom, right, not that of the CSS shorthand, and an empty side leaves
// its place between the commas: a left margin of 2em alone gives ",2em,,".
std::string sidesText(const std::array<SharedText, 4>& sides) {
  return utf8(sides[kSideTop]) + "," + utf8(sides[kSideLeft]) + "," + utf8(sides[kSideBottom]) + "," +
         utf8(sides[kSideRight]);
}

void dumpStyle(std::ostream& out, const StyleRecord& style) {
  const FontStyle& font = style.font;
  const BoxStyle& box = style.box;
  out << " display=" << box.displayCode << " float=" << box.floatCode << " size=" << font.sizePx
      << "px line=" << font.lineHeightPx << "px weight=" << font.weightValue << " color=" << colour(font.colorValue);
  if (!font.size.empty()) out << " font-size=" << quoted(font.size);
  if (!font.family.empty()) out << " family=" << quoted(font.family);
  if (font.italicCode) out << " italic=" << font.italicCode;
  if (font.smallCapsCode) out << " small-caps";
  if (font.decorationCode) out << " decoration=" << font.decorationCode;
  if (style.text.alignCode) out << " align=" << style.text.alignCode;
  if (style.text.whiteSpaceCode) out << " white-space=" << style.text.whiteSpaceCode;
  if (style.text.transformCode) out << " transform=" << style.text.transformCode;
  if (!style.text.textIndent.empty()) out << " indent=" << quoted(style.text.textIndent);
  if (box.clearCode) out << " clear=" << box.clearCode;
  if (anyText(box.margin)) out << " margin=" << sidesText(box.margin);
  if (anyText(box.padding)) out << " padding=" << sidesText(box.padding);
  // The names are indexed by the same number as box.border, so their order must match the order of
  // its sides.
  static constexpr const char* kSideNames[] = {"top", "left", "bottom", "right"};
  for (int side = 0; side < 4; ++side) {
    const BorderSide& border = box.border[side];
    // A side is left out only when all three texts are empty and its style is still -1; a colour
    // text alone is enough to list it, with an empty width before the first slash.
    if (border.styleText.empty() && border.widthText.empty() && border.colorText.empty() && border.style == -1)
      continue;
    out << " border-" << kSideNames[side] << "=" << utf8(border.widthText) << "/" << border.style << "/"
        << colour(border.color);
  }
  if (!box.width.empty()) out << " width=" << quoted(box.width);
  if (style.background.color != kNoColor) out << " background=" << colour(style.background.color);
  if (style.list.markerCode) out << " marker=" << style.list.markerCode;
  const PageBreakStyle& breaks = style.pageBreak;
  if (breaks.beforeCode || breaks.afterCode || breaks.insideCode)
    out << " page-break=" << breaks.beforeCode << "," << breaks.afterCode << "," << breaks.insideCode;
}

void dumpAttributes(std::ostream& out, const CPellin& element) {
  const std::pair<const char*, std::u16string_view> attributes[] = {{"id", element.id},
                                                                    {"class", element.className()},
                                                                    {"style", element.rare().styleText},
                                                                    {"href", element.href},
                                                                    {"src", element.rare().src}};
  for (const auto& [name, value] : attributes)
    if (!value.empty()) out << " " << name << "=" << quoted(value);
}

// Nesting for the indent; an end tag stands at its element's level.
int depthOf(const IPellin& node) {
  // Starting from the closed element instead of the end tag gives both tags the same depth; a node
  // with two ancestors gets depth 2 and is indented four spaces.
  const IPellin* from = node.kind == kPellinClose ? static_cast<const CPellinClose&>(node).element : &node;
  int depth = 0;
  for (const CPellin* p = from->parent; p; p = p->parent) ++depth;
  return depth;
}

}  // namespace

std::string dumpDocument(const RenderDocument& document, const MemoryPackage& package) {
  std::ostringstream out;
  for (size_t i = 0; i < document.nodes.size(); ++i) {
    const IPellin& node = *document.nodes[i];
    out << i << " " << std::string(size_t(depthOf(node)) * 2, ' ');
    if (const CPellin* element = asElement(&node)) {
      out << "<" << utf8(element->name);
      dumpAttributes(out, *element);
      out << ">";
      if (element->empty) out << " empty";
      const RareElementFields& rare = element->rare();
      if (rare.imageSize) out << " image=" << rare.imageSize->cx << "x" << rare.imageSize->cy;
      if (rare.inlineStyle) out << " inline-style";
      if (element->style) dumpStyle(out, *element->style);
    } else if (node.kind == kPellinText) {
      out << quoted(static_cast<const CPellinChunk&>(node).text);
    } else {
      // The cast rests on a node that is neither element nor text being a CPellinClose; a further
      // kind would need its own branch above.
      const auto& close = static_cast<const CPellinClose&>(node);
      out << "</" << utf8(close.name) << "> display=" << close.displayCode << " float=" << close.floatCode;
    }
    out << "\n";
  }
  // Both labels are written even when their lists are empty, so the dump's closing lines keep
  // their shape.
  out << "reads:";
  for (const std::u16string& path : package.reads) out << " " << utf8(path);
  out << "\nfonts:";
  for (const auto& [family, path] : package.fontFaces) out << " " << quoted(family) << "=" << utf8(path);
  out << "\n";
  return out.str();
}

}  // namespace Qorin
