// Documents of the shapes the readers meet: a store reply, an EPUB
// container, package document and navigation map, and the update manifest.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "tree_dump.h"

namespace lumeno {
namespace {

// Parses whole sample documents and follows the paths a reader would take through them: pick the
// root by its tag, step down with findChild or nthChild, then compare an attribute or text. The
// helpers turn results into UTF-8, so expectations can be written as plain literals. They give
// "(null)" for a null pointer, which keeps a missing value distinct from an empty one and lets a
// broken lookup show up as a failed comparison.
std::string attribute(const XmlNode& node, const char16_t* name) {
  const char16_t* value = node.attribute(name);
  return value ? utf16ToUtf8(value) : "(null)";
}
std::string text(const XmlNode& node) { return node.text() ? utf16ToUtf8(node.text()) : "(null)"; }

XmlNode parse(std::string_view utf8, const char16_t* rootTag = nullptr) {
  // This buffer is gone once the function returns, while the tests go on reading the node, so they
  // rely on the tree not pointing into its input.
  const std::u16string wide = utf8ToUtf16(utf8);
  return XmlNode::parse(wide.c_str(), rootTag);
}

TEST(XmlDocuments, StoreReplyRows) {
  XmlNode root = parse(R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <error_num>0</error_num>
  <error_message><![CDATA[]]></error_message>
  <row book_num="000123456" split_num="001" title="봄 &amp; 여름" file_type="A"/>
  <row book_num="000123457" split_num="002" title="가을" file_type="D"/>
</root>)",
                       u"root");
  // With the root tag given, the handle is the root element itself; without it the top node would
  // be the xml declaration, with root as its child.
  ASSERT_FALSE(root.isEmpty());
  EXPECT_EQ(text(root.findChild(u"error_num")), "0");
  EXPECT_EQ(root.countChildren(u"row"), 2);
  // The reference in the attribute value is decoded, so "&amp;" in the source is compared as a
  // single "&".
  EXPECT_EQ(attribute(root.nthChild(u"row", 0), u"title"), "봄 & 여름");
  // Attribute names match ignoring case: FILE_TYPE finds file_type on the second row.
  EXPECT_EQ(attribute(root.nthChild(u"row", 1), u"FILE_TYPE"), "D");
  // An HTML page in place of a reply is well formed, but neither html nor body is the wanted root,
  // so the caller gets the empty node.
  EXPECT_TRUE(parse("<html><body>error</body></html>", u"root").isEmpty());
}

TEST(XmlDocuments, EpubContainer) {
  XmlNode container = parse(R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles>
    <rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>
  </rootfiles>
</container>)",
                            u"container");
  // The steps can be chained without checks because an empty node answers findChild with another
  // empty node; a missing step ends as "(null)" here.
  EXPECT_EQ(attribute(container.findChild(u"rootfiles").findChild(u"rootfile"), u"full-path"), "OEBPS/content.opf");
}

TEST(XmlDocuments, PackageDocument) {
  XmlNode package = parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" unique-identifier="bookid" version="2.0">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:title>작은 책</dc:title>
    <dc:creator opf:role="aut">홍길동</dc:creator>
    <dc:language>ko</dc:language>
    <meta name="cover" content="cover-image"/>
  </metadata>
  <manifest>
    <item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>
    <item id="ch1" href="Text/ch1.xhtml" media-type="application/xhtml+xml"/>
  </manifest>
  <spine toc="ncx"><itemref idref="ch1"/></spine>
</package>)",
                          u"package");
  XmlNode metadata = package.findChild(u"metadata");
  // The prefix is matched as part of the name, with no namespace lookup; the opf prefix below is
  // not even declared in this document.
  EXPECT_EQ(text(metadata.findChild(u"dc:title")), "작은 책");
  EXPECT_EQ(attribute(metadata.findChild(u"DC:CREATOR"), u"opf:role"), "aut");
  // A negative index picks the last match, here the second of two items, so the href is the
  // chapter's and not toc.ncx.
  EXPECT_EQ(attribute(package.findChild(u"manifest").nthChild(u"item", -1), u"href"), "Text/ch1.xhtml");
  EXPECT_EQ(attribute(package.findChild(u"spine"), u"toc"), "ncx");
}

