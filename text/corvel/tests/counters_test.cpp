// CSS counters in generated content: counter-reset and counter-increment on
// elements and pseudo-elements, their scopes, and what counter() and
// counters() write.
#include <gtest/gtest.h>

#include "layout_test_support.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// A document of `body` with `css` in its style element.
std::string documentOf(const std::string& body, const std::string& css) {
  return "<html><head><style>" + css + "</style></head><body>" + body + "</body></html>";
}

std::vector<const CPellin*> elementsNamed(const RenderDocument& document, std::u16string_view name) {
  std::vector<const CPellin*> found;
  for (const auto& node : document.nodes)
    if (const CPellin* element = asElement(node.get()); element && element->name == name) found.push_back(element);
  return found;
}

// The lines' texts, joined by "|".
std::u16string laidOutText(PageLayout& layout) {
  std::u16string text;
  for (const std::u16string& line : lineTexts(layout)) text += (text.empty() ? u"" : u"|") + line;
  return text;
}

TEST(Counters, NumberWhatTheSheetCounts) {
  struct Case {
    std::string css;
    const char* body;
    const char16_t* drawn;
  };
  const Case cases[] = {
      {"body { counter-reset: chapter } h2 { counter-increment: chapter } "
       "h2::before { content: \"Chapter \" counter(chapter) \". \" }",
       "<h2>Alpha</h2><h2>Beta</h2>", u"Chapter 1. Alpha|Chapter 2. Beta"},
      // The increment on the pseudo-element itself; a reset per chapter.
      {"h2 { counter-reset: s } p::before { counter-increment: s; content: counter(s) \" \" }",
       "<h2>A</h2><p>one</p><p>two</p><h2>B</h2><p>one</p>", u"A|1 one|2 two|B|1 one"},
      {"ol { counter-reset: item; list-style-type: none } li { counter-increment: item } "
       "li::before { content: counters(item, \".\") \" \" }",
       "<ol><li>a<ol><li>b</li><li>c</li></ol></li><li>d</li></ol>", u"1 a|1.1 b|1.2 c|2 d"},
      // A reset inside makes a counter of its own, which what follows the
      // resetting element sees too.
      {"div { counter-reset: n } p { counter-increment: n } p::before { content: counter(n) }",
       "<div><p>a</p><div><p>b</p></div><p>c</p></div>", u"1a|1b|2c"},
      {"p { counter-increment: n 5 } p::before { content: counter(n, upper-roman) \" \" counter(n, lower-alpha) }",
       "<p>x</p><p>y</p>", u"V ex|X jy"},
      {"p { counter-reset: n -3 m } p::before { content: counter(n) \"/\" counter(m) \"/\" counter(unset) }",
       "<p>x</p>", u"-3/0/0x"},
      // A hidden element counts nothing; "none" resets nothing.
      {"p { counter-increment: n } p::before { content: counter(n) } div { counter-reset: none }",
       "<p>a</p><p style='display: none'>b</p><div><p>c</p></div>", u"1a|2c"},
      {"p { counter-increment: n 2147483647 } p::before { content: counter(n) }", "<p>a</p><p>b</p>",
       u"2147483647a|2147483647b"},
      {"p { counter-increment: n } p::before { content: counter(n, disc) counter(n, nonsense) }", "<p>a</p>",
       u"\u20221a"},
      // The numbers of nested counters stop before a separator too long to
      // keep the text within bounds.
      {"div { counter-reset: n } p::before { counter-increment: n; content: counters(n, '" + std::string(5000, '-') +
           "') }",
       "<div><div><p>a</p></div></div>", u"0a"},
  };
  for (const Case& c : cases) {
    LayoutFixture withRules(300, 400);
    LaidOutDocument drawn = withRules.layOutBody(c.body, c.css);
    LayoutFixture without(300, 400);
    LaidOutDocument plain = without.layOutBody(c.body);
    EXPECT_EQ(laidOutText(*drawn.layout), c.drawn) << c.css;
    EXPECT_EQ(drawn.layout->totalObjects(), plain.layout->totalObjects()) << c.css;
  }
}

// Each name counter-reset and counter-increment read costs its length from
// the document's generated-text budget, which its generated text shares:
// where the budget runs out the numbers stop, those before stand, and none
// is wrong.  A hundred thousand counters on every paragraph are one copy of
// the names, shared by the paragraphs, and as much reading as the document
// is long.
TEST(Counters, NamesReadArePaidFromTheGeneratedTextBudget) {
  const std::string longName(300, 'n');
  std::string paragraphs;
  for (int i = 0; i < 500; ++i) paragraphs += "<p>x</p>";
  LayoutFixture cut(300, 400);
  const std::string numberedSource = documentOf(
      paragraphs, "p { counter-increment: " + longName + " } p::before { content: counter(" + longName + ") }");
  cut.package.addFile(u"doc.xhtml", numberedSource);
  LaidOutDocument numbered = cut.layOut(u"doc.xhtml");
  const std::vector<std::u16string> lines = lineTexts(*numbered.layout);
  ASSERT_EQ(lines.size(), 500u);
  size_t counted = 0;
  while (counted < lines.size() && lines[counted] != u"x") {
    EXPECT_EQ(lines[counted], lumeno::utf8ToUtf16(std::to_string(counted + 1)) + u"x");
    ++counted;
  }
  EXPECT_GT(counted, 0u);
  EXPECT_LT(counted, lines.size());
  for (size_t i = counted; i < lines.size(); ++i) EXPECT_EQ(lines[i], u"x") << i;
  const RenderDocument& document = *numbered.document;
  EXPECT_LE(document.generatedTextUnits + document.counters.spent(), numberedSource.size());

  std::string names;
  for (int i = 0; i < 100000; ++i) names += " c" + std::to_string(i);
  LayoutFixture many(300, 400);
  const std::string hostileSource =
      documentOf(paragraphs, "body { counter-reset:" + names + " } p { counter-increment:" + names +
                                 " } p::before { content: counter(c99999) \" \" }");
  many.package.addFile(u"doc.xhtml", hostileSource);
  LaidOutDocument hostile = many.layOut(u"doc.xhtml");
  const RenderDocument& book = *hostile.document;
  EXPECT_LE(book.generatedTextUnits + book.counters.spent(), hostileSource.size());
  EXPECT_EQ(hostile.layout->totalObjects(), 500);
  const std::vector<const CPellin*> kept = elementsNamed(book, u"p");
  ASSERT_EQ(kept.size(), 500u);
  EXPECT_EQ(std::u16string_view(kept.front()->style->box.counterIncrement).data(),
            std::u16string_view(kept.back()->style->box.counterIncrement).data());
}

// A sheet linked in the body styles every element again: the counters start
// over instead of going on from where the first styling left them.
TEST(Counters, StartOverWhenALateSheetRestylesTheDocument) {
  LayoutFixture fixture(300, 400);
  fixture.package.addFile(u"late.css", "p { color: red }");
  fixture.package.addFile(
      u"doc.xhtml",
      "<html><head><style>p { counter-increment: n } p::before { content: counter(n) }</style></head><body>"
      "<p>a</p><p>b</p><link rel='stylesheet' href='late.css'/><p>c</p></body></html>");
  LaidOutDocument drawn = fixture.layOut(u"doc.xhtml");
  EXPECT_EQ(laidOutText(*drawn.layout), u"1a|2b|3c");
}

}  // namespace
}  // namespace Qorin
