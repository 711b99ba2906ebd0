// The document walk: text rules inside and outside paragraphs, styles and
// flags by "role" and "type", footnotes, anchors and page anchors, links,
// the contents range, pictures, special characters, metadata, book-type
// changes, the cover, and damaged documents.
#include <gtest/gtest.h>

#include "xmlbook_testing/book_builder.h"

namespace Qorin {
namespace {

using testing::ParseBook;
using testing::Shape;
using testing::u16;
using testing::u8;

TEST(QzxParse, TextRulesInsideAndOutsideParagraphs) {
  struct Case {
    const char* document;
    const char* shape;
  };
  const Case cases[] = {
      // Source indentation outside paragraphs: line feeds and tabs vanish,
      // every space is one Space.
      {"<b><x>a</x>\n\t  <x>b</x></b>", "a  b"},
      // Inside a paragraph a line feed breaks the line, spaces after it are
      // fixed, a tab is a Tab; the paragraph's end adds a break and indent.
      {"<b><p>x\n  y\tz</p></b>", "x/>~~y^z/>"},
      {"<b><title>t</title><p> a</p></b>", "t/>~a/>"},
      {"<b><p>a\r\nb</p></b>", "a/>b/>"},
      // The root's own text before its first child is not content; between
      // and after its children it is.
      {"<b>skip<x>a</x>mid<x>b</x>end</b>", "amidbend"},
      {"<b/>", ""},
      // Only the five predefined entities are decoded; character-data
      // sections of leaf elements are text.
      {"<b><x>&lt;&amp;&gt; &nbsp;&#65;</x></b>", "<&> &nbsp;&#65;"},
      {"<b><x><![CDATA[<y>]]></x></b>", "<y>"},
      {"<b><x>a<!-- note -->b</x></b>", "ab"},
      // Special characters and pictures.
      {R"(<b><xcharacter comment=" NewPage "/><xcharacter comment="tab"/><xcharacter comment="space"/><xcharacter comment="x"/></b>)",
       "#^~"},
      {R"(<b><fig uri="a.png" sizex="20pt" sizey="10"/><fig uri="m.SWF" sizex="5" sizey="0"/><fig uri="" sizex="1" sizey="1"/><fig uri="z.png" sizex="0" sizey="0"/></b>)",
       "@$"},
      // Only "fig" and "xcharacter" written exactly so act; "Fig" or a fig
      // with child elements is text like any other.
      {R"(<b><Fig uri="a.png" sizex="2" sizey="2">F</Fig><fig uri="a.png" sizex="2" sizey="2">k<i>g</i></fig><XCharacter comment="tab">X</XCharacter></b>)",
       "FkgX"},
  };
  for (const Case& c : cases) {
    auto book = ParseBook(c.document);
    ASSERT_TRUE(book) << c.document;
    EXPECT_EQ(Shape(*book), c.shape) << c.document;
  }
}

TEST(QzxParse, RoleAndTypeGiveStyleAndFlags) {
  auto book = ParseBook(
      R"(<b><x role="Heading" type="underline">h<y>i<z type="bold italic">j</z></y><w role="nothing">k</w></x><p role="heading">q
 r</p></b>)",
      "heading{font-size:12pt;}\nother{font-weight:bold;}");
  ASSERT_TRUE(book);
  ASSERT_EQ(Shape(*book), "hijkq/>~r/>");
  struct Expected {
    int style;
    int flags;
  };
  const Expected expected[] = {{1, 0x04}, {1, 0x04}, {1, 0x03}, {0, 0x04}, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}};
  ASSERT_EQ(book->objects.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(book->objects[i].style, expected[i].style) << i;
    EXPECT_EQ(book->objects[i].flags, expected[i].flags) << i;
  }
  EXPECT_EQ(QzxBook::FlagsOfType(u"bold center line-through right Italic"), 0x01 | 0x10 | 0x08 | 0x20);
  EXPECT_EQ(QzxBook::FlagsOfType(u"underlined"), 0x04);
}

