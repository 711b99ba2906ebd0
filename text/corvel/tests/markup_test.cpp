// The markup tokenizer: which characters become text nodes, where text
// splits, which elements are made, dropped or closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "memory_package.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// The node list in short: <name> for elements, [text@element] for text,
// </name> for end tags.
std::string compact(const RenderDocument& document) {
  std::string out;
  for (const auto& node : document.nodes) {
    if (!out.empty()) out += ' ';
    if (node->kind == kPellinElement) out += "<" + lumeno::utf16ToUtf8(node->name) + ">";
    if (node->kind == kPellinClose) out += "</" + lumeno::utf16ToUtf8(node->name) + ">";
    if (node->kind == kPellinText) {
      out += "[" + lumeno::utf16ToUtf8(static_cast<const CPellinChunk&>(*node).text);
      if (node->parent) out += "@" + lumeno::utf16ToUtf8(node->parent->name);
      out += "]";
    }
  }
  return out;
}

std::unique_ptr<RenderDocument> parse(MemoryPackage& package, const std::string& xhtml) {
  package.addFile(u"OEBPS/doc.xhtml", xhtml);
  return package.loadDocument(u"OEBPS/doc.xhtml");
}

std::string parsed(const std::string& xhtml) {
  MemoryPackage package;
  return compact(*parse(package, xhtml));
}

struct Case {
  const char* xhtml;
  const char* nodes;
};

const Case kCases[] = {
    // White space: runs collapse, a line break only separates words that follow.
    {"<p>a\n  b</p>", "<p> [a b@p] </p>"},
    {"<p>\n  a</p>", "<p> [a@p] </p>"},
    {"<p><b>a</b>\nb</p>", "<p> <b> [a@b] </b> [b@p] </p>"},
    {"<p><b>a</b> b</p>", "<p> <b> [a@b] </b> [ b@p] </p>"},
    {"<pre>a\n  b</pre>", "<pre> [a\n  b@pre] </pre>"},
    {"<pre>\nx\n</pre><p>a  b</p>", "<pre> [x\n@pre] </pre> <p> [a b@p] </p>"},
    // Sentence marks close text nodes.
    {"<p>One. Two! Three?</p>", "<p> [One.@p] [ Two!@p] [ Three?@p] </p>"},
    // References.
    {"<p>&amp x &amp; &#65;&#x41;&#X41; &bogus; &lt;</p>", "<p> [&amp x & AAA &bogus; <@p] </p>"},
    {"<p>a&amp<b>c</b></p>", "<p> [a&amp@p] <b> [c@b] </b> </p>"},
    {"<p>a\n&amp; b</p>", "<p> [a& b@p] </p>"},
    // A "<" followed by white space disappears and leaves a space; "<>" stays.
    {"<p>a< b<>c</p>", "<p> [a b<>c@p] </p>"},
    // Any end tag closes one level.
    {"<body><div><p>x</div>y</p>z</body>", "<body> <div> <p> [x@p] </div> [y@div] </p> [z@body] </body>"},
    {"</p><p>a</p></p></div>", "<p> [a@p] </p>"},
    // Empty elements.
    {"<p>a<br>b<br/>c</br>d<hr/>e</p>", "<p> [a@p] <br> [b@p] <br> [c@p] [d@p] <hr> [e@p] </p>"},
    {"<span>a <img src='x.png'/> b</span>", "<span> [a @span] <img> [ b@span] </span>"},
    {"<p>a <img src='x.png'/> b</p>", "<p> [a @p] <img> [b@p] </p>"},
    // Dropped elements and what follows them until the next element.
    {"<html><head><title>T</title><meta charset='utf-8'/></head><body><p>x</p></body></html>",
     "<html> <body> <p> [x@p] </p> </body> </html>"},
    {"<body><script/>lost<p>kept</p><script>if (a<b) x();</SCRIPT>gone<p>y</p></body>",
     "<body> <p> [kept@p] </p> <p> [y@p] </p> </body>"},
    {"<body><style>p { color: red }</style>gone<p>x</p></body>", "<body> <p> [x@p] </p> </body>"},
    {"<?xml version='1.0'?><!DOCTYPE html><!-- <p>no</p> --><p>x</p>", "<p> [x@p] </p>"},
    {"<p>a<!-- x -->b</p>", "<p> [a@p] [b@p] </p>"},
    // Text before the first and after the last element is dropped.
    {"before<p>x</p>after", "<p> [x@p] </p>"},
    {"<p>unterminated <b", "<p>"},
    // A drawing inside a page is one picture, in any letter case, closed or not.
    {"<p>a<svg viewBox='0 0 1 1'><g><rect/></g><text>t</text></svg>b</p>", "<p> [a@p] <img> [b@p] </p>"},
    {"<p>a<SVG><rect/></SVG>b</p>", "<p> [a@p] <img> [b@p] </p>"},
    {"<p>a<svg><rect/>", "<p> [a@p] <img>"},
    // A formula makes no elements of its own; its annotation is not text.
    {"<p><math><mi>x</mi><mo>=</mo><annotation>x=</annotation><mn>1</mn></math></p>",
     "<p> <math> [x@math] [=@math] [1@math] </math> </p>"},
    // A script is a sup or sub element; an mfenced's fences and separators
    // are text, set close to what they enclose.
    {"<p><math><msup><mi>x</mi><mn>2</mn></msup><msubsup><mi>y</mi><mi>i</mi><mi>j</mi></msubsup></math></p>",
     "<p> <math> [x@math] <sup> [2@sup] </mn> [y@math] <sub> [i@sub] </mi> <sup> [j@sup] </mi> </math> </p>"},
    {"<p><math><mi>f</mi>\n<mfenced open='[' close=']'>\n<mi>a</mi>\n<mi>b</mi>\n</mfenced>\n<msub><mfenced>"
     "<mi>c</mi></mfenced><mn>1</mn></msub></math></p>",
     "<p> <math> [f@math] [[@math] [a@math] [,@math] [b@math] []@math] [(@math] [c@math] [)@math] <sub> [1@sub] "
     "</mn> </math> </p>"},
    {"<p><math><annotation><mfenced><msup><mi>x</mi><mn>2</mn></msup></mfenced></annotation></math></p>",
     "<p> <math> </math> </p>"},
};

