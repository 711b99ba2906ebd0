// Reductions of books made by other tools, opened and drawn as the reader
// does (installed fonts, the real layout engine) and judged by their pixels:
// what a reader sees on the page, not only the numbers behind it.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <sstream>

#include "bookpackage/package_writer.h"
#include "ilvane_host/epub_file_host.h"
#include "platform/data_url.h"
#include "platform/image_codec.h"
#include "platform/text.h"

namespace lumeno {
namespace {

using bookpackage::Entry;

std::string container() {
  return "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

constexpr const char* kIdentifier = "urn:uuid:0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0";

// A one-chapter book: `chapter` is OEBPS/chapter.xhtml, `more` adds entries
// (and their manifest items when `manifest` names them).
std::string book(const std::string& chapter, std::vector<Entry> more = {}, const std::string& manifest = "") {
  std::vector<Entry> members = {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml", container()},
      {"OEBPS/content.opf",
       "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
       "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>World</dc:title>"
       "<dc:identifier id=\"id\">\n  " + std::string(kIdentifier) + "\n</dc:identifier></metadata><manifest><item id=\"c\" href=\"chapter.xhtml\" media-type=\"application/xhtml+xml\"/>" +
           manifest + "</manifest><spine><itemref idref=\"c\"/></spine></package>"},
      {"OEBPS/chapter.xhtml", chapter}};
  for (Entry& member : more) members.push_back(std::move(member));
  return bookpackage::makeZipArchive(members);
}

std::string xhtml(const std::string& body, const std::string& style = "") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
         "<style>" +
         style + "</style></head><body>" + body + "</body></html>";
}

std::unique_ptr<Bitmap> drawFirstPage(const std::string& archive, SIZE page = {400, 300}, int32_t margin = 0) {
  std::string error;
  EpubFileHost::Options options;
  options.pageWidth = page.cx;
  options.pageHeight = page.cy;
  auto host = EpubFileHost::openBytes(archive, options, &error);
  EXPECT_TRUE(host) << error;
  if (!host || !host->loadAll()) return nullptr;
  return host->drawPage(0, margin);
}

bool samePixels(const Bitmap& a, const Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  return std::equal(a.bits(), a.bits() + int64_t(a.width()) * a.height(), b.bits());
}

// Pretty-printed XHTML breaks lines between inline elements and after a
// sentence: each break shows as a word space, exactly as a space written
// there would (the counting of positions is the layout tests' concern).
TEST(WorldBooks, LineBreaksBetweenInlineElementsShowAsWordSpaces) {
  auto broken = drawFirstPage(book(xhtml(
      "<p><span>\xED\x95\x98\xEB\x82\x98</span>\n<span>\xEB\x91\x98</span>\n<em>one</em>\n<strong>two</strong>"
      " three.\nFour</p>")));
  auto spaced = drawFirstPage(book(xhtml(
      "<p><span>\xED\x95\x98\xEB\x82\x98</span> <span>\xEB\x91\x98</span> <em>one</em> <strong>two</strong>"
      " three. Four</p>")));
  ASSERT_TRUE(broken && spaced);
  EXPECT_TRUE(samePixels(*broken, *spaced));
}

// A picture of one colour, as PNG bytes.
std::string solidPng(int width, int height, uint32_t argb) {
  auto bitmap = Bitmap::create(width, height);
  bitmap->fill(argb);
  return encodePng(*bitmap).value_or("");
}

// The share of the page's pixels within a small distance of `argb`.
double shareOfColour(const Bitmap& page, uint32_t argb) {
  int64_t matching = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const uint32_t pixel = page.pixel(x, y);
      bool close = true;
      for (int shift : {0, 8, 16}) close = close && std::abs(int((pixel >> shift) & 0xFF) - int((argb >> shift) & 0xFF)) <= 6;
      matching += close ? 1 : 0;
    }
  }
  return double(matching) / (double(page.width()) * page.height());
}

