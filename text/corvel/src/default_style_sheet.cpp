// The built-in default style sheet: the first style of every element, before
// the book's own style sheets.
#include <initializer_list>
#include <utility>

#include "corvel/render_document.h"

namespace Qorin {
namespace {

// Turns a constant table of element names and CSS declarations into one style record per element,
// looked up by name. The constructor does this work once: it loads every row through applyProperty
// and then patches head, s, strike and hr, whose defaults the rows do not fully give. Afterwards
// find hands out read-only records, and applyDefaultStyle copies one over a caller's style. The
// patches fetch their records by key, so those four rows must stay in the table, even the empty
// ones.
struct Declaration {
  std::u16string_view property;
  std::u16string_view value;
};

// Neither the views nor the list own what they refer to. The text comes from string literals, and
// the arrays behind the lists live as long as the namespace-scope table they are written in; a
// rule filled from a temporary list at run time would be left dangling.
struct DefaultRule {
  std::u16string_view element;
  std::initializer_list<Declaration> declarations;
};

// A "display" here sets the code only (the text stays empty, so a book's
// rule is never overridden by it), except for head below.  The elements
// HTML's own default sheet makes blocks (the sectioning elements of HTML5,
// captions, disclosure boxes and the rest) are blocks here too.
const DefaultRule kDefaultRules[] = {
    {u"a", {{u"text-decoration", u"underline"}, {u"color", u"blue"}}},
    {u"address", {{u"font-style", u"italic"}, {u"display", u"block"}}},
    {u"article", {{u"display", u"block"}}},
    {u"aside", {{u"display", u"block"}}},
    {u"b", {{u"font-weight", u"bold"}}},
    {u"big", {{u"font-size", u"1.17em"}}},
    {u"blockquote", {{u"display", u"block"}, {u"margin-right", u"40px"}, {u"margin-left", u"40px"}}},
    {u"body", {{u"display", u"block"}, {u"margin", u"8px"}}},
    {u"button", {{u"display", u"inline-block"}}},
    {u"caption", {{u"text-align", u"center"}, {u"display", u"table-caption"}}},
    {u"center", {{u"text-align", u"center"}, {u"display", u"block"}}},
    {u"cite", {{u"font-style", u"italic"}}},
    {u"code", {{u"font-family", u"monospace"}}},
    {u"col", {{u"display", u"table-column"}}},
    {u"colgroup", {{u"display", u"table-column-group"}}},
    {u"dd", {{u"display", u"block"}, {u"margin-left", u"40px"}}},
    {u"del", {{u"text-decoration", u"line-through"}}},
    {u"details", {{u"display", u"block"}}},
    {u"dir", {{u"display", u"block"}, {u"margin-left", u"40px"}}},
    {u"div", {{u"display", u"block"}}},
    {u"dl", {{u"display", u"block"}, {u"margin-top", u"1em"}, {u"margin-bottom", u"1em"}}},
    {u"dt", {{u"display", u"block"}}},
    {u"em", {{u"font-style", u"italic"}}},
    {u"figcaption", {{u"display", u"block"}}},
    {u"figure", {{u"display", u"block"}}},
    {u"footer", {{u"display", u"block"}}},
    {u"fieldset", {{u"display", u"block"}, {u"margin-top", u"1em"}, {u"margin-bottom", u"1em"}}},
    {u"form", {{u"display", u"block"}, {u"margin-top", u"1em"}, {u"margin-bottom", u"1em"}}},
    {u"frame", {{u"display", u"block"}}},
    {u"frameset", {{u"display", u"block"}}},
    {u"h1",
     {{u"font-size", u"2em"},
      {u"font-weight", u"bold"},
      {u"display", u"block"},
      {u"margin-top", u".67em"},
      {u"margin-bottom", u".67em"}}},
    {u"h2",
     {{u"font-size", u"1.5em"},
      {u"font-weight", u"bold"},
      {u"display", u"block"},
      {u"margin-top", u".75em"},
      {u"margin-bottom", u".75em"}}},
    {u"h3",
     {{u"font-size", u"1.17em"},
      {u"font-weight", u"bold"},
      {u"display", u"block"},
      {u"margin-top", u".83em"},
      {u"margin-bottom", u".83em"}}},
    {u"h4",
     {{u"font-size", u"1em"},
      {u"font-weight", u"bold"},
      {u"display", u"block"},
      {u"margin-top", u"1em"},
      {u"margin-bottom", u"1em"}}},
    {u"h5",
     {{u"font-size", u".83em"},
      {u"font-weight", u"bold"},
      {u"display", u"block"},
      {u"margin-top", u"1.5em"},
      {u"margin-bottom", u"1.5em"}}},
    {u"h6",
     {{u"font-size", u".75em"},
      {u"font-weight", u"bold"},
      {u"display", u"block"},
      {u"margin-top", u"1.67em"},
      {u"margin-bottom", u"1.67em"}}},
    {u"head", {}},
    {u"header", {{u"display", u"block"}}},
    {u"hgroup", {{u"display", u"block"}}},
    {u"hr", {{u"display", u"block"}, {u"margin-top", u"0.5em"}, {u"margin-bottom", u"0.5em"}}},
    {u"html", {{u"display", u"block"}}},
    {u"i", {{u"font-style", u"italic"}}},
    {u"input", {{u"display", u"inline-block"}}},
    {u"ins", {{u"text-decoration", u"underline"}}},
    {u"kbd", {{u"font-family", u"monospace"}}},
    {u"legend", {{u"display", u"block"}}},
    {u"li", {{u"display", u"list-item"}}},
    {u"listing", {{u"display", u"block"}}},
    {u"main", {{u"display", u"block"}}},
    {u"menu", {{u"display", u"block"}, {u"margin-left", u"40px"}}},
    {u"nav", {{u"display", u"block"}}},
    {u"noframes", {{u"display", u"block"}}},
    {u"ol", {{u"display", u"block"}, {u"padding-left", u"40px"}, {u"list-style-type", u"decimal"}}},
    {u"p", {{u"display", u"block"}, {u"margin-top", u"1em"}, {u"margin-bottom", u"1em"}}},
    {u"plaintext", {{u"display", u"block"}}},
    {u"pre", {{u"font-family", u"monospace"}, {u"display", u"block"}, {u"white-space", u"pre"}}},
    {u"rt", {{u"font-size", u"50%"}}},
    {u"s", {}},
    {u"samp", {{u"font-family", u"monospace"}}},
    {u"search", {{u"display", u"block"}}},
    {u"section", {{u"display", u"block"}}},
    {u"select", {{u"display", u"inline-block"}}},
    {u"small", {{u"font-size", u".83em"}}},
    {u"strike", {}},
    {u"strong", {{u"font-weight", u"bold"}}},
    {u"sub", {{u"font-size", u".83em"}, {u"vertical-align", u"sub"}}},
    {u"summary", {{u"display", u"block"}}},
    {u"sup", {{u"font-size", u".83em"}, {u"vertical-align", u"super"}}},
    {u"table", {{u"display", u"table"}, {u"border", u"2px"}}},
    {u"tbody", {{u"display", u"table-row-group"}}},
    {u"td", {{u"display", u"table-cell"}}},
    {u"textarea", {{u"display", u"inline-block"}}},
    {u"tfoot", {{u"display", u"table-footer-group"}}},
    {u"th", {{u"text-align", u"center"}, {u"font-weight", u"bold"}, {u"display", u"table-cell"}}},
    {u"thead", {{u"display", u"table-header-group"}}},
    {u"tr", {{u"display", u"table-row"}}},
    {u"u", {{u"text-decoration", u"underline"}}},
    {u"ul", {{u"display", u"block"}, {u"padding-left", u"40px"}}},
    {u"var", {{u"font-style", u"italic"}}},
    {u"xmp", {{u"display", u"block"}}},
};

}  // namespace

// Rows are loaded first and patched second, because the patches look up records that the loop has
// to have stored already.
DefaultStyleSheet::DefaultStyleSheet() {
  for (const DefaultRule& rule : kDefaultRules) {
    auto record = std::make_unique<StyleRecord>(std::u16string(rule.element));
    for (const Declaration& declaration : rule.declarations) {
      if (declaration.property == u"display") {
        // The value is parsed into a throwaway record and only the resulting code is carried over.
        // For li, "list-item" goes into scratch, its displayCode is copied, and whatever else
        // applyProperty wrote for display is discarded with scratch. A fresh scratch for each
        // declaration keeps one row's display from reaching another.
        StyleRecord scratch;
        scratch.applyProperty(u"display", declaration.value);
        record->box.displayCode = scratch.box.displayCode;
      } else {
        record->applyProperty(declaration.property, declaration.value);
      }
    }
    // The move only passes a reference on, so selectorText can still be read in the same call. The
    // key is the record's own selector text, which therefore has to be the bare element name for
    // the lookups below to succeed.
    rules_.emplace(record->selectorText, std::move(record));
  }
  // Applied to the stored record itself and not through scratch, so the display text is kept along
  // with the code. It has to happen here, since a display written in the table row would lose its
  // text in the loop. Without a head row, at would throw std::out_of_range.
  rules_.at(u"head")->applyProperty(u"display", u"none");
  // The code is written directly, with no text-decoration value passed through applyProperty as
  // the rows for del and ins do.
  rules_.at(u"s")->font.decorationCode = 1;
  rules_.at(u"strike")->font.decorationCode = 1;
  // The rule's border: colour values only, grey above and left, white below and right.
  BoxStyle& hr = rules_.at(u"hr")->box;
  // The counter serves both as the BoxSide passed to the setters and as the index into border, so
  // the four sides must keep the values 0 to 3.
  for (int side = 0; side < 4; ++side) {
    setBorderWidth(hr, BoxSide(side), u"1px");
    setBorderStyle(hr, BoxSide(side), u"inset");
    hr.border[side].color = (side == kSideTop || side == kSideLeft) ? RGB(0x80, 0x80, 0x80) : RGB(0xFF, 0xFF, 0xFF);
  }
}

// A known name replaces the whole record, not just the properties its row mentions, so this must
// run before anything else is put into style. An element without a row, such as span, leaves style
// exactly as the caller passed it.
void DefaultStyleSheet::applyDefaultStyle(const std::u16string& name, StyleRecord& style) const {
  const StyleRecord* rule = find(name);
  if (!rule) return;
  style = *rule;
  // Set explicitly, so that parts matches the rule's without relying on what the record assignment
  // above carries over.
  style.parts = rule->parts;
}

// Returns null for an element without defaults. The record stays owned by rules_, so the pointer
// must not be deleted or used after the sheet is gone.
const StyleRecord* DefaultStyleSheet::find(const std::u16string& name) const {
  auto found = rules_.find(name);
  return found == rules_.end() ? nullptr : found->second.get();
}

}  // namespace Qorin