TEST(QzxParse, FootnoteMarkKeepsFlagsAndBodyIsHidden) {
  auto book = ParseBook(R"(<b><p type="center">a<footnote>n<i type="right">o</i></footnote>c</p></b>)");
  ASSERT_TRUE(book);
  ASSERT_EQ(Shape(*book), "a*no/>c/>");
  // The paragraph's own break takes the flags of the level around it.
  const int flags[] = {0x10, 0x10, 0x80, 0xA0, 0x80, 0x80, 0x10, 0, 0};
  for (size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(book->objects[i].flags, flags[i]) << i;
  EXPECT_EQ(book->FootnoteEnd(2), 5);
  EXPECT_EQ(book->FootnoteEnd(6), 5);  // not hidden: the index before it
}

TEST(QzxParse, AnchorsPageAnchorsLinksAndContents) {
  auto book = ParseBook(R"(<b><toc><p><xref idref="c1">One</xref></p></toc>
<x id=" c1 ">A<uri ulink="http://example.invalid/">L<i>k</i></uri>z</x>
<x id="_QZ.PAGE.12">P<figref comment="file01.mp3">clip</figref><figref comment="file.mp3">no</figref></x>
<xref idref="">none</xref><uri ulink="a"><xref idref="b">in</xref>out</uri></b>)");
  ASSERT_TRUE(book);
  ASSERT_EQ(book->anchors.size(), 2u);
  EXPECT_EQ(u8(book->anchors[0].id), "c1");
  EXPECT_EQ(book->FindAnchor(u"C1"), 5);
  EXPECT_EQ(book->FindAnchor(u"none"), -1);
  ASSERT_EQ(book->pageAnchors.size(), 1u);
  EXPECT_EQ(u8(book->PageAnchor(0).id), "_QZ.PAGE.12");
  EXPECT_EQ(book->tocStart, 0);
  EXPECT_EQ(book->tocEnd, 4);  // "One" and its paragraph's break and indent

  struct ExpectedLink {
    uint8_t kind;
    const char* target;
    const char* text;
  };
  const ExpectedLink links[] = {
      {kQzxInternalLink, "c1", "One"},
      {kQzxExternalLink, "http://example.invalid/", "Lk"},
      {kQzxClipLink, "file01.mp3", "clip"},
      {kQzxExternalLink, "a", "in"},  // the inner link's end ends the outer mark too
      {kQzxInternalLink, "b", "in"},
  };
  ASSERT_EQ(book->links.size(), std::size(links));
  for (size_t i = 0; i < std::size(links); ++i) {
    EXPECT_EQ(book->links[i].kind, links[i].kind) << i;
    EXPECT_EQ(u8(book->links[i].target), links[i].target) << i;
    EXPECT_EQ(u8(book->GetLinkText(book->links[i].firstObject)), links[i].text) << i;
  }
  // The inner link's end ends the mark: "out" is not marked.
  const std::string shape = Shape(*book);
  const size_t out = shape.rfind("out");
  EXPECT_EQ(book->objects[out].linkMark, 0);
  EXPECT_EQ(book->objects[shape.find("z")].linkMark, 0);
  EXPECT_EQ(book->objects[shape.find("k")].linkMark, 1);
}

TEST(QzxParse, MetadataAndBookTypes) {
  auto book = ParseBook(R"(<b><dc:Title> 시험 책 </dc:Title><dc:creator>작가</dc:creator><DC:DATE>2020</DC:DATE>
<dc:language>ko</dc:language><dc:rights><i>r</i></dc:rights><ebook ebksversion="2.1"/>
<x-meta name="isbn13" content="9780000000002"/><x-meta name="ebookpublishdate" content="{EPUBDATE}"/>
<x-meta name="bookpublishdate" content="2019"/><x-meta name="ADULT" content="y"/></b>)");
  ASSERT_TRUE(book);
  EXPECT_EQ(u8(book->info.title), "시험 책");
  EXPECT_EQ(u8(book->info.creator), "작가");
  EXPECT_EQ(u8(book->info.date), "2020");
  EXPECT_EQ(u8(book->info.isbn13), "9780000000002");
  EXPECT_EQ(u8(book->info.bookpublishdate), "2019");
  EXPECT_TRUE(book->info.ebookpublishdate.empty());
  EXPECT_TRUE(book->info.rights.empty());  // it has a child element: its text is content
  EXPECT_EQ(u8(book->info.ebksversion), "2.1");
  EXPECT_EQ(book->adult, 1);
  EXPECT_EQ(Shape(*book), "kor");

  struct Case {
    int type;
    const char* format;
    int figures;
    int expectedType;
  };
  const Case cases[] = {
      {5, "application/x-shockwave-flash", 0, 11}, {5, "application/x-shockwave-flash", 2, 13},
      {4, "APPLICATION/XML+IMAGE", 0, 15},          {3, "application/x-shockwave-flash", 2, 12},
      {3, "application/xml+image", 0, 16},          {2, "application/xml+image", 0, 2},
      {6, "text/plain", 0, 6},
  };
  for (const Case& c : cases) {
    std::string document = std::string("<b><dc:format>") + c.format + "</dc:format>";
    for (int i = 0; i < c.figures; ++i) document += R"(<fig uri="movies\m)" + std::to_string(i) + R"(.swf" sizex="9" sizey="9"/>)";
    document += "</b>";
    auto parsed = ParseBook(document, {}, c.type);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->type, c.expectedType) << c.format << " " << c.figures;
    if (c.expectedType == 13) {
      EXPECT_EQ(parsed->flashCount, 2);
      EXPECT_EQ(u8(parsed->mainFlashName), "m0.swf");
    }
  }
}