// Covers in the forms tools write them fill most of a portrait page with
// the picture's pixels; an SVG drawn inline, through img or as a page of
// its own shows its shapes, and the pictures it links to.
TEST(WorldBooks, CoversAndSvgDrawingsShowTheirPixels) {
  constexpr uint32_t kCover = 0xFF2050C0;
  const std::string cover = solidPng(300, 400, kCover);
  const std::string drawing =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"300\" height=\"400\" viewBox=\"0 0 30 40\">"
      "<rect width=\"30\" height=\"40\" fill=\"#2050C0\"/><circle cx=\"15\" cy=\"20\" r=\"2\" fill=\"#FFFF00\"/></svg>";
  const std::string kCoverItem = "<item id=\"cover\" href=\"images/cover%20art.png\" media-type=\"image/png\"/>";
  const std::string linking =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 300 400\">"
      "<image width=\"300\" height=\"400\" xlink:href=\"../images/cover%20art.png\"/></svg>";
  struct Case {
    const char* name;
    std::string archive;
  };
  const Case cases[] = {
      {"calibre's svg around an image",
       book(xhtml("<div>\n<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                  "version=\"1.1\" width=\"100%\" height=\"100%\" viewBox=\"0 0 300 400\" "
                  "preserveAspectRatio=\"none\">\n<image width=\"300\" height=\"400\" "
                  "xlink:href=\"images/cover%20art.png\"/>\n<text>not drawn as text</text></svg></div>",
                  "body { margin: 0; padding: 0 }"),
            {{"OEBPS/images/cover art.png", cover}}, kCoverItem)},
      {"img of the page's whole height",
       book(xhtml("<div style=\"text-align: center\"><img src=\"images/cover%20art.png\" alt=\"cover\" "
                  "style=\"height: 100%\"/></div>"),
            {{"OEBPS/images/cover art.png", cover}}, kCoverItem)},
      {"svg file through img", book(xhtml("<p><img src=\"pic.svg\" alt=\"\"/></p>"), {{"OEBPS/pic.svg", drawing}},
                                    "<item id=\"p\" href=\"pic.svg\" media-type=\"image/svg+xml\"/>")},
      {"svg linking a picture through img",
       book(xhtml("<p><img src=\"art/linking.svg\" alt=\"\"/></p>"),
            {{"OEBPS/art/linking.svg", linking}, {"OEBPS/images/cover art.png", cover}},
            kCoverItem + "<item id=\"l\" href=\"art/linking.svg\" media-type=\"image/svg+xml\"/>")},
      {"svg as the page itself", book(drawing)},
      {"png as a base64 data: URL",
       book(xhtml("<p><img alt=\"\" src=\"" +
                  dataUrlOf("image/png", std::span(reinterpret_cast<const uint8_t*>(cover.data()), cover.size())) +
                  "\"/></p>"))},
      {"svg as a percent-encoded data: URL",
       book(xhtml("<p><img alt=\"\" src=\"data:image/svg+xml;charset=utf-8,%3Csvg "
                  "xmlns='http://www.w3.org/2000/svg' width='300' height='400' viewBox='0 0 30 40'%3E%3Crect "
                  "width='100%25' height='100%25' "
                  "fill='%232050C0'/%3E%3C/svg%3E\"/></p>"))},
      {"inline svg of shapes alone", book(xhtml("<p><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" "
                                                "height=\"400\" viewBox=\"0 0 30 40\"><g><rect width=\"30\" "
                                                "height=\"40\" fill=\"#2050C0\"/></g></svg></p>"))},
  };
  for (const Case& c : cases) {
    auto page = drawFirstPage(c.archive, SIZE{300, 400});
    ASSERT_TRUE(page) << c.name;
    EXPECT_GT(shareOfColour(*page, kCover), 0.6) << c.name;
  }
}

