// The rule store, the style-sheet handler and element style resolution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/attribute_words.h"
#include "memory_package.h"
#include "platform/text.h"

namespace Qorin {
namespace {

struct Loaded {
  MemoryPackage package;
  std::unique_ptr<RenderDocument> document;

  // The element with the given id.
  const StyleRecord& style(std::u16string_view id) const {
    for (const auto& node : document->nodes)
      if (const CPellin* element = asElement(node.get()); element && element->id == id) return *element->style;
    throw std::runtime_error("no element " + lumeno::utf16ToUtf8(id));
  }
};

std::unique_ptr<Loaded> load(const std::string& css, const std::string& body) {
  auto loaded = std::make_unique<Loaded>();
  loaded->package.addFile(u"text/s.css", css);
  loaded->package.addFile(u"text/doc.xhtml",
                          "<html><head><link rel='stylesheet' href='s.css'/></head><body>" + body + "</body></html>");
  loaded->document = loaded->package.loadDocument(u"text/doc.xhtml");
  return loaded;
}

COLORREF colorOf(const Loaded& loaded, std::u16string_view id) { return loaded.style(id).font.colorValue; }

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 128, 0), kBlack = 0;

TEST(RuleStore, RulesWithOneSelectorMergeMemberByMember) {
  auto loaded = load("p { color: red; font-weight: bold } p { color: blue }", "<p id='p'>x</p>");
  const RuleStore& rules = *loaded->document->rules;
  ASSERT_EQ(rules.rules().at(u"p").size(), 1u);
  EXPECT_EQ(colorOf(*loaded, u"p"), kBlue);
  EXPECT_EQ(loaded->style(u"p").font.weightValue, 700);
}

TEST(RuleStore, DescendantSelectorsSearchTheAncestors) {
  auto loaded = load("* p { color: green } div p { color: red } .a p { color: blue }",
                     "<div><span><p id='deep'>x</p></span></div><p id='top'>y</p>"
                     "<div class='a b'><p id='twoClasses'>z</p></div><div class='a'><p id='oneClass'>w</p></div>");
  EXPECT_EQ(colorOf(*loaded, u"deep"), kRed);
  EXPECT_EQ(colorOf(*loaded, u"top"), kGreen);  // the body is an ancestor
  EXPECT_EQ(colorOf(*loaded, u"twoClasses"), kBlue);
  EXPECT_EQ(colorOf(*loaded, u"oneClass"), kBlue);
}

TEST(RuleStore, KeysAreLookedUpInAFixedOrder) {
  auto loaded = load(
      "p.c { color: green } .c { color: blue } #x { color: red } p#x { font-weight: bold } "
      ".a.b { color: red } p[title=a] { color: blue } P { font-style: italic }",
      "<p id='x' class='c'>1</p><p id='y' class='a b'>2</p><p id='z' class='b'>3</p>");
  EXPECT_EQ(colorOf(*loaded, u"x"), kGreen);  // class rules come after id rules
  EXPECT_EQ(loaded->style(u"x").font.weightValue, 700);
  EXPECT_EQ(colorOf(*loaded, u"y"), kRed);  // both classes; no title attribute
  EXPECT_EQ(colorOf(*loaded, u"z"), kBlack);
  EXPECT_EQ(loaded->style(u"z").font.italicCode, 0);
}

// A class attribute is a set of classes split at ASCII white space, and a
// compound's classes must all be among them wherever the compound stands
// in a selector; "*" stands for any element.  The element tried has the id
// "t"; classes are compared case and all.
TEST(RuleStore, ClassSelectorsMatchTheClassesOfTheAttribute) {
  struct Case {
    const char* selector;
    const char* body;
    bool matches;
  };
  const Case cases[] = {
      // The element itself.
      {".m.n", "<p id='t' class='m n'>x</p>", true},
      {".m.n", "<p id='t' class='n m'>x</p>", true},
      {".m.n", "<p id='t' class='m'>x</p>", false},
      {".m.n", "<p id='t' class='m m n'>x</p>", true},
      {".m.n", "<p id='t' class='\t m\n\r\fn  '>x</p>", true},
      {".m", "<p id='t' class='x\tm'>x</p>", true},
      {".m", "<p id='t' class='mn'>x</p>", false},
      {".m", "<p id='t' class='M'>x</p>", false},
      {".M.n", "<p id='t' class='m n'>x</p>", false},
      {"p.m.n", "<p id='t' class='n m'>x</p>", true},
      {"div.m.n", "<p id='t' class='m n'>x</p>", false},
      {"*.m", "<p id='t' class='x m'>x</p>", true},
      {"p#t.m", "<p id='t' class='x m'>x</p>", true},
      {"#t.m.n", "<p id='t' class='m'>x</p>", false},
      // Many classes in one compound: every one must be there, in any order.
      {".a.b.c.d.e.f", "<p id='t' class='f x e d\tc b a'>x</p>", true},
      {".a.b.c.d.e.f", "<p id='t' class='a b c e f'>x</p>", false},
      {".a.b.c.d.e.f", "<p id='t' class='a b c dd e f'>x</p>", false},
      {".a.a.a.a.a.b", "<p id='t' class='b a'>x</p>", true},
      {".a.a.a.a.a.b", "<p id='t' class='a a a a a'>x</p>", false},
      // A word of the class attribute by an attribute selector.
      {"[class~=m]", "<p id='t' class='n m n'>x</p>", true},
      {"[class~=m]", "<p id='t' class='mn'>x</p>", false},
      {"p[class~=m].n", "<p id='t' class='n\tm'>x</p>", true},
      {"[class~='m n']", "<p id='t' class='m n'>x</p>", false},
      {".a.b.c.d.e.f p", "<div class='f e d c b a'><p id='t'>x</p></div>", true},
      {".a.b.c.d.e.f p", "<div class='f e d c b'><p id='t'>x</p></div>", false},
      // An ancestor.
      {".w p", "<div class='w z'><p id='t'>x</p></div>", true},
      {".j.k p", "<div class='k'><p id='t'>x</p></div>", false},
      {".j.k p", "<div class='j'><div class='k'><p id='t'>x</p></div></div>", false},
      {".j.k p", "<div class='k\nj'><section><p id='t'>x</p></section></div>", true},
      {"div * p", "<div><span><p id='t'>x</p></span></div>", true},
      {"div * p", "<div><p id='t'>x</p></div>", false},
      // The parent.
      {".a.b > p", "<div class='b a'><p id='t'>x</p></div>", true},
      {".a.b > p", "<div class='a'><p id='t'>x</p></div>", false},
      {"* > .c", "<div><p id='t' class='b c'>x</p></div>", true},
      // The sibling just before.
      {".m.n + p", "<div><i class='n\tm'>i</i><p id='t'>x</p></div>", true},
      {".m.n + p", "<div><i class='m'>i</i><p id='t'>x</p></div>", false},
      {"* + p", "<div><i>i</i><p id='t'>x</p></div>", true},
      {"* + p", "<div><p id='t'>x</p></div>", false},
      // An earlier sibling: both classes on one of them.
      {".m.n ~ p", "<div><i class='m n'>i</i><b>b</b><p id='t'>x</p></div>", true},
      {".m.n ~ p", "<div><i class='m'>i</i><b class='n'>b</b><p id='t'>x</p></div>", false},
      {"h2 ~ * ~ p", "<div><h2>h</h2><i>i</i><p id='t'>x</p></div>", true},
      // Every position of one chain.
      {".x .m.n ~ .d.e > p",
       "<div class='y x'><i class='n m'>i</i><b>b</b><div class='e d'><p id='t'>x</p></div></div>", true},
      {".x .m.n ~ .d.e > p", "<div class='y x'><i class='n m'>i</i><b>b</b><div class='d'><p id='t'>x</p></div></div>",
       false},
  };
  for (const Case& c : cases) {
    auto loaded = load(std::string(c.selector) + " { color: red }", c.body);
    EXPECT_EQ(colorOf(*loaded, u"t"), c.matches ? kRed : kBlack) << c.selector << " on " << c.body;
  }
}

// The class attribute is split into words after its references are
// read: white space written as a reference separates classes as written
// white space does, and a reference inside a word is the character it
// names.
TEST(RuleStore, ClassWordsAreSplitAfterReferencesAreRead) {
  struct Case {
    const char* selector;
    std::string classes;
    bool matches;
  };
  const std::string manyClasses = [] {
    std::string classes;
    for (int i = 0; i < 1000; ++i) classes += "k" + std::to_string(i) + "&#9;";
    return classes + "m";
  }();
  const Case cases[] = {
      {".m.n", "m&#9;n", true},
      {".m.n", "m&#10;n", true},
      {".m.n", "m&#13;n", true},
      {".m.n", "m&#x9;n", true},
      {".m.n", "m&#X0A;n", true},
      {".m.n", "m&#32;n", true},
      {".m", "&#13;&#10;m&#12;", true},
      {".m", "m&#9;n", true},
      {".mn", "m&#9;n", false},
      // Not white space: a word.
      {"[class~='m&n']", "m&amp;n", true},
      {".m", "m&amp;n", false},
      {".m", "m&#65;", false},
      {".mA", "m&#65;", true},
      // What does not resolve stays as written.
      {".m", "m&nonesuch;n", false},
      {"[class~='m&#;n']", "m&#;n", true},
      // A class attribute too long to be copied, split all the same.
      {".m.k999", manyClasses, true},
  };
  for (const Case& c : cases) {
    auto loaded = load(std::string(c.selector) + " { color: red }", "<p id='t' class='" + c.classes + "'>x</p>");
    EXPECT_EQ(colorOf(*loaded, u"t"), c.matches ? kRed : kBlack) << c.selector << " on " << c.classes.substr(0, 40);
  }
}

// A class rule is found however many other class rules the sheet holds
// and whatever its class name holds (dots, a pseudo-element after it),
// while the element's other classes name no rule.
TEST(RuleStore, AClassRuleIsFoundAmongManyOthers) {
  std::string others;
  for (int i = 0; i < 300; ++i) others += ".k" + std::to_string(i) + " { color: blue }\n";
  struct Case {
    const char* selector;
    const char* classes;
    COLORREF color;
  };
  const Case cases[] = {
      // A class the sheet's other rules name.
      {".k257", "x k257 y", kRed},
      {"p.k257", "x k257", kRed},
      {"div.k257", "k257", kBlue},
      // A class beside one they name, and beside none.
      {".n", "x k257 y n", kRed},
      {".n", "x k257 y", kBlue},
      {"p.n", "n", kRed},
      // A dot in the class's name.
      {".a\\.b", "a.b", kRed},
      {".a\\.b", "a b", kBlack},
      {"p.a\\.b", "x a.b", kRed},
      // A class named only by an ancestor's compound.
      {".q .n", "n", kBlack},
  };
  for (const Case& c : cases) {
    auto loaded =
        load(others + c.selector + " { color: red }", std::string("<p id='t' class='") + c.classes + "'>x</p>");
    EXPECT_EQ(colorOf(*loaded, u"t"), c.color) << c.selector << " on " << c.classes;
  }
  // A pseudo-element's rule filed under a class among many.
  for (const char* selector : {".k9::before", "p.n::after", ".a\\.b::before"}) {
    auto loaded = load(others + selector + " { content: 'x' }", "<p id='t' class='n a.b k9'>x</p>");
    const CPellin* element = nullptr;
    for (const auto& node : loaded->document->nodes)
      if (const CPellin* e = asElement(node.get()); e && e->id == u"t") element = e;
    ASSERT_NE(element, nullptr);
    const std::u16string_view pseudo = std::string_view(selector).ends_with("after") ? u"::after" : u"::before";
    EXPECT_EQ(loaded->document->rules->pseudoElementRules(*element, pseudo).size(), 1u) << selector;
  }
}

TEST(RuleStore, AdjacentSiblingSelectorsMatchTheElementJustBefore) {
  auto loaded = load(
      "p + p { color: red } h2 + p.first { color: blue } div.note p + p { color: green } p p { color: black }",
      "<p id='a'>1</p><p id='b'>2</p> text <p id='c'>3</p><div><p id='d'>4</p></div>"
      "<h2>t</h2><p id='e' class='first'>5</p><h2>t</h2><span></span><p id='f' class='first'>6</p>"
      "<div class='note'><p id='g'>7</p><p id='h'>8</p></div>");
  struct Case {
    const char16_t* id;
    COLORREF color;
  };
  const Case cases[] = {
      {u"a", kBlack},  // first of its parent
      {u"b", kRed},
      {u"c", kRed},    // text between siblings does not count
      {u"d", kBlack},  // first inside the div
      {u"e", kBlue},
      {u"f", kBlack},  // a span stands between
      {u"g", kBlack},
      {u"h", kGreen},
  };
  for (const Case& c : cases) EXPECT_EQ(colorOf(*loaded, c.id), c.color) << lumeno::utf16ToUtf8(c.id);
  // "p + p" and "p p" stay two rules.
  EXPECT_EQ(loaded->document->rules->rules().at(u"p").size(), 3u);
}

// Each earlier compound may need a second try further on: the nearest
// element that matches it is not always one the compounds before it fit.
TEST(RuleStore, SelectorsTryEveryEarlierSiblingAndAncestor) {
  auto loaded = load(
      "h2 + p ~ span { color: green } article > div em { color: blue } .a ~ .b + .c { color: red } "
      "h3 ~ q { color: red }",
      "<h2>t</h2><p>1</p><p>2</p><span id='secondTry'>s</span>"
      "<p>3</p><span id='noHeading'>s</span>"
      "<article><div><span><div><em id='nearestDivInSpan'>e</em></div></span></div></article>"
      "<section><i class='a'>a</i><i class='b'>b</i><i class='c' id='chain'>c</i>"
      "<i class='b'>b</i><i class='x'>x</i><i class='c' id='brokenChain'>c</i></section>"
      "<q id='noH3'>q</q><h3>t</h3><q id='afterH3'>q</q>");
  struct Case {
    const char16_t* id;
    COLORREF color;
  };
  const Case cases[] = {
      {u"secondTry", kGreen},                // the nearer p follows a p, the first one the h2
      {u"noHeading", kGreen},                // the first p after the h2 still counts
      {u"nearestDivInSpan", kBlue},          // the nearer div's parent is a span; the outer one's an article
      {u"chain", kRed},
      {u"brokenChain", kBlack},              // an x stands between the b and the c
      {u"noH3", kBlack},
      {u"afterH3", kRed},
  };
  for (const Case& c : cases) EXPECT_EQ(colorOf(*loaded, c.id), c.color) << lumeno::utf16ToUtf8(c.id);
}

// What matching keeps grows with neither elements times rules nor the
// <style> elements met on the way: each element is tried once per compound
// at most (never once per rule that cannot match, nor again after a style
// element), and nothing is held once the document is styled.
TEST(RuleStore, MatchingWorkIsLinearAndReleased) {
  std::string neverMatching, paragraphs, sections, nested;
  for (int i = 0; i < 1000; ++i) neverMatching += "h2.c" + std::to_string(i) + " ~ p { color: red }\n";
  for (int i = 0; i < 300; ++i) paragraphs += "<p>x</p>";
  for (int i = 0; i < 2000; ++i)
    sections += (i % 10 == 0 ? "<style>.s" + std::to_string(i) + " { color: blue }</style>" : "") + "<p>x</p>";
  for (int i = 0; i < 1000; ++i) nested += "<div><p><span>x</span></p></div>";
  struct Case {
    std::string css, body;
    size_t elements;
    size_t mostTried;
  };
  const Case cases[] = {
      {neverMatching, paragraphs, 300, 300},
      {"h1 ~ p { color: red }", "<h1>t</h1>" + sections, 2001, 2 * 2001},
      {"section span { color: red } div > p span { color: blue }", nested, 3000, 2 * 3000},
  };
  for (const Case& c : cases) {
    auto loaded = load(c.css, c.body);
    EXPECT_LE(loaded->document->rules->compoundsTried(), c.mostTried) << c.css.substr(0, 30);
    EXPECT_EQ(loaded->document->rules->matchingAnswersHeld(), 0u) << c.css.substr(0, 30);
  }
}

// A class written again and again, in the attribute or in a compound, is
// read and looked up once: the rules tried stay one per rule and element
// that names it, however long the attribute.
TEST(RuleStore, AClassWrittenManyTimesIsLookedUpOnce) {
  std::string attribute, compound;
  for (int i = 0; i < 2000; ++i) attribute += " a";
  for (int i = 0; i < 1000; ++i) compound += ".a";
  std::string body;
  for (int i = 0; i < 10; ++i) body += "<p class='" + attribute + " b" + attribute + "'>x</p>";
  auto loaded = load(".a { color: red } " + compound + " { font-weight: bold } .b.a.b { font-style: italic }",
                     body + "<p id='t' class='a b" + attribute + "'>y</p>");
  const RuleStore& rules = *loaded->document->rules;
  EXPECT_LE(rules.rulesTried(), 11u * 3);
  EXPECT_EQ(rules.rules().at(u".a")[1]->parts.back().classes, std::vector<std::u16string>{u"a"});
  EXPECT_EQ(colorOf(*loaded, u"t"), kRed);
  EXPECT_EQ(loaded->style(u"t").font.weightValue, 700);
  EXPECT_NE(loaded->style(u"t").font.italicCode, 0);
}

// An element's classes: each once, in the order first written, and each
// found by its whole name, whether they are few (looked through) or many
// (filed in a table sized for the words still to come, and made smaller
// when most of them were written before).
TEST(ClassTokens, HoldEachClassOnceInTheOrderFirstWritten) {
  std::u16string many;
  std::vector<std::u16string> manyOnce;
  for (int i = 0; i < 3000; ++i) {
    manyOnce.push_back(u"c" + lumeno::utf8ToUtf16(std::to_string(i)));
    many += manyOnce.back() + u" c" + lumeno::utf8ToUtf16(std::to_string(i / 2)) + u"\t";
  }
  std::u16string nineThenOneOverAndOver = u"a b c d e f g h i";
  for (int i = 0; i < 2000; ++i) nineThenOneOverAndOver += u" e";
  struct Case {
    std::u16string attribute;
    std::vector<std::u16string> once;
  };
  const Case cases[] = {
      {u"", {}},
      {u" \t\n", {}},
      {u"a", {u"a"}},
      {u"a a b a", {u"a", u"b"}},
      {u"\fb\ta\r\nb ", {u"b", u"a"}},
      {u"a b c d e f g h i a j i k", {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k"}},
      {many, manyOnce},
      {nineThenOneOverAndOver, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"}},
  };
  for (const Case& c : cases) {
    ClassTokens classes;
    classes.read(c.attribute);
    const std::vector<std::u16string> inOrder(classes.inOrder().begin(), classes.inOrder().end());
    EXPECT_EQ(inOrder, c.once) << lumeno::utf16ToUtf8(c.attribute.substr(0, 20));
    for (const std::u16string& name : c.once) EXPECT_TRUE(classes.holds(name)) << lumeno::utf16ToUtf8(name);
    for (std::u16string_view absent : {u"", u"z", u"C0", u"c30000", u"a b"})
      EXPECT_FALSE(classes.holds(absent)) << lumeno::utf16ToUtf8(std::u16string(absent));
  }
}

// A sheet met later (a style element in the body, a link in the body that
// styles every element again) leaves what matching found standing: later
// elements take the new rules, earlier answers stay right.
TEST(RuleStore, AnswersSurviveSheetsMetLater) {
  const std::string start =
      "<html><head><style>h1 ~ p { color: red }</style></head><body>"
      "<p id='before'>0</p><h1>t</h1><p id='a'>1</p>"
      "<style>h1 ~ p { font-weight: bold } h2 ~ p { color: green }</style>"
      "<p id='b'>2</p><h2>u</h2><p id='c' class='x'>3</p>";
  struct Case {
    const char16_t* id;
    COLORREF color;
    int32_t weight;
  };
  struct Document {
    std::string rest;
    std::vector<Case> cases;
  };
  const Document documents[] = {
      {"<p id='d' class='x'>4</p>",
       {{u"before", kBlack, 400}, {u"a", kRed, 400}, {u"b", kRed, 700}, {u"c", kGreen, 700}, {u"d", kGreen, 700}}},
      // The link styles every element again, with every rule so far.
      {"<link rel='stylesheet' href='late.css'/><p id='d' class='x'>4</p>",
       {{u"before", kBlack, 400}, {u"a", kRed, 700}, {u"b", kRed, 700}, {u"c", kBlue, 700}, {u"d", kBlue, 700}}},
  };
  for (const Document& document : documents) {
    Loaded loaded;
    loaded.package.addFile(u"late.css", "h1 ~ p.x { color: blue }");
    loaded.package.addFile(u"doc.xhtml", start + document.rest + "</body></html>");
    loaded.document = loaded.package.loadDocument(u"doc.xhtml");
    for (const Case& c : document.cases) {
      EXPECT_EQ(colorOf(loaded, c.id), c.color) << document.rest << " " << lumeno::utf16ToUtf8(c.id);
      EXPECT_EQ(loaded.style(c.id).font.weightValue, c.weight) << document.rest << " " << lumeno::utf16ToUtf8(c.id);
    }
  }
}

// A test without an operator matches when the attribute is there, whatever
// its value, in no namespace or in the one its prefix names.
TEST(RuleStore, AttributeSelectorsWithoutValueTestPresence) {
  auto loaded = load(
      "@namespace epub \"http://www.idpf.org/2007/ops\"; p[title] { color: red } [epub|type] { color: blue } "
      "span[data-x] { color: green } [lang] { font-weight: bold }",
      "<p id='titled' title=''>a</p><p id='plain'>b</p>"
      "<span xmlns:epub='http://www.idpf.org/2007/ops' epub:type='pagebreak' id='typed'>c</span>"
      "<span id='untyped' type='x'>d</span><span data-x='1' id='data'>e</span><i lang='en' id='lang'>f</i>");
  EXPECT_EQ(colorOf(*loaded, u"titled"), kRed);
  EXPECT_EQ(colorOf(*loaded, u"plain"), kBlack);
  EXPECT_EQ(colorOf(*loaded, u"typed"), kBlue);
  EXPECT_EQ(colorOf(*loaded, u"untyped"), kBlack);
  EXPECT_EQ(colorOf(*loaded, u"data"), kGreen);
  EXPECT_EQ(loaded->style(u"lang").font.weightValue, 700);
}

// The attributes few elements write are kept apart from the element, made
// when the first is set: a selector finds each by its own name, on an
// element that also has others and not on one that has only others, and a
// prefix declared on an ancestor that has no such attribute of its own.
TEST(RuleStore, AttributeSelectorsFindTheRarelyWrittenAttributes) {
  const std::vector<std::string> names = {"style", "name",  "src",   "rel",   "type",
                                          "size",  "color", "align", "width", "height"};
  std::string css = "@namespace epub \"http://www.idpf.org/2007/ops\"; #typed[epub|type~=note] { color: red } ";
  std::string body = "<div xmlns:epub='http://www.idpf.org/2007/ops'><p><span id='typed' epub:type='x note'>t</span>";
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string& other = names[(i + 1) % names.size()];
    css += "#" + name + "[" + name + "='v" + name + "'], #" + other + "-only[" + name + "] { color: red } ";
    body += "<span id='" + name + "' " + other + "='w' " + name + "='v" + name + "'>a</span>";
    body += "<span id='" + other + "-only' " + other + "='v" + other + "'>b</span>";
  }
  auto loaded = load(css, body + "</p></div>");
  EXPECT_EQ(colorOf(*loaded, u"typed"), kRed);
  for (const std::string& name : names) {
    EXPECT_EQ(colorOf(*loaded, lumeno::utf8ToUtf16(name)), kRed) << name;
    EXPECT_EQ(colorOf(*loaded, lumeno::utf8ToUtf16(name + "-only")), kBlack) << name;
  }
}

TEST(RuleStore, ImportantGivesNoPriority) {
  auto loaded = load("p { color: red !important } p { color: blue }", "<p id='p'>x</p>");
  EXPECT_EQ(colorOf(*loaded, u"p"), kBlue);
}

TEST(RuleStore, AppendingMergesBySelectorText) {
  MemoryPackage package;
  package.addFile(u"a.css", "p { color: red } div p { color: blue }");
  package.addFile(u"b.css", "p { font-weight: bold } em { color: green }");
  RuleStore* a = package.loadStyleSheet(u"", u"a.css");
  RuleStore* b = package.loadStyleSheet(u"", u"b.css");
  ASSERT_TRUE(a && b);
  RuleStore combined(u"doc.xhtml", static_cast<const uint8_t*>(nullptr), 0);
  combined.appendStore(*a);
  combined.appendStore(*b);
  combined.appendStore(*b);
  const auto& p = combined.rules().at(u"p");
  ASSERT_EQ(p.size(), 2u);  // "p" and "divp"
  EXPECT_EQ(p[0]->selectorText, u"p");
  EXPECT_EQ(p[0]->style().font.weightValue, 700);
  EXPECT_EQ(p[1]->selectorText, u"divp");
  EXPECT_EQ(p[1]->parts.size(), 2u);
  EXPECT_EQ(combined.rules().at(u"em").size(), 1u);
}

TEST(RuleStore, ASheetImportedOrLinkedAgainIsTakenInOnce) {
  // b.css imported 300 times by a.css, and a.css linked 300 times by the
  // document: each store takes the other's records in once.
  std::string imports, links;
  for (int i = 0; i < 300; ++i) {
    imports += "@import 'b.css';\n";
    links += "<link rel='stylesheet' href='a.css'/>";
  }
  Loaded loaded;
  loaded.package.addFile(u"b.css", "p { color: red } div p { font-weight: bold } em { color: blue }");
  loaded.package.addFile(u"a.css", imports + "h1 { color: green }");
  loaded.package.addFile(u"doc.xhtml", "<html><head>" + links +
                                           "</head><body><h1 id='h'>t</h1><div><p id='p'>x</p>"
                                           "</div></body></html>");
  loaded.document = loaded.package.loadDocument(u"doc.xhtml");
  const RuleStore* a = loaded.package.loadStyleSheet(u"", u"a.css");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->recordsTaken(), 3u);
  EXPECT_EQ(loaded.document->rules->recordsTaken(), 4u);
  EXPECT_EQ(colorOf(loaded, u"p"), kRed);
  EXPECT_EQ(loaded.style(u"p").font.weightValue, 700);
  EXPECT_EQ(colorOf(loaded, u"h"), kGreen);
}

TEST(RuleStore, ManyRulesUnderOneKeyStayApartAndMergeBySelector) {
  // Every rule ends in "p", so all share one key; each selector stays a
  // record of its own and a repeated selector still merges into its record.
  constexpr int kRules = 20000;
  std::string css;
  for (int i = 0; i < kRules; ++i) css += ".c" + std::to_string(i) + " p { color: red }\n";
  css += ".c7 p { color: blue } .c7 p { font-weight: bold }";
  auto loaded = load(css, "<div class='c7'><p id='p'>x</p></div><div class='c8'><p id='q'>y</p></div>");
  const auto& p = loaded->document->rules->rules().at(u"p");
  ASSERT_EQ(p.size(), size_t(kRules));
  EXPECT_EQ(p[7]->selectorText, u".c7p");
  EXPECT_EQ(colorOf(*loaded, u"p"), kBlue);
  EXPECT_EQ(loaded->style(u"p").font.weightValue, 700);
  EXPECT_EQ(colorOf(*loaded, u"q"), kRed);
}

TEST(RuleStore, ALinkedSheetsRecordsAreHeldOnceAndADocumentsMergeLeavesThemAlone) {
  // Two chapters link one sheet; the first merges a style element's rule
  // into the sheet's "p" record.  Each record of the sheet is held once, by
  // the sheet and by every document that took it in; a merge gives the
  // merging document a copy of its own and changes nothing the others see.
  MemoryPackage package;
  package.addFile(u"s.css", "p { color: red } em { color: blue }");
  const std::string link = "<html><head><link rel='stylesheet' href='s.css'/>";
  package.addFile(u"one.xhtml",
                  link + "<style>p { font-weight: bold }</style></head><body><p id='p'>x</p></body></html>");
  package.addFile(u"two.xhtml", link + "</head><body><p id='p'>y</p></body></html>");
  auto one = package.loadDocument(u"one.xhtml");
  auto two = package.loadDocument(u"two.xhtml");
  const RuleStore* sheet = package.loadStyleSheet(u"", u"s.css");
  ASSERT_TRUE(sheet);
  const RuleRecord* sheetP = sheet->rules().at(u"p")[0].get();
  EXPECT_EQ(two->rules->rules().at(u"p")[0].get(), sheetP);
  EXPECT_EQ(one->rules->rules().at(u"em")[0].get(), sheet->rules().at(u"em")[0].get());
  const RuleRecord* oneP = one->rules->rules().at(u"p")[0].get();
  EXPECT_NE(oneP, sheetP);
  EXPECT_EQ(oneP->style().font.weightValue, 700);
  EXPECT_EQ(oneP->style().font.colorValue, kRed);
  EXPECT_EQ(sheetP->style().font.weightValue, 400);
  auto again = package.loadDocument(u"two.xhtml");
  EXPECT_EQ(again->rules->rules().at(u"p")[0]->style().font.weightValue, 400);
}

TEST(StyleSheetHandler, ASelectorListFilesOneRecordPerSelector) {
  auto loaded = load("div p, .note { color: red } @page x { color: blue } @media print { em { color: green } }", "");
  const auto& rules = loaded->document->rules->rules();
  ASSERT_EQ(rules.at(u"p").size(), 1u);
  EXPECT_EQ(rules.at(u"p")[0]->selectorText, u"divp");
  EXPECT_EQ(rules.at(u"p")[0]->parts[0].tag, u"div");
  EXPECT_EQ(rules.at(u".note")[0]->parts[0].classes, std::vector<std::u16string>{u"note"});
  EXPECT_EQ(rules.at(u"em")[0]->style().font.colorValue, kGreen);
  EXPECT_EQ(rules.size(), 3u);
}

// Rules that declare the same share the style it makes, however they are
// written (a list of selectors, blocks apart); a rule merged into by a later
// one of its selector takes a style of its own, and the others keep theirs.
TEST(StyleSheetHandler, BlocksThatDeclareTheSameShareOneStyle) {
  auto loaded = load(
      ".a { color: red } .b { color: red } .c, .d { color: red } .a { font-weight: bold }"
      " .e { color: red; font-weight: bold } .f { font-weight: bold; color: red }",
      "<p id='a' class='a'>x</p><p id='b' class='b'>x</p><p id='c' class='c'>x</p><p id='d' class='d'>x</p>"
      "<p id='e' class='e'>x</p><p id='f' class='f'>x</p>");
  const auto& rules = loaded->document->rules->rules();
  const auto styleOf = [&](std::u16string_view key) { return &rules.at(std::u16string(key))[0]->style(); };
  EXPECT_EQ(styleOf(u".b"), styleOf(u".c"));
  EXPECT_EQ(styleOf(u".b"), styleOf(u".d"));
  EXPECT_NE(styleOf(u".a"), styleOf(u".b"));
  EXPECT_NE(styleOf(u".e"), styleOf(u".b"));
  EXPECT_NE(styleOf(u".e"), styleOf(u".f"));
  for (std::u16string_view id : {u"a", u"b", u"c", u"d", u"e", u"f"}) {
    const bool bold = id == u"a" || id == u"e" || id == u"f";
    EXPECT_EQ(colorOf(*loaded, id), kRed) << lumeno::utf16ToUtf8(std::u16string(id));
    EXPECT_EQ(loaded->style(id).font.weightValue, bold ? 700 : 400) << lumeno::utf16ToUtf8(std::u16string(id));
  }
}

TEST(StyleSheetHandler, FontFacesRegisterWithFamilyAndSourceOnly) {
  auto loaded = load(
      "@font-face { font-family: 'Nanum'; src: url(../fonts/n.ttf) format('truetype') }"
      "@font-face { font-family: 'NoSource' }"
      "p { color: red }",
      "<p id='p'>x</p>");
  EXPECT_TRUE(loaded->package.fontFaces.empty());  // the font file is not in the package
  EXPECT_EQ(colorOf(*loaded, u"p"), kRed);         // a sheet opening with @font-face still works

  MemoryPackage package;
  package.addFile(u"fonts/n.ttf", "font bytes");
  package.addFile(u"text/s.css", "@font-face { font-family: 'Nanum'; src: url(../fonts/n.ttf) }");
  package.loadStyleSheet(u"text/", u"s.css");
  ASSERT_EQ(package.fontFaces.size(), 1u);
  EXPECT_EQ(package.fontFaces[0], std::make_pair(std::u16string(u"Nanum"), std::u16string(u"fonts/n.ttf")));
}

// The code points, weight and style a face serves, as written: wildcards
// stand for their lowest and highest digit, a range that runs backwards or
// past the last code point is left out or cut there.
TEST(StyleSheetHandler, FontFacesKeepTheirRangesWeightAndStyle) {
  MemoryPackage package;
  package.addFile(u"s.css",
                  "@font-face { font-family: Split; src: url(a.ttf); unicode-range: U+0-7F, u+AC00-D7A3, U+4??, "
                  "U+FF-10, U+110000, U+10FF00-FFFFFF }"
                  "@font-face { font-family: Split; src: url(b.ttf); font-weight: bold; font-style: italic }"
                  "@font-face { font-family: Split; src: url(c.ttf); font-weight: 300 }");
  package.loadStyleSheet(u"", u"s.css");
  ASSERT_EQ(package.fontFaceRules.size(), 3u);
  const std::vector<std::pair<char32_t, char32_t>> ranges{
      {0x0, 0x7F}, {0xAC00, 0xD7A3}, {0x400, 0x4FF}, {0x10FF00, 0x10FFFF}};
  EXPECT_EQ(package.fontFaceRules[0].ranges, ranges);
  EXPECT_EQ(package.fontFaceRules[0].weight, 400);
  EXPECT_FALSE(package.fontFaceRules[0].italic);
  EXPECT_TRUE(package.fontFaceRules[1].ranges.empty());
  EXPECT_EQ(package.fontFaceRules[1].weight, 700);
  EXPECT_TRUE(package.fontFaceRules[1].italic);
  EXPECT_EQ(package.fontFaceRules[2].weight, 300);
}

TEST(StyleSheetHandler, ImportCyclesAndLongChainsEnd) {
  MemoryPackage package;
  package.addFile(u"a.css", "@import 'b.css'; @import 'a.css'; p { color: red }");
  package.addFile(u"b.css", "@import url(a.css); em { color: blue }");
  RuleStore* a = package.loadStyleSheet(u"", u"a.css");
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->rules().contains(u"p"));
  EXPECT_TRUE(a->rules().contains(u"em"));
  EXPECT_EQ(package.reads, (std::vector<std::u16string>{u"a.css", u"b.css"}));

  for (int i = 0; i < 40; ++i)
    package.addFile(u"chain" + lumeno::utf8ToUtf16(std::to_string(i)) + u".css",
                    "@import 'chain" + std::to_string(i + 1) + ".css';");
  package.reads.clear();
  EXPECT_TRUE(package.loadStyleSheet(u"", u"chain0.css"));
  EXPECT_EQ(package.reads.size(), kMaxImportDepth);
}

TEST(StyleSheetHandler, ASheetSharedByTwoDocumentsIsReadOnce) {
  MemoryPackage package;
  package.addFile(u"t/s.css", "p { color: red }");
  package.addFile(u"t/a.xhtml", "<link rel='stylesheet' href='s.css'/><p>a</p>");
  package.addFile(u"t/b.xhtml", "<link rel='stylesheet' href='./s.css'/><p>b</p>");
  package.loadDocument(u"t/a.xhtml");
  package.loadDocument(u"t/b.xhtml");
  EXPECT_EQ(package.reads, std::vector<std::u16string>{u"t/s.css"});
}

TEST(ElementStyles, DefaultsInheritanceAndInlineStyles) {
  auto loaded = load("p { text-align: center; color: blue }",
                     "<h1 id='h'>t</h1><p id='p'><span id='s'>a</span><div id='d'>b</div>"
                     "<em id='i' style='color: green; font-weight: bold'>c</em></p>");
  const StyleRecord& h1 = loaded->style(u"h");
  EXPECT_EQ(h1.font.size, u"2em");
  EXPECT_EQ(h1.font.sizePx, 34);
  EXPECT_EQ(h1.font.weightValue, 700);
  EXPECT_EQ(h1.box.displayCode, kDisplayBlock);
  EXPECT_EQ(h1.box.margin[kSideTop], u".67em");
  EXPECT_EQ(h1.box.margin[kSideBottom], u".67em");
  EXPECT_EQ(loaded->style(u"s").text.textAlign, u"");
  EXPECT_EQ(loaded->style(u"s").font.colorValue, kBlue);
  EXPECT_EQ(loaded->style(u"d").text.alignCode, 2);
  EXPECT_EQ(loaded->style(u"i").font.colorValue, kGreen);
  EXPECT_EQ(loaded->style(u"i").font.weightValue, 700);
  EXPECT_EQ(loaded->style(u"i").font.italicCode, 1);
}

TEST(ElementStyles, EveryFormOfABoldWeightReachesTheElement) {
  struct Case {
    const char* css;
    const char* body;
    int32_t weight;
  };
  const Case cases[] = {
      {"h1,h2,h3{font-weight:bold}", "<h2 id='x'>t</h2>", 700},
      {"p.informative{font-weight:bold}", "<p class='informative' id='x'>t</p>", 700},
      {"p{font-weight:600}", "<p id='x'>t</p>", 600},
      {"p{font-weight:700}", "<p id='x'>t</p>", 700},
      {"p{font-weight:900 !important}", "<p id='x'>t</p>", 900},
      {"p{font: bold 1em serif}", "<p id='x'>t</p>", 700},
      {"p{font: 600 1em serif}", "<p id='x'>t</p>", 600},
      {"div{font-weight:800}", "<div><span id='x'>t</span></div>", 800},
      {"h2{font-weight:300}", "<h2 id='x'>t</h2>", 300},
      {"p{font-weight:650}", "<p id='x'>t</p>", 400},
      {"p{font-weight:1000}", "<p id='x'>t</p>", 400},
  };
  for (const Case& c : cases) {
    auto loaded = load(c.css, c.body);
    EXPECT_EQ(loaded->style(u"x").font.weightValue, c.weight) << c.css;
  }
  // A numeric weight in the shorthand is no part of the family.
  EXPECT_EQ(load("p{font: 600 1em serif}", "<p id='x'>t</p>")->style(u"x").font.family, u"serif");
}

// The size, the line height and the families of the font shorthand reach
// the element as the properties written out would, from a sheet or a style
// attribute.
TEST(ElementStyles, TheFontShorthandSetsSizeLineHeightAndFamilies) {
  struct Case {
    const char* css;
    const char* body;
    int32_t size, lineHeight;
    std::u16string_view family;
  } cases[] = {
      {"p{font: 12px/1.5 serif}", "<p id='x'>t</p>", 12, 18, u"serif"},
      {"p{font: 24px/2 serif}", "<p id='x'>t</p>", 24, 48, u"serif"},
      {"p{font: 24px/48px serif}", "<p id='x'>t</p>", 24, 48, u"serif"},
      {"p{font: italic bold 20px / 150% Gentium}", "<p id='x'>t</p>", 20, 30, u"Gentium"},
      {"", "<p id='x' style='font: 16px/2 serif'>t</p>", 16, 32, u"serif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css + std::string(c.body));
    auto loaded = load(c.css, c.body);
    EXPECT_EQ(loaded->style(u"x").font.sizePx, c.size);
    EXPECT_EQ(loaded->style(u"x").font.lineHeightPx, c.lineHeight);
    EXPECT_EQ(loaded->style(u"x").font.family, c.family);
  }
  EXPECT_EQ(load("p{font: 12px/1.5 Georgia, serif}", "<p id='x'>t</p>")->style(u"x").font.family,
            load("p{font-family: Georgia, serif}", "<p id='x'>t</p>")->style(u"x").font.family);
}

TEST(ElementStyles, StyleElementsOfOneDocumentNameShareAStore) {
  MemoryPackage package;
  package.addFile(u"doc.xhtml",
                  "<style>p { color: red }</style><style></style><style>em { color: blue }</style>"
                  "<p id='p'>a<em id='e'>b</em></p>");
  auto document = package.loadDocument(u"doc.xhtml");
  EXPECT_TRUE(document->rules->rules().contains(u"p"));
  EXPECT_TRUE(document->rules->rules().contains(u"em"));
  auto again = package.loadDocument(u"doc.xhtml");
  EXPECT_EQ(again->rules->rules().at(u"p").size(), 1u);
}

TEST(ElementStyles, EachStyleElementsRulesAreTakenInOnce) {
  // 300 style elements of one rule each: the document takes 300 records,
  // not every earlier element's again at each one.
  std::string head;
  for (int i = 0; i < 300; ++i) head += "<style>.c" + std::to_string(i) + " { color: red }</style>";
  MemoryPackage package;
  package.addFile(u"doc.xhtml", head + "<style>p { color: blue }</style><p id='p' class='c9'>x</p>");
  auto document = package.loadDocument(u"doc.xhtml");
  EXPECT_EQ(document->rules->recordsTaken(), 301u);
  EXPECT_EQ(document->rules->rules().size(), 301u);
}

TEST(PackagePaths, ResolveAgainstTheDocumentsFolder) {
  EXPECT_EQ(resolvePath(u"OEBPS/text/", u"../css/a.css"), u"OEBPS/css/a.css");
  EXPECT_EQ(resolvePath(u"OEBPS/", u"./a.css"), u"OEBPS/a.css");
  EXPECT_EQ(resolvePath(u"", u"./a.css"), u"a.css");
  EXPECT_EQ(resolvePath(u"OEBPS/", u"/root.css"), u"root.css");
  EXPECT_EQ(resolvePath(u"a/", u"http://x/y.css"), u"http://x/y.css");
  // As in a URL, ".." at the root stays there (the W3C test ocf-url_link-leaking-relative).
  EXPECT_EQ(resolvePath(u"", u"../up.css"), u"up.css");
  EXPECT_EQ(resolvePath(u"EPUB/", u"../../../../media/a.jpg"), u"media/a.jpg");
}

}  // namespace
}  // namespace Qorin