TEST(QzxParse, CoverDropsEverythingBeforeIt) {
  auto book = ParseBook(R"(<b><x id="early">text <fig uri="a.png" sizex="1" sizey="1"/><uri ulink="u">l</uri></x>
<x id="_qz.page.1">p</x><cover id="c">C</cover><x id="later">after</x></b>)");
  ASSERT_TRUE(book);
  EXPECT_EQ(Shape(*book), "Cafter");
  ASSERT_EQ(book->anchors.size(), 2u);
  EXPECT_EQ(u8(book->anchors[0].id), "c");
  EXPECT_EQ(book->anchors[0].object, 0);
  EXPECT_EQ(book->FindAnchor(u"later"), 1);
  EXPECT_EQ(book->FindAnchor(u"early"), -1);
  EXPECT_TRUE(book->pageAnchors.empty());
  EXPECT_TRUE(book->links.empty());
  EXPECT_TRUE(book->images.empty());
}

TEST(QzxParse, FinishObjectsTrimsTheEndAndParsesOnce) {
  auto book = ParseBook("<b><p>a  \t</p>  </b>");
  ASSERT_TRUE(book);
  EXPECT_EQ(Shape(*book), "a  ^/>  ");
  EXPECT_TRUE(book->FinishObjects());
  EXPECT_EQ(Shape(*book), "a  ^/>/");
  EXPECT_FALSE(book->ParseXml());
  EXPECT_FALSE(book->TextToObjects());

  auto empty = ParseBook("<b/>");
  EXPECT_TRUE(empty->FinishObjects());
  EXPECT_EQ(Shape(*empty), "/");
  empty->pageStarts.push_back(0);
  EXPECT_FALSE(empty->FinishObjects());
}

TEST(QzxParse, ParseSize) {
  struct Case {
    const char* text;
    int32_t size;
  };
  const Case cases[] = {{"", 0}, {" 12pt ", 12}, {"12PT", 12}, {"7px", 7}, {"x", 0}, {"-3", -3}, {"99999999999999", INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(QzxBook::ParseSize(u16(c.text)), c.size) << c.text;
}

TEST(QzxParse, ProgressPerElement) {
  auto book = std::make_unique<QzxBook>();
  ASSERT_TRUE(book->SetDocumentText(u"<b><x>a</x><y><z/></y></b>"));
  std::vector<int32_t> progress;
  EXPECT_TRUE(book->ParseXml([&](int32_t percent) { progress.push_back(percent); }));
  // Four elements; the root is number 1, so the children are 2, 3 and 4.
  EXPECT_EQ(progress, (std::vector<int32_t>{20 + 60 * 2 / 5, 20 + 60 * 3 / 5, 20 + 60 * 4 / 5}));
}

// The book element is the first element that is no declaration; an XML
// declaration holds the rest of the document, and a declaration that holds
// elements must hold the book element.
TEST(QzxParse, TheBookElementLiesPastTheDeclarations) {
  struct Case {
    const char* document;
    const char* shape;  // null: refused
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><b><x>a</x></b>", "a"},
      {"<!-- made by hand --><?xml version=\"1.0\"?>\n<b><x>a</x></b>", "a"},
      {"<?xml version=\"1.0\"?><!DOCTYPE b><?style sheet?><b><x>a</x></b><c><x>z</x></c>", "a"},
      {"lead<b><x>a</x></b><c><x>z</x></c>", "a"},
      {"<?xml version=\"1.0\"?>", nullptr},
      {"<?xml version=\"1.0\"?><?style sheet?>", nullptr},
      {"<?xml version=\"1.0\"?><?style sheet?>text", nullptr},
  };
  for (const Case& c : cases) {
    QzxBook book;
    const bool taken = book.SetDocumentText(u16(c.document));
    EXPECT_EQ(taken, c.shape != nullptr) << c.document;
    if (!taken || !c.shape) continue;
    EXPECT_TRUE(book.ParseXml()) << c.document;
    EXPECT_EQ(Shape(book), c.shape) << c.document;
  }
}

TEST(QzxParse, DamagedDocumentsNeverCrash) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<e>";
  deep += "x";
  for (int i = 0; i < 10000; ++i) deep += "</e>";
  QzxBook tooDeep;
  EXPECT_FALSE(tooDeep.SetDocumentText(u16(deep)));

  // Deeper than the format's 254 levels, within the XML model's limit.
  std::string nested = "<b>";
  for (int i = 0; i < 600; ++i) nested += "<e type=\"bold\">";
  nested += "x";
  for (int i = 0; i < 600; ++i) nested += "</e>";
  nested += "</b>";
  auto book = ParseBook(nested);
  ASSERT_TRUE(book);
  EXPECT_EQ(Shape(*book), "x");
  EXPECT_EQ(book->objects[0].flags, kQzxBold);

  // Unclosed elements are closed at the end of input.
  auto unclosed = ParseBook("<b><p>one<p>two");
  ASSERT_TRUE(unclosed);
  EXPECT_EQ(Shape(*unclosed), "onetwo/>/>");

  QzxBook notXml;
  EXPECT_FALSE(notXml.SetDocumentText(u"just text"));
  EXPECT_FALSE(notXml.SetDocumentText(u"<b x=\"1\" <"));
}

}  // namespace
}  // namespace Qorin