// A picture the book does not hold, or cannot be decoded, or would have to
// be fetched from the web, or that its archive holds but its manifest does
// not list (it is not the publication's) stands as a grey frame where it would be, and
// counts as no object, as when it drew nothing.
TEST(WorldBooks, PicturesThatCannotBeShownStandAsAFrameCountedAsNothing) {
  constexpr uint32_t kFrame = 0xFFA0A0A0;
  const char* sources[] = {"images/missing.png", "data:image/png;base64,!!!", "http://example.com/cover.png",
                           "notes.txt", "unlisted.png"};
  const std::vector<Entry> entries = {{"OEBPS/notes.txt", "not a picture"},
                                      {"OEBPS/unlisted.png", solidPng(40, 40, 0xFFFF0000)}};
  for (const char* source : sources) {
    auto countObjects = [](const std::string& archive) {
      std::string error;
      auto host = EpubFileHost::openBytes(archive, EpubFileHost::Options{}, &error);
      return host && host->loadAll() ? EpubReader_getMarkablePosition(host->reader(), host->pageCount()) : -1;
    };
    const std::string shown = std::string("<p>One <img alt=\"cover\" src=\"") + source + "\"/> two.</p>";
    const std::string hidden =
        std::string("<p>One <img style=\"display: none\" alt=\"cover\" src=\"") + source + "\"/> two.</p>";
    const std::string withFrame = book(xhtml(shown), entries);
    const std::string without = book(xhtml(hidden), entries);
    auto framed = drawFirstPage(withFrame);
    auto plain = drawFirstPage(without);
    ASSERT_TRUE(framed && plain) << source;
    // The frame's pixels beyond the grey edges of the letters of both pages.
    const double pixels = framed->width() * framed->height();
    EXPECT_GT((shareOfColour(*framed, kFrame) - shareOfColour(*plain, kFrame)) * pixels, 40) << source;
    EXPECT_EQ(countObjects(withFrame), countObjects(without)) << source;
  }
}

