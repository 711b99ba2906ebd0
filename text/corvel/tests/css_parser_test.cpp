// The CSS parser's events, recorded as a trace by a handler that prints them.
#include <gtest/gtest.h>

#include <string>

#include "css_parser.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// Runs CSS text through CCssParser and checks what its handler is told. TraceHandler turns the
// callbacks into short pieces of text, simpleSelectors spells out selectors for it, and sheetTrace
// and declarationTrace wrap a fresh handler and parser around one input, so a table row is just
// CSS and its expected trace. Other tests plug in small handlers of their own, look up properties
// by name, and check list bounds and the freeing of very long chains.
std::string utf8(const std::u16string& text) { return lumeno::utf16ToUtf8(text); }

// Follows the next links of one compound selector and joins its parts with nothing between them,
// so p#x.y.z comes back as it was written. The kind decides the static_cast, so it must match the
// object's real type. A null pointer gives an empty string.
std::string simpleSelectors(const ICssSimpleSelector* s) {
  std::string out;
  for (; s; s = s->next.get()) {
    switch (s->kind) {
      case kSelectorType:
        out += utf8(static_cast<const CCssTypeSelector*>(s)->name);
        break;
      case kSelectorUniversal:
        out += "(*)";
        break;
      case kSelectorClass:
        out += "." + utf8(static_cast<const CCssClassSelector*>(s)->name);
        break;
      case kSelectorId:
        out += "#" + utf8(static_cast<const CCssIdSelector*>(s)->id);
        break;
      case kSelectorAttribute: {
        const auto* a = static_cast<const CCssAttributeSelector*>(s);
        out += "[";
        // The prefix is printed with the URI it was resolved to: after @namespace x url(u:x),
        // [x|y=z] gives [x=u:x|y op1 z]. An empty prefix, as in [|id=a], prints like no prefix at
        // all.
        if (!a->namespacePrefix.empty()) out += utf8(a->namespacePrefix) + "=" + utf8(a->namespaceUri) + "|";
        // The operator is printed as its number; the rows show 0 for presence, 1 for =, 2 for ~=,
        // 3 for |=, 4 for ^=, 5 for $= and 6 for *=. A presence test has an empty value, hence the
        // space before the bracket in [href op0 ].
        out += utf8(a->name) + " op" + std::to_string(a->op) + " " + utf8(a->value) + "]";
        break;
      }
      case kSelectorPseudoClass:
        out += utf8(static_cast<const CPseudoClassSelector*>(s)->text);
        break;
    }
  }
  return out;
}

class TraceHandler : public IDocumentHandler {
 public:
  void startDocument() override { add("doc{"); }
  void endDocument() override { add("}doc"); }
  void startMedia(const ICssMediaList& media) override { add("media[" + list(media) + "]{"); }
  void endMedia(const ICssMediaList&) override { add("}media"); }
  void startPage(const std::u16string& name, const std::u16string& pseudo) override {
    add("page(" + utf8(name) + "," + utf8(pseudo) + "){");
  }
  void endPage(const std::u16string&, const std::u16string&) override { add("}page"); }
  void startFontFace() override { add("fontface{"); }
  void endFontFace() override { add("}fontface"); }
  // The last argument is left out of the trace, so no row tests it. An import without media is
  // expected to list "all".
  void importStyle(const std::u16string& address, const ICssMediaList& media, const std::u16string&) override {
    add("import(" + utf8(address) + ";" + list(media) + ")");
  }
  void startSelector(const ICssSelectorList& selectors) override {
    std::string text;
    for (size_t i = 0; i < selectors.count(); ++i) {
      if (i) text += ", ";
      const CCssSelector& selector = selectors.item(i);
      for (size_t c = 0; c < selector.compounds.size(); ++c) {
        // A compound's kind names the combinator that joins it to the compound before it, so the
        // first one's kind is not printed. In div > p the > is stored with p.
        if (c)
          text += selector.compounds[c].kind == kCombinatorDescendant ? " "
                  : selector.compounds[c].kind == kCombinatorAdjacent ? " + "
                  : selector.compounds[c].kind == kCombinatorSibling  ? " ~ "
                  : selector.compounds[c].kind == kCombinatorChild    ? " > "
                                                                      : " ?";
        text += simpleSelectors(selector.compounds[c].first.get());
      }
    }
    add("sel[" + text + "]{");
  }
  void endSelector(const ICssSelectorList&) override { add("}sel"); }
  void property(const CssPropertyEntry& entry, const ICssLexicalUnit& value, bool important) override {
    std::string units;
    // The value passed in is the last term and predecessor leads back to the first, so each term
    // is put in front of the text so far: 1px 2px is met as 2px, then 1px, and ends as
    // 113:1px|113:2px.
    for (const ICssLexicalUnit* unit = &value; unit; unit = unit->predecessor.get())
      units = std::to_string(unit->kind) + ":" + utf8(unit->text()) + (units.empty() ? "" : "|") + units;
    add(utf8(entry.name) + "(" + std::to_string(entry.id) + ")=" + units + (important ? " !important" : ""));
  }