TEST(Tokenizer, BuildsTheNodesOfTheTable) {
  for (const Case& c : kCases) EXPECT_EQ(parsed(c.xhtml), c.nodes) << c.xhtml;
}

TEST(Tokenizer, KeepsTheKnownAttributes) {
  MemoryPackage package;
  auto document = parse(package,
                        "<P ID=' a ' Class=\"b c\" style='' href='ch%202.xhtml#x' src=\"%ED%95%9C.png\" "
                        "width=5 height='6' rel=r type=t size=s color=c align=left name=n data-x='y'/>");
  ASSERT_EQ(document->nodes.size(), 1u);
  const auto& p = static_cast<const CPellin&>(*document->nodes[0]);
  EXPECT_EQ(p.name, u"p");
  EXPECT_EQ(p.id, u"a");
  EXPECT_EQ(p.className(), u"b c");
  EXPECT_EQ(p.href, u"ch 2.xhtml#x");
  const RareElementFields& rare = p.rare();
  EXPECT_EQ(rare.src, u"\uD55C.png");
  EXPECT_EQ(rare.width, u"5");
  EXPECT_EQ(rare.height, u"6");
  EXPECT_EQ(rare.rel.str() + rare.type.str() + rare.size.str() + rare.color.str() + rare.align.str() +
                rare.nameAttribute.str(),
            u"rtscleftn");
  EXPECT_EQ(p.empty, 1);
  EXPECT_FALSE(rare.inlineStyle);
}