std::string fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The font as the IDPF algorithm stores it: the first 1040 bytes XORed with
// the SHA-1 of the identifier without its white space.
std::string idpfObfuscated(std::string font) {
  const std::string identifier = kIdentifier;
  unsigned char key[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(identifier.data(), identifier.size(), key, &length, EVP_sha1(), nullptr);
  for (size_t i = 0; i < std::min<size_t>(1040, font.size()); ++i) font[i] = char(font[i] ^ key[i % length]);
  return font;
}

// The columns of the page that hold ink (any pixel not white).
int inkColumns(const Bitmap& page) {
  int columns = 0;
  for (int x = 0; x < page.width(); ++x) {
    bool ink = false;
    for (int y = 0; y < page.height() && !ink; ++y) ink = (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    columns += ink ? 1 : 0;
  }
  return columns;
}

// A book set in a font it carries is drawn in that font, also when the font
// is obfuscated as tools store it (here a monospaced face, so ten narrow
// letters take far more room than in the list's proportional sans-serif
// face, which draws them when the book lacks the font).
TEST(WorldBooks, EmbeddedFontsAreUsedAndObfuscatedOnesReadable) {
  const std::string font = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  ASSERT_GT(font.size(), 2000u) << "fonts-dejavu-core is installed";
  const std::string chapter = xhtml("<p class=\"m\">iiiiiiiiii</p>",
                                    "@font-face { font-family: \"Book Face\"; src: url(fonts/face.ttf) } "
                                    ".m { font-family: \"Book Face\", sans-serif }");
  const std::string encryption =
      "<?xml version=\"1.0\"?><encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
      "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
      "Algorithm=\"http://www.idpf.org/2008/embedding\"/><enc:CipherData><enc:CipherReference "
      "URI=\"OEBPS/fonts/face.ttf\"/></enc:CipherData></enc:EncryptedData></encryption>";
  auto plain = drawFirstPage(book(chapter, {{"OEBPS/fonts/face.ttf", font}}));
  auto obfuscated = drawFirstPage(
      book(chapter, {{"OEBPS/fonts/face.ttf", idpfObfuscated(font)}, {"META-INF/encryption.xml", encryption}}));
  auto without = drawFirstPage(book(chapter));
  ASSERT_TRUE(plain && obfuscated && without);
  EXPECT_GT(inkColumns(*plain), inkColumns(*without) * 2);
  EXPECT_TRUE(samePixels(*plain, *obfuscated));
}

// A family a book splits by code point, as font services slice one, draws
// each character with the face whose range holds it: "i" with the
// monospaced face, "h" with the proportional one.
TEST(WorldBooks, AFamilySplitByUnicodeRangeDrawsEachCharacterWithItsFace) {
  const std::string sans = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const std::string mono = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  ASSERT_GT(sans.size(), 2000u) << "fonts-dejavu-core is installed";
  const std::vector<Entry> fonts{{"OEBPS/fonts/sans.ttf", sans}, {"OEBPS/fonts/mono.ttf", mono}};
  const std::string split =
      "@font-face { font-family: Split; src: url(fonts/sans.ttf); unicode-range: U+0-68 } "
      "@font-face { font-family: Split; src: url(fonts/mono.ttf); unicode-range: U+69-7F } .m { font-family: Split }";
  const auto page = [&](const char* letters, const std::string& style) {
    return drawFirstPage(book(xhtml(std::string("<p class=\"m\">") + letters + "</p>", style), fonts));
  };
  const auto whole = [](const char* file) {
    return std::string("@font-face { font-family: Split; src: url(fonts/") + file + ") } .m { font-family: Split }";
  };
  for (const auto& [letters, face] : {std::pair{"iiiiiiiiii", "mono.ttf"}, std::pair{"hhhhhhhhhh", "sans.ttf"}}) {
    auto drawn = page(letters, split);
    auto expected = page(letters, whole(face));
    ASSERT_TRUE(drawn && expected);
    EXPECT_TRUE(samePixels(*drawn, *expected)) << letters;
  }
}

// Whether any pixel outside the page box, `margin` pixels wide around it, holds ink.
bool inkOutsidePage(const Bitmap& surface, int32_t margin) {
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      const bool inside =
          x >= margin && x < surface.width() - margin && y >= margin && y < surface.height() - margin;
      if (!inside && (surface.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    }
  }
  return false;
}

// A Sphinx-made book: a floated wrapper, a sidebar's margin and a body whose
// min-width and max-width exceed the page; and a DocBook-made one whose body
// has a thick border at the page's edges.  Their ink stays on the page.
TEST(WorldBooks, NothingIsDrawnOutsideThePageBox) {
  constexpr int32_t kMargin = 120;
  const std::string sphinx = xhtml(
      "<div class=\"documentwrapper\"><div class=\"bodywrapper\"><div class=\"body\"><h1>Packaging guide</h1>"
      "<p>Welcome to the packaging guide: a long paragraph of words that wraps over several lines of the page, "
      "to show where its right edge lies.</p><pre>wide-preformatted-command --with-a-long-option</pre>"
      "<div class=\"fixed\">A block of a fixed width wider than the page.</div></div></div></div>",
      "div.documentwrapper { float: left; width: 100% } div.bodywrapper { margin: 0 0 0 230px } "
      "div.body { min-width: 450px; max-width: 800px } div.fixed { width: 900px }");
  const std::string docbook = xhtml("<h1>Guide for maintainers</h1><p>A paragraph inside the border.</p>",
                                    "body { margin: 0; border: 40px solid #EEEEEE }");
  for (const std::string* chapter : {&sphinx, &docbook}) {
    auto page = drawFirstPage(book(*chapter), SIZE{300, 400}, kMargin);
    ASSERT_TRUE(page);
    EXPECT_FALSE(inkOutsidePage(*page, kMargin)) << *chapter;
    EXPECT_GT(inkColumns(*page), 40) << "the text is drawn, in the room the margins leave";
  }
}

// The column just right of the rightmost ink.
int inkRight(const Bitmap& page) {
  for (int x = page.width(); x > 0; --x)
    for (int y = 0; y < page.height(); ++y)
      if ((page.pixel(x - 1, y) & 0xFFFFFF) != 0xFFFFFF) return x;
  return 0;
}

// A soft hyphen only says where a word may break: it has no width on a
// line, and where a line ends at one a hyphen shows there; either way the
// text keeps it, one object as before.
TEST(WorldBooks, SoftHyphensShowOnlyWhereALineEndsAtThem) {
  const std::string noMargin = "body { margin: 0 }";
  const std::string part = "mmmmmmmmmm";
  auto one = drawFirstPage(book(xhtml("<p>" + part + "</p>", noMargin)));
  ASSERT_TRUE(one);
  const int32_t partWidth = inkRight(*one);
  ASSERT_GT(partWidth, 20);
  const SIZE wide{partWidth * 5, 200}, room{partWidth * 5 / 2, 200};
  struct Case {
    const char* name;
    std::string hyphenated, written;
    SIZE page;
  };
  const std::string shy = "\xC2\xAD";
  const Case cases[] = {
      {"on one line", part + shy + part, part + part, wide},
      {"at a line's end", part + shy + part + shy + part + shy + part, part + part + "-<br/>" + part + part, room},
  };
  for (const Case& c : cases) {
    auto hyphenated = drawFirstPage(book(xhtml("<p>" + c.hyphenated + "</p>", noMargin)), c.page);
    auto written = drawFirstPage(book(xhtml("<p>" + c.written + "</p>", noMargin)), c.page);
    ASSERT_TRUE(hyphenated && written) << c.name;
    EXPECT_TRUE(samePixels(*hyphenated, *written)) << c.name;
  }
}

// A formula is drawn as browsers draw MathML without a formula engine: a
// script smaller and raised or lowered as sup and sub are, an mfenced
// between its fences with separators between its children.
TEST(WorldBooks, FormulasShowTheirScriptsAndFences) {
  const std::string math = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";
  struct Case {
    std::string formula, written;
  };
  const Case cases[] = {
      {math + "<msup><mfenced><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow></mfenced><mn>2</mn></msup></math>",
       "(a+b)<sup>2</sup>"},
      {math + "<msubsup><mi>x</mi><mi>i</mi><mn>3</mn></msubsup><mfenced open=\"[\" close=\"]\"><mi>u</mi>"
              "<mi>v</mi></mfenced></math>",
       "x<sub>i</sub><sup>3</sup>[u,v]"},
  };
  for (const Case& c : cases) {
    auto formula = drawFirstPage(book(xhtml("<p>" + c.formula + "</p>")));
    auto written = drawFirstPage(book(xhtml("<p>" + c.written + "</p>")));
    ASSERT_TRUE(formula && written) << c.written;
    EXPECT_TRUE(samePixels(*formula, *written)) << c.written;
  }
}

// A table row taller than a page, both cells long, as a word processor's
// export of a long comparison: a position in either cell (a bookmark, a
// note, the reading place, a note kept as a UTF-8 offset) opens the page
// the search finds it on, where the engine draws it, not the row's last.
TEST(WorldBooks, APositionInATallTableRowOpensThePageThatDrawsIt) {
  std::string cells[2];
  for (int i = 1; i <= 120; ++i) {
    cells[0] += "<p>Left " + std::to_string(i) + ".</p>";
    if (i <= 80) cells[1] += "<p>Right " + std::to_string(i) + ".</p>";
  }
  std::string error;
  EpubFileHost::Options options;
  options.pageWidth = 400;
  options.pageHeight = 300;
  auto host = EpubFileHost::openBytes(
      book(xhtml("<table><tr><td>" + cells[0] + "</td><td>" + cells[1] + "</td></tr></table>")), options, &error);
  ASSERT_TRUE(host) << error;
  ASSERT_TRUE(host->loadAll());
  EpubReader* reader = host->reader();
  const char16_t* href = u"chapter.xhtml";
  const int32_t before = EpubReader_getTotalPageBeforeContent(reader, href);
  for (const char16_t* line : {u"Left 1.", u"Left 60.", u"Left 120.", u"Right 1.", u"Right 40.", u"Right 80."}) {
    struct Hit {
      int32_t page = -1, objectIndex = -1;
    } hit;
    auto found = [](void* data, const char16_t*, int32_t, int32_t page, int32_t objectIndex, const char16_t*) {
      if (page >= 0) *static_cast<Hit*>(data) = {page, objectIndex};
      return true;
    };
    ASSERT_EQ(EpubReader_searchContent(reader, href, line, found, &hit), 1) << utf16ToUtf8(line);
    EXPECT_EQ(EpubReader_getContentPageMarkPosition(reader, href, hit.objectIndex), hit.page) << utf16ToUtf8(line);
    EXPECT_EQ(EpubReader_getPageMarkPosition(reader, hit.objectIndex), before + hit.page) << utf16ToUtf8(line);
    const int32_t offset = EpubReader_convertObjectIndexUTF8(reader, href, hit.objectIndex);
    EXPECT_EQ(EpubReader_getContentPageAtPosUTF8(reader, href, offset), hit.page) << utf16ToUtf8(line);
  }
}

}  // namespace
}  // namespace lumeno