  std::string trace;

 private:
  static std::string list(const ICssMediaList& media) {
    std::string out;
    for (size_t i = 0; i < media.count(); ++i) out += (i ? "," : "") + utf8(media.item(i));
    return out;
  }
  // The space goes in only between events, so the trace has none at its start and can be compared
  // whole.
  void add(const std::string& event) { trace += (trace.empty() ? "" : " ") + event; }
};

// Handler and parser are new for each call, so the @namespace declarations of one row cannot reach
// the next. The handler is declared first and so outlives the parser that was given it.
std::string sheetTrace(std::u16string_view css) {
  TraceHandler handler;
  CCssParser parser(handler);
  parser.parseStyleSheet(css.data(), css.size());
  return handler.trace;
}

std::string declarationTrace(std::u16string_view css) {
  TraceHandler handler;
  CCssParser parser(handler);
  parser.parseStyleDeclaration(css.data(), css.size());
  return handler.trace;
}

struct Case {
  std::u16string_view css;
  std::string trace;
};

// A declaration reads name(id)=kind:text, with | between terms. An unknown property such as foo,
// or one without a value, costs only itself and leaves sel[p]{ }sel, while p ; q { } loses its
// whole rule because the semicolon does not end the selector. An @media block is reported for
// print, and dropped for reader and for the list "screen, print". Input that ends inside a block
// still gets its closing events, as the row ending in width: 5px shows.
const Case kSheets[] = {
    {u"p { color: red }", "doc{ sel[p]{ color(1)=1:red }sel }doc"},
    {u"p { foo: bar } q { color: red }", "doc{ sel[p]{ }sel sel[q]{ color(1)=1:red }sel }doc"},
    {u"p { COLOR: Red }", "doc{ sel[p]{ color(1)=1:Red }sel }doc"},
    {u"p { margin: 1px 2px !important }", "doc{ sel[p]{ margin(80)=113:1px|113:2px !important }sel }doc"},
    {u"p { font-family: 'Times New', serif }", "doc{ sel[p]{ font-family(5)=3:Times New|38:,|1:serif }sel }doc"},
    {u"p { color: rgb(1, 2, 3); background: url( \"a.png\" ) }",
     "doc{ sel[p]{ color(1)=25:rgb(1,2,3) background(13)=7:a.png }sel }doc"},
    // Words of a function's argument keep one space between them.
    {u"p { background-image: linear-gradient( to  right , #F00 50% /* c */,#00F 50%) }",
     "doc{ sel[p]{ background-image(17)=25:linear-gradient(to right,#F00 50%,#00F 50%) }sel }doc"},
    {u"p { font: 12px/1.5 serif; z-index: -2 }",
     "doc{ sel[p]{ font(4)=113:12px|37:/|53:1.5|1:serif z-index(150)=52:-2 }sel }doc"},
    {u"div > p { color: red } a ~ b { color: red }",
     "doc{ sel[div > p]{ color(1)=1:red }sel sel[a ~ b]{ color(1)=1:red }sel }doc"},
    // A selector that ends in a combinator drops its own rule and no other.
    {u"div > { color: red } body>section.x>p { }", "doc{ sel[body > section.x > p]{ }sel }doc"},
    {u".d .line ~ .line{ } h2 + p ~ p { }", "doc{ sel[.d .line ~ .line]{ }sel sel[h2 + p ~ p]{ }sel }doc"},
    {u"p ~ { color: red } a | b, q { color: red } r { color: blue }", "doc{ sel[r]{ color(1)=1:blue }sel }doc"},
    {u"@media print { p ~ ~ q { } r { } } s { }", "doc{ media[print]{ sel[r]{ }sel }media sel[s]{ }sel }doc"},
    {u"@media print { p ~ } s { }", "doc{ media[print]{ }media sel[s]{ }sel }doc"},
    {u"a + b { color: red } h1+p.x{ }", "doc{ sel[a + b]{ color(1)=1:red }sel sel[h1 + p.x]{ }sel }doc"},
    {u"@import 'a.css'; @import url(b.css) print; p { } @import 'c.css';",
     "doc{ import(a.css;all) import(b.css;print) sel[p]{ }sel }doc"},
    {u"@import 'a.css' screen, print; p { }", "doc{ sel[p]{ }sel }doc"},
    {u"@media print { p { x: y } }", "doc{ media[print]{ sel[p]{ }sel }media }doc"},
    {u"@media screen, print { p { color: red } } q { }", "doc{ sel[q]{ }sel }doc"},
    {u"@media reader { p { color: red } } q { }", "doc{ sel[q]{ }sel }doc"},
    {u"@page :first { margin: 0 } @page x { margin: 0 }", "doc{ page(x,){ margin(80)=52:0 }page }doc"},
    {u"p, div", "doc{ }doc"},
    // Without an operator the test is for presence alone.
    {u"p[href=\"a\"] { } p[ href ] { color: red }",
     "doc{ sel[p[href op1 a]]{ }sel sel[p[href op0 ]]{ color(1)=1:red }sel }doc"},
    {u"a[rel~=x], a[lang|=ko], a[h^=h], a[h$=s], a[h*=m] { }",
     "doc{ sel[a[rel op2 x], a[lang op3 ko], a[h op4 h], a[h op5 s], a[h op6 m]]{ }sel }doc"},
    {u"li:nth-child(2n+1) { } a:hover::after { }", "doc{ sel[li:nth-child(2n+1)]{ }sel sel[a:hover::after]{ }sel }doc"},
    {u"[x] { color: red } :hover { color: red } p { color: blue }",
     "doc{ sel[[x op0 ]]{ color(1)=1:red }sel sel[p]{ color(1)=1:blue }sel }doc"},
    {u"* { } *.a { } div * p#x.y.z { }", "doc{ sel[*]{ }sel sel[*.a]{ }sel sel[div * p#x.y.z]{ }sel }doc"},
    {u"@font-face { font-family: \"F F\"; src: url(f.ttf) format('truetype') } p { }",
     "doc{ fontface{ font-family(5)=3:F F src(114)=7:f.ttf|25:format('truetype') }fontface sel[p]{ }sel }doc"},
    {u"@charset \"utf-8\"; p { color: red }", "doc{ sel[p]{ color(1)=1:red }sel }doc"},
    {u"<!-- p { color: red } -->", "doc{ sel[p]{ color(1)=1:red }sel }doc"},
    {u"p { color: red; ; margin: 0 } /* c */ q { width: 5px",
     "doc{ sel[p]{ color(1)=1:red margin(80)=52:0 }sel sel[q]{ width(146)=113:5px }sel }doc"},
    {u"p { color: } q { color: red }", "doc{ sel[p]{ }sel }doc"},
    {u"@unknown x; p { }", "doc{ sel[p]{ }sel }doc"},
    {u"p ; q { } r { color: red }", "doc{ sel[r]{ color(1)=1:red }sel }doc"},
    // Namespace prefixes of attribute selectors, declared before the first rule.
    {u"@namespace epub \"http://www.idpf.org/2007/ops\"; @namespace x url(u:x); @namespace 'u:default';"
     u"[epub|type~='pagebreak'], a[x|y=z] { }",
     "doc{ sel[[epub=http://www.idpf.org/2007/ops|type op2 pagebreak], a[x=u:x|y op1 z]]{ }sel }doc"},
    {u"[*|lang|=en], [|id=a] { } [undeclared|type=x] { color: red } p { color: blue }",
     "doc{ sel[[*=|lang op3 en], [id op1 a]]{ }sel sel[p]{ color(1)=1:blue }sel }doc"},
    {u"p { } @namespace e 'u:e'; [e|x=y] { color: red }", "doc{ sel[p]{ }sel }doc"},
};