TEST(Tokenizer, AnAttributeWithoutEqualsTakesTheNextOneWithIt) {
  MemoryPackage package;
  auto document = parse(package, "<p hidden class='x' id='y'>a</p>");
  const auto& p = static_cast<const CPellin&>(*document->nodes[0]);
  EXPECT_EQ(p.className(), u"");
  EXPECT_EQ(p.id, u"y");
}

TEST(Tokenizer, ImagesGetTheSizeTheHostReports) {
  MemoryPackage package;
  package.imageSizes[u"images/a.png"] = SIZE{30, 40};
  auto document = parse(package, "<p><img src='../images/a.png'/><img src='missing.png'/></p>");
  const auto& sized = static_cast<const CPellin&>(*document->nodes[1]);
  const auto& unsized = static_cast<const CPellin&>(*document->nodes[2]);
  ASSERT_TRUE(sized.rare().imageSize);
  EXPECT_EQ(sized.rare().imageSize->cx, 30);
  EXPECT_EQ(sized.rare().imageSize->cy, 40);
  EXPECT_FALSE(unsized.rare().imageSize);
}

// A drawing inside a page goes to the host whole, as a data: URL: its links
// made paths from the package root, the namespaces the page left to it
// declared, and its own "%" and "#" escaped.
TEST(Tokenizer, InlineDrawingsBecomeDataUrlsWithRootedLinks) {
  MemoryPackage package;
  auto document = parse(package,
                        "<p><svg viewBox=\"0 0 1 1\"><image xlink:href=\"../images/a%20b.png\"/>"
                        "<rect fill=\"#f00\" width=\"50%\"/></svg></p>");
  const auto& drawing = static_cast<const CPellin&>(*document->nodes[1]);
  EXPECT_EQ(drawing.name, u"img");
  EXPECT_EQ(drawing.rare().src,
            u"data:image/svg+xml,<svg xmlns=\"http://www.w3.org/2000/svg\" "
            u"xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 1 1\"><image "
            u"xlink:href=\"/images%252Fa%2520b.png\"/><rect fill=\"%23f00\" width=\"50%25\"/></svg>");
}

TEST(Tokenizer, ProgressIsPolledAndCanCancel) {
  std::string xhtml = "<body>";
  for (int i = 0; i < 2000; ++i) xhtml += "<p>paragraph</p>";
  xhtml += "</body>";
  MemoryPackage package;
  int polls = 0;
  package.progress = [&] { return ++polls < 2; };
  auto document = parse(package, xhtml);
  EXPECT_EQ(polls, 2);
  EXPECT_TRUE(package.cancelled);
  EXPECT_GT(document->nodes.size(), 0u);
  EXPECT_LT(document->nodes.size(), 2000u * 3);
}

// One word much longer than the step at which progress is polled is read
// whole, the host still being asked as it goes, and what ends it (a
// sentence mark, a reference, a tag) still does.
TEST(Tokenizer, AWordLongerThanTheProgressStepIsKeptWholeAndPolledThrough) {
  const std::string word(100000, 'w');
  MemoryPackage package;
  int polls = 0;
  package.progress = [&] { return ++polls > 0; };
  auto document = parse(package, "<p>" + word + "x. " + word + "&amp;y</p>");
  EXPECT_EQ(compact(*document), "<p> [" + word + "x.@p] [ " + word + "&y@p] </p>");
  EXPECT_GE(polls, 20);
}

