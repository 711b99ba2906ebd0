// The table of CSS property names the parser knows, numbered from 1 in the
// order below; a declaration of any other property never reaches a handler.
#include <unordered_map>

#include "corvel/css_structures.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// Resolves a property name, in any letter case and with or without a reading-system prefix, to an
// entry with a fixed number. Two name lists are numbered in one run and put into a single index,
// built on first use and constant from then on. findCssProperty searches both lists through that
// index, while cssPropertyTable shows only the first.
constexpr size_t kLongestPropertyName = 28;

// Position decides the number: color is 1, direction 2, display 3. A name put in the middle
// renumbers everything after it, and one added at the end still shifts the second list. Names must
// be in lower case, since lookups are lowered first; the order need not be alphabetical, as
// searching goes through a hash map.
constexpr const char16_t* kPropertyNames[] = {
    u"color",
    u"direction",
    u"display",
    u"font",
    u"font-family",
    u"font-size",
    u"font-style",
    u"font-variant",
    u"font-weight",
    u"text-rendering",
    u"zoom",
    u"line-height",
    u"background",
    u"background-attachment",
    u"background-clip",
    u"background-color",
    u"background-image",
    u"background-origin",
    u"background-position",
    u"background-position-x",
    u"background-position-y",
    u"background-repeat",
    u"background-repeat-x",
    u"background-repeat-y",
    u"background-size",
    u"border",
    u"border-bottom",
    u"border-bottom-color",
    u"border-bottom-left-radius",
    u"border-bottom-right-radius",
    u"border-bottom-style",
    u"border-bottom-width",
    u"border-collapse",
    u"border-color",
    u"border-image",
    u"border-image-outset",
    u"border-image-repeat",
    u"border-image-slice",
    u"border-image-source",
    u"border-image-width",
    u"border-left",
    u"border-left-color",
    u"border-left-style",
    u"border-left-width",
    u"border-radius",
    u"border-right",
    u"border-right-color",
    u"border-right-style",
    u"border-right-width",
    u"border-spacing",
    u"border-style",
    u"border-top",
    u"border-top-color",
    u"border-top-left-radius",
    u"border-top-right-radius",
    u"border-top-style",
    u"border-top-width",
    u"border-width",
    u"bottom",
    u"box-shadow",
    u"box-sizing",
    u"caption-side",
    u"clear",
    u"clip",
    u"content",
    u"counter-increment",
    u"counter-reset",
    u"cursor",
    u"empty-cells",
    u"float",
    u"font-stretch",
    u"height",
    u"image-rendering",
    u"left",
    u"letter-spacing",
    u"list-style",
    u"list-style-image",
    u"list-style-position",
    u"list-style-type",
    u"margin",
    u"margin-bottom",
    u"margin-left",
    u"margin-right",
    u"margin-top",
    u"max-height",
    u"max-width",
    u"min-height",
    u"min-width",
    u"opacity",
    u"orphans",
    u"outline",
    u"outline-color",
    u"outline-offset",
    u"outline-style",
    u"outline-width",
    u"overflow",
    u"overflow-x",
    u"overflow-y",
    u"padding",
    u"padding-bottom",
    u"padding-left",
    u"padding-right",
    u"padding-top",
    u"page",
    u"page-break-after",
    u"page-break-before",
    u"page-break-inside",
    u"pointer-events",
    u"position",
    u"quotes",
    u"resize",
    u"right",
    u"size",
    u"src",
    u"speak",
    u"table-layout",
    u"tab-size",
    u"text-align",
    u"text-decoration",
    u"text-indent",
    u"text-line-through",
    u"text-line-through-color",
    u"text-line-through-mode",
    u"text-line-through-style",
    u"text-line-through-width",
    u"text-overflow",
    u"text-overline",
    u"text-overline-color",
    u"text-overline-mode",
    u"text-overline-style",
    u"text-overline-width",
    u"text-shadow",
    u"text-transform",
    u"text-underline",
    u"text-underline-color",
    u"text-underline-mode",
    u"text-underline-style",
    u"text-underline-width",
    u"top",
    u"unicode-bidi",
    u"unicode-range",
    u"vertical-align",
    u"visibility",
    u"white-space",
    u"widows",
    u"width",
    u"word-break",
    u"word-spacing",
    u"word-wrap",
    u"z-index",
    u"clip-path",
    u"clip-rule",
    u"mask",
    u"enable-background",
    u"filter",
    u"flood-color",
    u"flood-opacity",
    u"lighting-color",
    u"stop-color",
    u"stop-opacity",
    u"color-interpolation",
    u"color-interpolation-filters",
    u"color-profile",
    u"color-rendering",
    u"fill",
    u"fill-opacity",
    u"fill-rule",
    u"marker",
    u"marker-end",
    u"marker-mid",
    u"marker-start",
    u"shape-rendering",
    u"stroke",
    u"stroke-dasharray",
    u"stroke-dashoffset",
    u"stroke-linecap",
    u"stroke-linejoin",
    u"stroke-miterlimit",
    u"stroke-opacity",
    u"stroke-width",
    u"alignment-baseline",
    u"baseline-shift",
    u"dominant-baseline",
    u"glyph-orientation-horizontal",
    u"glyph-orientation-vertical",
    u"kerning",
    u"text-anchor",
    u"vector-effect",
    u"writing-mode",
};