TEST(CssParser, ReportsTheEventsOfTheTable) {
  // EXPECT_EQ lets the remaining rows run after a failure, and the CSS is printed to tell which
  // row it was.
  for (const Case& c : kSheets) EXPECT_EQ(sheetTrace(c.css), c.trace) << lumeno::utf16ToUtf8(c.css);
}

TEST(CssParser, StyleAttributesReportDeclarationsOnly) {
  // No doc or sel events may appear here, and the unknown property bogus is passed over without
  // stopping the ones after it.
  EXPECT_EQ(declarationTrace(u"color: red; margin: 0 !important; bogus: 1; width: 2em"),
            "color(1)=1:red margin(80)=52:0 !important width(146)=103:2em");
  // A stray closing brace does not end a style attribute: the width after it is still reported.
  EXPECT_EQ(declarationTrace(u"color: red }  width: 1px"), "color(1)=1:red width(146)=113:1px");
}

TEST(CssParser, ValueTextJoinsTermsWithSpacesAndMarksImportance) {
  std::u16string css = u"font-family: 'A B', serif; margin: 1px 2px !important";
  struct Joiner : IDocumentHandler {
    std::vector<std::string> texts;
    void property(const CssPropertyEntry&, const ICssLexicalUnit& value, bool important) override {
      texts.push_back(lumeno::utf16ToUtf8(cssValueText(&value, important)));
    }
  } joiner;
  CCssParser parser(joiner);
  parser.parseStyleDeclaration(css.data(), css.size());
  // The string's quotes are gone and the comma is a term of its own, which is why a space stands
  // before it. The outer parentheses keep the macro from splitting its arguments at the comma
  // inside the braces.
  EXPECT_EQ(joiner.texts, (std::vector<std::string>{"A B , serif", "1px 2px !important"}));
}