TEST(XmlDocuments, NavigationMap) {
  XmlNode ncx = parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE ncx PUBLIC "-//NISO//DTD ncx 2005-1//EN" "http://www.daisy.org/z3986/2005/ncx-2005-1.dtd">
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
  <head><meta name="dtb:uid" content="id"/></head>
  <docTitle><text>작은 책</text></docTitle>
  <navMap>
    <navPoint id="n1" playOrder="1">
      <navLabel><text>1장</text></navLabel><content src="Text/ch1.xhtml"/>
      <navPoint id="n2" playOrder="2">
        <navLabel><text>1.1 시작</text></navLabel><content src="Text/ch1.xhtml#s1"/>
      </navPoint>
    </navPoint>
  </navMap>
</ncx>)",
                      u"ncx");
  // The declaration and the DOCTYPE come before ncx in the input, yet the root tag leads straight
  // to the element, so the path starts at navMap.
  XmlNode first = ncx.findChild(u"navMap").findChild(u"navPoint");
  EXPECT_EQ(text(first.findChild(u"navLabel").findChild(u"text")), "1장");
  // The search starts from the outer navPoint, so the same name now finds the one inside it. The
  // "#s1" in its src and its playOrder of 2 tell the two apart.
  XmlNode nested = first.findChild(u"navPoint");
  EXPECT_EQ(attribute(nested.findChild(u"content"), u"src"), "Text/ch1.xhtml#s1");
  EXPECT_EQ(attribute(nested, u"playOrder"), "2");
}

TEST(XmlDocuments, UpdateManifest) {
  const char* manifest = R"(<?xml version="1.0" encoding="utf-8"?>
<PARVO>
  <notice url="http://update.example/pc/lumeno/notice.htm"/>
  <loader>
    <files base_url="http://update.example/pc/loader" destDir="$CSIDL_PROGRAM_FILES\lumeno\lumeno">
      <file name="OrvikLoader" uri="bin/OrvikLoader" version="1.0.0.2" size="1024" md5="0cc175b9c0f1b6a831c399e269772661"/>
    </files>
  </loader>
  <productlist>
    <product name="lumeno">
      <files base_url="http://update.example/pc/lumeno/" important="true" ifVersionGreaterThenUpdate="TRUE">
        <file name="Lumeno" uri="bin/Lumeno" version="2.1.0.0"/>
        <file name="libCorvel.so" uri="bin/libCorvel.so"/>
      </files>
      <files base_url="http://update.example/pc/fonts"><file name="font" uri="f.ttf"/></files>
    </product>
  </productlist>
</PARVO>)";
  // The tag is asked for in lower case while the document writes PARVO; root tags match ignoring
  // case too.
  XmlNode parvo = parse(manifest, u"parvo");
  ASSERT_FALSE(parvo.isEmpty());
  EXPECT_EQ(attribute(parvo.findChild(u"notice"), u"url"), "http://update.example/pc/lumeno/notice.htm");
  XmlNode product = parvo.findChild(u"productlist").findChild(u"product");
  EXPECT_EQ(attribute(product, u"name"), "lumeno");
  // Only the product's own children count: the loader has a files element as well, but in another
  // branch, so the answer is 2 and not 3.
  ASSERT_EQ(product.countChildren(u"files"), 2);
  XmlNode firstSet = product.nthChild(u"files", 0);
  EXPECT_EQ(attribute(firstSet, u"ifVersionGreaterThenUpdate"), "TRUE");
  // Index 1 is the second file of the first set; the font file belongs to the other set.
  EXPECT_EQ(attribute(firstSet.nthChild(u"file", 1), u"uri"), "bin/libCorvel.so");
  // The path comes through as written, its "$" name not expanded. The manifest is a raw literal
  // with single backslashes, so this ordinary literal has to double them.
  EXPECT_EQ(attribute(parvo.findChild(u"loader").findChild(u"files"), u"destDir"),
            "$CSIDL_PROGRAM_FILES\\lumeno\\lumeno");

  // A root wrapped in another element is still found; a different root is not.
  EXPECT_FALSE(parse("<wrap><parvo/></wrap>", u"parvo").isEmpty());
  EXPECT_TRUE(parse("<other/>", u"parvo").isEmpty());
}

}  // namespace
}  // namespace lumeno
