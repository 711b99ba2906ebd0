// The parser's behaviour on every quirk the readers of replies, package
// documents and the manifest rely on, as text -> tree dump tables.
#include <gtest/gtest.h>

#include <atomic>

#include "tree_dump.h"

namespace lumeno {
namespace {

using testing::parseAndDump;

struct Case {
  const char* xml;
  const char* dump;
};

void expectDumps(const Case* begin, const Case* end, const char16_t* rootTag = nullptr) {
  for (const Case* c = begin; c != end; ++c) EXPECT_EQ(parseAndDump(c->xml, rootTag), c->dump) << c->xml;
}

TEST(XmlParser, AttributesAndTexts) {
  const Case cases[] = {
      {R"(<a x="1" y z='2'/>)", "a[x=1,y,z=2]"},
      {R"(<a t='say "hi"' u="it's"/>)", R"(a[t=say "hi",u=it's])"},
      {R"(<a t=bare/>)", "a[t=bare]"},
      {"<a>  hello\n world \t</a>", R"(a{"hello
 world"})"},
      {"<a>x<b/>y</a>", R"(a{"x",b,"y"})"},
      {"<a>one <!-- note --> two</a>", R"(a{"onetwo"})"},
      {"<a>x<!--c--><b/></a>", R"(a{"x",<!--c-->,b})"},
      {"<a><b/><c/>x<![CDATA[d]]><e/></a>", R"(a{b,c,"x",<![CDATA[d]]>,e})"},
      {"<a><!--c-->x<b/>y</a>", R"(a{<!--c-->,"x",b,"y"})"},
      {"<a><![CDATA[<b>&x]]></a>", "a{<![CDATA[<b>&x]]>}"},
      {"<a><![CDATA[]]></a>", "a"},
      // An unclosed quote before the next "<" is plain text starting with the quote.
      {R"(<a href="x><b/></a>)", R"(a[href="x]{b})"},
  };
  expectDumps(std::begin(cases), std::end(cases));
}

TEST(XmlParser, EntitiesAndReferences) {
  const Case cases[] = {
      {"<a>&AMP;&lt;&Gt;&quot;&apos;</a>", R"(a{"&<>"'"})"},
      {"<a>&#65;&#x42;&#X43;&#xe9;</a>", R"(a{"ABCé"})"},
      {"<a>&#x1F600;&#128512;</a>", R"(a{"😀😀"})"},
      {R"(<a t="&quot;q&quot; &amp; &#x41;"/>)", R"(a[t="q" & A])"},
      {"<a>x & y</a>", "EMPTY"},
      {R"(<a v="x&y"/>)", "EMPTY"},
      {"<a>&nbsp;</a>", "EMPTY"},
      {"<a>&#;</a>", "EMPTY"},
      {"<a>&#x;</a>", "EMPTY"},
      {"<a>&#0;</a>", "EMPTY"},
      {"<a>&#12a;</a>", "EMPTY"},
      {"<a>&#65</a>", "EMPTY"},
      {"<a>&#x110000;</a>", "EMPTY"},
      {"<a>&#99999999999999999999;</a>", "EMPTY"},
  };
  expectDumps(std::begin(cases), std::end(cases));
}

// Book documents keep every space of their content and pass unknown
// references through as written; the two options act independently.
TEST(XmlParser, ContentOptionsKeepTextAsWritten) {
  struct OptionCase {
    XmlParseOptions options;
    const char* xml;
    const char* dump;
  };
  const XmlParseOptions keep{.keepWhitespace = true};
  const XmlParseOptions literal{.predefinedEntitiesOnly = true};
  const XmlParseOptions both{.keepWhitespace = true, .predefinedEntitiesOnly = true};
  const OptionCase cases[] = {
      {keep, "<a> <b/>\n\t<c/> x </a>", "a{\" \",b,\"\n\t\",c,\" x \"}"},
      {keep, "<a>&#65;</a>", R"(a{"A"})"},
      {keep, "<a>&nbsp;</a>", "EMPTY"},
      {literal, "<a> x &nbsp; &#65; &lt; </a>", R"(a{"x &nbsp; &#65; <"})"},
      {literal, R"(<a v="&copy;&amp;"/>)", R"(a[v=&copy;&])"},
      {both, "<a> &#x41; &amp; <b/> </a>", R"(a{" &#x41; & ",b," "})"},
  };
  for (const OptionCase& c : cases) EXPECT_EQ(parseAndDump(c.xml, c.options), c.dump) << c.xml;
}

// A reader on a worker gives a long document up by its stop flag: the
// parse then ends as malformed input does, never with a partial tree.
TEST(XmlParser, AStopFlagEndsTheParseWithTheEmptyNode) {
  std::atomic<bool> stop = false;
  const XmlParseOptions stoppable{.stop = &stop};
  EXPECT_EQ(parseAndDump("<r><a/><b/></r>", stoppable), "r{a,b}");
  stop = true;
  EXPECT_EQ(parseAndDump("<r><a/><b/></r>", stoppable), "EMPTY");
}

TEST(XmlParser, ForgivenAndFatalStructure) {
  const Case cases[] = {
      // b left open is closed by a's end tag (tolerated).
      {"<r><a><b></a></r>", "r{a{b}}"},
      // Elements left open at the end of input are kept.
      {"<r><a>text", R"(r{a{"text"}})"},
      // End tags match ignoring case, and only whole names.
      {"<Row></ROW >", "Row"},
      {"<a></ab></a>", "EMPTY"},
      // An end tag matching nothing open is fatal ...
      {"<r><a></x></a></r>", "EMPTY"},
      // ... but after the last top-level element it ends the document.
      {"<r/></x><b/>", "r"},
      {"<r/>tail</x><b/>", R"(#{r,"tail"})"},
      {"<a><></a>", "EMPTY"},
      {"<a></a b>", "EMPTY"},
      {"<a></>", "EMPTY"},
      {R"(<a "x"/>)", "EMPTY"},
      {"<a b==c/>", "EMPTY"},
      {"<a><!-- open</a>", "EMPTY"},
      {"<a><![CDATA[open</a>", "EMPTY"},
      {"", "#"},
      {"just text", R"(#{"just text"})"},
  };
  expectDumps(std::begin(cases), std::end(cases));
}

TEST(XmlParser, TopNodeDeclarationsAndRawSections) {
  const Case cases[] = {
      {"  \n<a/>\n  ", "a"},
      {"x <a/>", R"(#{"x",a})"},
      {"<a/><b/>", "#{a,b}"},
      {R"(<?xml version="1.0" encoding="UTF-8"?><root/>)", "?xml[version=1.0,encoding=UTF-8]{root}"},
      {"<?xml version=1.0?><r/>", "?xml[version=1.0]{r}"},
      {R"(<r><?pi x="1"?><a/></r>)", "r{?pi[x=1],a}"},
      {"<!-- c --><r/>", "#{<!-- c -->,r}"},
      {"<!DOCTYPE html><html/>", "#{<!DOCTYPE html>,html}"},
      {R"(<!DOCTYPE r [<!ENTITY e "x">]><r/>)", R"(#{<!DOCTYPE r [<!ENTITY e "x">]>,r})"},
      {"<r><pre>a &amp; <b/></pre></r>", R"(r{pre{"a &",b}})"},
      {"<r><PRE>a & <b/></PRE></r>", "r{<PRE>a & <b/></PRE>}"},
  };
  expectDumps(std::begin(cases), std::end(cases));
}

TEST(XmlParser, RootTagPicksTheWantedElement) {
  const Case cases[] = {
      {R"(<?xml version="1.0"?><root><row/></root>)", "root{row}"},
      {"<ROOT/>", "ROOT"},
      {"<other><root/></other>", "root"},
      {"<other><x><root/></x></other>", "EMPTY"},
      {"x <root/>", "root"},
      {"<a/><root/>", "root"},
      {"", "EMPTY"},
  };
  expectDumps(std::begin(cases), std::end(cases), u"root");
}

TEST(XmlParser, NullTextGivesTheEmptyNode) { EXPECT_TRUE(XmlNode::parse(nullptr).isEmpty()); }

std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<e>";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "</e>";
  return text;
}

TEST(XmlParser, NestingDeeperThanAThousandElementsIsRefused) {
  EXPECT_NE(parseAndDump(nested(1000)), "EMPTY");
  EXPECT_EQ(parseAndDump(nested(1001)), "EMPTY");
  std::string unclosed;
  for (int i = 0; i < 100000; ++i) unclosed += "<a>";
  EXPECT_EQ(parseAndDump(unclosed), "EMPTY");
}

TEST(XmlParser, DeepElementsCanBeDroppedKeepingTheLevelsAbove) {
  auto parse = [](const std::string& text) {
    std::u16string wide(text.begin(), text.end());
    return XmlNode::parse(wide.c_str(), nullptr, XmlDeepElements::Drop);
  };
  // The depth of the deepest element kept, and its texts.
  auto deepest = [](XmlNode node) {
    int depth = 1;
    while (node.childCount() > 0) {
      node = node.childAt(node.childCount() - 1);
      ++depth;
    }
    return depth;
  };
  EXPECT_EQ(deepest(parse(nested(1000))), 1000);
  EXPECT_EQ(deepest(parse(nested(1001))), 1000);
  // A million levels cost no stack; whatever follows the dropped part at a
  // level that is kept is read as usual.
  std::string inner;
  for (int i = 0; i < 5; ++i) inner += "<d a='1'><!-- <e> --><![CDATA[</d>]]><?pi x?><b/>t</d>";
  std::string text = nested(999);
  text.insert(999 * 3 + 1, "<deep>" + nested(1000000) + inner + "</deep><kept/>after");
  XmlNode root = parse(text);
  ASSERT_FALSE(root.isEmpty());
  XmlNode level = root;
  for (int i = 1; i < 999; ++i) level = level.childAt(0);
  EXPECT_EQ(level.childCount(), 2);  // the dropped "deep" element leaves "kept"
  EXPECT_EQ(std::u16string(level.childAt(0).name()), u"deep");
  EXPECT_EQ(level.childAt(0).childCount(), 0);
  EXPECT_EQ(std::u16string(level.childAt(1).name()), u"kept");
  ASSERT_EQ(level.textCount(), 2);
  EXPECT_EQ(std::u16string(level.textAt(1)), u"after");
  // Unclosed to the end: the open elements close there.
  std::string unclosed;
  for (int i = 0; i < 100000; ++i) unclosed += "<a>";
  EXPECT_EQ(deepest(parse(unclosed)), 1000);
}

}  // namespace
}  // namespace lumeno