TEST(CssProperties, FindsNamesInAnyCaseUpToTwentyEightCharacters) {
  // The traces above contain property ids, so a change to the table that shifts ids breaks those
  // rows as well as the lookups below.
  EXPECT_EQ(cssPropertyTable().size(), 189u);
  EXPECT_EQ(findCssProperty(u"FONT-FAMILY")->id, 5);
  EXPECT_EQ(findCssProperty(u"src")->id, 114);
  EXPECT_EQ(findCssProperty(u"writing-mode")->id, 189);
  // This name has exactly 28 characters; with one more letter, as on the next line, the lookup
  // must give null.
  EXPECT_EQ(findCssProperty(u"glyph-orientation-horizontal")->id, 184);
  EXPECT_EQ(findCssProperty(u"glyph-orientation-horizontalx"), nullptr);
  EXPECT_EQ(findCssProperty(u""), nullptr);
  EXPECT_EQ(findCssProperty(u"colour"), nullptr);
}

TEST(CssProperties, PrefixedNamesAreTheUnprefixedPropertiesAndEpub3OnesComeAfterTheTable) {
  // Pointers are compared, so a prefixed name must lead to the very same entry and not to an equal
  // copy.
  EXPECT_EQ(findCssProperty(u"-epub-word-break"), findCssProperty(u"word-break"));
  EXPECT_EQ(findCssProperty(u"-WEBKIT-Text-Align"), findCssProperty(u"text-align"));
  EXPECT_EQ(findCssProperty(u"-epub-colour"), nullptr);
  EXPECT_EQ(findCssProperty(u"-moz-word-break"), nullptr);
  const CssPropertyEntry* last = findCssProperty(u"-epub-text-align-last");
  // ASSERT_NE ends the test on null, because the lines after it read through the pointer.
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(std::u16string_view(last->name), u"text-align-last");
  // Ids can thus be larger than the table's size, so an array indexed by id needs room for more
  // than its 189 entries.
  EXPECT_GT(last->id, int(cssPropertyTable().size()));
}

TEST(CssStructures, ListsRefuseIndexesBeyondTheirCount) {
  CCssMediaList media;
  media.add(u"print");
  // One medium was added, so 1 is the first index past the end.
  EXPECT_THROW(media.item(1), std::invalid_argument);
  CCssSelectorList selectors;
  // Adding null leaves the list empty, so even index 0 must throw.
  selectors.add(nullptr);
  EXPECT_EQ(selectors.count(), 0u);
  EXPECT_THROW(selectors.item(0), std::invalid_argument);
}

// Terms hang together by predecessor and simple selectors by next, both through smart pointers. If
// each link's destructor freed the following link, every one would take stack space, and chains of
// 200000 terms or 100000 classes could exhaust the stack. No expectation states this: the test
// would crash instead of reporting a failure.
TEST(CssParser, LongValuesAndSelectorChainsAreFreedWithoutDeepRecursion) {
  std::u16string css = u"p { margin:";
  for (int i = 0; i < 200000; ++i) css += u" 1px";
  css += u" } ";
  for (int i = 0; i < 100000; ++i) css += u".a";
  css += u" { }";
  struct Counter : IDocumentHandler {
    size_t terms = 0, selectors = 0;
    void startSelector(const ICssSelectorList&) override { ++selectors; }
    void property(const CssPropertyEntry&, const ICssLexicalUnit& value, bool) override {
      // The whole value arrives in one call, so walking back from its last term has to meet all
      // 200000 terms.
      for (const ICssLexicalUnit* unit = &value; unit; unit = unit->predecessor.get()) ++terms;
    }
  } counter;
  CCssParser parser(counter);
  parser.parseStyleSheet(css.data(), css.size());
  EXPECT_EQ(counter.terms, 200000u);
  // The two are p and the single compound made of all the .a classes.
  EXPECT_EQ(counter.selectors, 2u);
}

}  // namespace
}  // namespace Qorin