// A quoted value is taken whole from the text where it stands, however
// long, the host still asked as it goes: the other quote and references
// stay as written, an unquoted start joins the quoted rest, and a value
// that never ends makes nothing.
TEST(Tokenizer, AQuotedValueIsReadWholeAndPolledThrough) {
  std::string longClasses;
  for (int i = 0; i < 5000; ++i) longClasses += " w" + std::to_string(i);
  struct Case {
    std::string xhtml;
    std::u16string id, className;
    std::string nodes;
  };
  const Case cases[] = {
      {"<p id='t' class=\"" + longClasses + " \">x</p>", u"t", lumeno::utf8ToUtf16(longClasses.substr(1)),
       "<p> [x@p] </p>"},
      {"<p id=t class='a \"b\" &amp; c'>x</p>", u"t", u"a \"b\" & c", "<p> [x@p] </p>"},
      {"<p id=x\"y z\" class=a>x</p>", u"xy z", u"a", "<p> [x@p] </p>"},
      {"<p id=t class=a\"" + longClasses + "\">x</p>", u"t", u"a" + lumeno::utf8ToUtf16(longClasses), "<p> [x@p] </p>"},
      {"<p id='t' class='a" + longClasses, u"", u"", ""},
      {std::string("<p id='t' class='a") + '\0' + "b'>x</p>", u"", u"", ""},
  };
  for (const Case& c : cases) {
    MemoryPackage package;
    int polls = 0;
    package.progress = [&] { return ++polls > 0; };
    auto document = parse(package, c.xhtml);
    EXPECT_EQ(compact(*document), c.nodes) << c.xhtml.substr(0, 40);
    if (document->nodes.empty()) continue;
    const auto& p = static_cast<const CPellin&>(*document->nodes[0]);
    EXPECT_EQ(p.id, c.id) << c.xhtml.substr(0, 40);
    EXPECT_EQ(p.className(), c.className) << c.xhtml.substr(0, 40);
    EXPECT_GE(polls, int(c.xhtml.size() / 8192)) << c.xhtml.substr(0, 40);
  }
}

// Past the cap no element is made, so a hundred thousand nested elements
// (a hostile book nests a million) cost what a thousand do; their text and
// pictures stay, in the element open at the cap.
TEST(Tokenizer, NestingDeeperThanTheCapMakesNoElements) {
  for (const char* open : {"<span>", "<div>"}) {
    std::string xhtml;
    for (int i = 0; i < 100000; ++i) xhtml += open;
    xhtml += "deep<img src='a.png'/>";
    for (int i = 0; i < 100000; ++i) xhtml += std::string("</") + (open + 1);
    xhtml += "<p>after</p>";
    MemoryPackage package;
    auto document = parse(package, xhtml);
    int deepest = 0, elements = 0;
    for (const auto& node : document->nodes) {
      if (const CPellin* element = asElement(node.get())) {
        deepest = std::max<int>(deepest, element->depth);
        ++elements;
      }
    }
    EXPECT_EQ(deepest, kMaxNestingDepth) << open;  // the picture
    EXPECT_EQ(elements, kMaxNestingDepth + 2) << open;  // with the picture and the last paragraph
    const std::string nodes = compact(*document);
    EXPECT_NE(nodes.find("[deep@" + std::string(open + 1, open + std::strlen(open) - 1) + "] <img>"),
              std::string::npos)
        << open;
    // Every end tag closes an element open, as far as there are any.
    EXPECT_TRUE(nodes.ends_with(" <p> [after@p] </p>")) << open;
    const auto last = std::find_if(document->nodes.rbegin(), document->nodes.rend(),
                                   [](const auto& node) { return asElement(node.get()) != nullptr; });
    EXPECT_EQ(asElement(last->get())->depth, 0) << open;
  }
}

TEST(Tokenizer, ALateLinkRefreshesEndTagsAndPixelSizes) {
  MemoryPackage package;
  package.addFile(u"OEBPS/late.css", "div { display: inline } html { font-size: 200% }");
  auto document =
      parse(package, "<html><body><div>a</div><link rel='StyleSheet' href='late.css'/><div>b</div></body></html>");
  const auto* html = asElement(document->nodes[0].get());
  EXPECT_EQ(html->style->font.sizePx, 34);
  for (const auto& node : document->nodes) {
    if (node->kind == kPellinClose && node->name == u"div") {
      EXPECT_EQ(static_cast<const CPellinClose&>(*node).displayCode, kDisplayInline);
    }
  }
}

}  // namespace
}  // namespace Qorin