// Properties read beyond the table, for books made for EPUB 3 reading
// systems; numbered on after it, never listed in it.
constexpr const char16_t* kEpub3PropertyNames[] = {
    u"text-align-last",
};

// byName holds the addresses of elements in the two vectors. They must not grow once the map is
// filled, and a copy of this struct would still point into the original.
struct PropertyIndex {
  std::vector<CssPropertyEntry> entries, epub3Entries;
  std::unordered_map<std::u16string_view, const CssPropertyEntry*> byName;
  PropertyIndex() {
    // Runs on across both lists, so text-align-last gets the number after that of writing-mode.
    int id = 0;
    for (const char16_t* name : kPropertyNames) entries.push_back({name, ++id});
    for (const char16_t* name : kEpub3PropertyNames) epub3Entries.push_back({name, ++id});
    // Starts only when both vectors are complete, because a push_back can move the elements and
    // leave the stored addresses dangling. emplace keeps the first entry if a name occurs twice.
    for (const CssPropertyEntry& entry : entries) byName.emplace(entry.name, &entry);
    for (const CssPropertyEntry& entry : epub3Entries) byName.emplace(entry.name, &entry);
  }
};

// Built by the first call, which the language makes safe across threads, and kept until the
// program exits, so callers may hold on to entry pointers.
const PropertyIndex& propertyIndex() {
  static const PropertyIndex index;
  return index;
}

}  // namespace

// The entry numbered n sits at index n - 1. findCssProperty can also return numbers beyond the
// size of this table, so check the range before using one as an index.
const std::vector<CssPropertyEntry>& cssPropertyTable() { return propertyIndex().entries; }

// Tries the whole name first and strips a prefix only when that fails. "-EPUB-Text-Align-Last" is
// lowered, not found, then found as "text-align-last" after its first 6 units are cut. Null means
// the property is unknown; the caller does not own the entry.
const CssPropertyEntry* findCssProperty(std::u16string_view name) {
  // 28 is the length of "glyph-orientation-horizontal", the longest name listed. Adding a longer
  // one means raising the constant, or that name would be turned away here.
  if (name.empty() || name.size() > kLongestPropertyName) return nullptr;
  // Kept in a local because the prefix search below looks at parts of it through views.
  std::u16string lowered = lumeno::asciiLowered(name);
  auto found = propertyIndex().byName.find(lowered);
  // Books spell text properties with the "-epub-" or "-webkit-" prefix of
  // the readers they were made for; the property is the unprefixed one.
  for (std::u16string_view prefix : {u"-epub-", u"-webkit-"})
    if (found == propertyIndex().byName.end() && lowered.starts_with(prefix))
      found = propertyIndex().byName.find(std::u16string_view(lowered).substr(prefix.size()));
  return found == propertyIndex().byName.end() ? nullptr : found->second;
}

}  // namespace Qorin
