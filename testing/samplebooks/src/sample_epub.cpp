// The project's own sample EPUB books; see sample_epub.h.  All text here was
// written for this project.
#include "sample_books/sample_epub.h"

#include <memory>

#include "container_xml.h"
#include "platform/bitmap.h"
#include "platform/image_codec.h"

namespace lumeno::samples {
namespace {

// Stored as OEBPS/style.css by assemble. The p.note and div.figure rules serve the paragraph class
// in chapter 1 and the picture's wrapper in chapter 2.
const char* kStyle =
    "body { margin: 0; line-height: 1.5; }\n"
    "h1 { font-size: 1.6em; text-align: center; margin: 0 0 1em 0; }\n"
    "h2 { font-size: 1.2em; color: #204080; border-bottom: 1px solid #204080; }\n"
    "p { text-indent: 1em; margin: 0 0 0.5em 0; text-align: justify; }\n"
    "p.note { text-indent: 0; font-style: italic; color: #555555; }\n"
    "div.figure { text-align: center; margin: 1em 0; }\n"
    "pre { font-family: monospace; background-color: #EEEEEE; }\n"
    "a { color: #0033CC; text-decoration: underline; }\n";

// Title and body are pasted in unescaped, so both must already be well-formed XML. The stylesheet
// link is relative, which means a page made here has to lie in the same folder as style.css.
std::string xhtml(const std::string& title, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ko\">\n"
         "<head>\n<title>" +
         title + "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n</head>\n<body>\n" + body +
         "</body>\n</html>\n";
}

// The id morning is the target of a table of contents entry and of the link that closes chapter 2,
// so renaming it means changing those too. The link to chapter2.xhtml#figure depends in the same
// way on the id in the next chapter.
const char* kChapter1 =
    "<h1 id=\"top\">1장 봄날의 서재</h1>\n"
    "<p>아침 햇살이 창가에 닿을 무렵, 민서는 오래된 책장 앞에 섰다. 손끝에 닿는 종이의 결은 "
    "언제나처럼 부드러웠고, 책등마다 적힌 제목은 저마다 다른 계절을 품고 있었다.</p>\n"
    "<p>She pulled out a thin volume with a faded blue cover. The first page said only "
    "<em>Lumeno</em>, written in careful, slanted letters, and below it a date nobody remembered.</p>\n"
    "<p>책을 펼치자 작은 종이 한 장이 떨어졌다. 거기에는 “두 번째 장의 그림을 보라”는 짧은 글이 "
    "적혀 있었다. 민서는 <a href=\"chapter2.xhtml#figure\">그림이 있는 곳</a>으로 곧장 넘어가고 싶었지만, "
    "처음부터 차례대로 읽기로 마음먹었다.</p>\n"
    "<h2 id=\"morning\">아침</h2>\n"
    "<p>부엌에서는 주전자가 조용히 끓고 있었다. 창밖의 목련은 막 피어나기 시작했고, 바람은 아직 "
    "차가웠다. The kettle clicked off; the house fell quiet again.</p>\n"
    "<p class=\"note\">이 책은 루메노 개발팀이 시험용으로 만든 견본책입니다.</p>\n";

// The image path is relative to the chapter and must agree with the figure entry added by assemble
// and listed by opf. Its width and height repeat the 120 by 80 pixels that figurePng draws, so the
// picture is shown unscaled at that nominal size.
const char* kChapter2 =
    "<h1>2장 그림 속의 길</h1>\n"
    "<p>두 번째 장은 한 장의 그림으로 시작했다. 그림에는 언덕을 넘어가는 좁은 길과, 길 끝에 선 "
    "작은 집이 그려져 있었다.</p>\n"
    "<div class=\"figure\" id=\"figure\"><img src=\"images/figure.png\" alt=\"언덕 너머의 집\" "
    "width=\"120\" height=\"80\"/></div>\n"
    "<p>The path in the picture curved twice before it reached the house. Minseo traced it with "
    "her finger and counted the turns: one, two, and then the door.</p>\n"
    "<p>그날 오후 민서는 그림 속 길을 닮은 골목을 찾아 나섰다. 골목은 생각보다 짧았고, 끝에는 "
    "문이 닫힌 헌책방이 있었다.</p>\n"
    "<ul>\n<li>첫째 모퉁이: 빵집</li>\n<li>둘째 모퉁이: 우체통</li>\n<li>마지막: 헌책방의 파란 문</li>\n</ul>\n"
    "<p><a href=\"chapter1.xhtml#morning\">아침 이야기로 돌아가기</a></p>\n";

// Inside the pre element the leading spaces and line breaks are part of the content, so
// reformatting this string would change what is displayed.
const char* kChapter3 =
    "<h1>3장 헌책방</h1>\n"
    "<p>헌책방 주인은 민서가 내민 책을 한참 들여다보았다. “이 책은 끝이 없는 책이란다.” 주인이 말했다. "
    "“읽는 사람이 있는 한, 다음 장이 계속 생기지.”</p>\n"
    "<pre>  목록\n  1. 봄날의 서재\n  2. 그림 속의 길\n  3. 헌책방</pre>\n"
    "<p>Minseo laughed, not quite believing him, and yet when she opened the book that night "
    "there was a fourth chapter she had never seen before.</p>\n"
    "<ol>\n<li>처음 읽은 날</li>\n<li>다시 읽은 날</li>\n</ol>\n"
    "<p id=\"end\">— 끝 —</p>\n";

// The entries of chapters are hrefs relative to the package document, without the OEBPS folder.
// Their order becomes the reading order. Ids come from the position, not from the file name, so
// the manifest and spine agree whatever the files are called.
std::string opf(const std::string& title, const std::vector<std::string>& chapters, bool withFigure) {
  std::string manifest, spine;
  for (size_t i = 0; i < chapters.size(); ++i) {
    std::string id = "chapter" + std::to_string(i + 1);
    manifest += "    <item id=\"" + id + "\" href=\"" + chapters[i] + "\" media-type=\"application/xhtml+xml\"/>\n";
    spine += "    <itemref idref=\"" + id + "\"/>\n";
  }
  // The picture is listed in the manifest but gets no itemref, because it is a resource of chapter
  // 2 and not a page in the reading order.
  if (withFigure) manifest += "    <item id=\"figure\" href=\"images/figure.png\" media-type=\"image/png\"/>\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"bookid\">\n"
         "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
         "    <dc:title>" +
         title +
         "</dc:title>\n"
         "    <dc:creator>루메노 개발팀</dc:creator>\n"
         "    <dc:publisher>루메노</dc:publisher>\n"
         "    <dc:language>ko</dc:language>\n"
         "    <dc:identifier id=\"bookid\">urn:uuid:6f1c9a52-lumeno-sample</dc:identifier>\n"
         "  </metadata>\n"
         "  <manifest>\n"
         "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
         "    <item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>\n" +
         manifest +
         "  </manifest>\n"
         "  <spine toc=\"ncx\">\n" +
         spine +
         "  </spine>\n"
         "</package>\n";
}

// The caller passes one counter through the calls for a whole book. Each call uses its current
// value for both id and playOrder and then advances it, which keeps the ids unique within the
// document. The children string holds finished navPoint elements, or nothing for a leaf, and is
// placed inside this element to make the nesting.
std::string navPoint(int& order, const std::string& label, const std::string& src, const std::string& children) {
  std::string id = "nav" + std::to_string(order);
  std::string point = "<navPoint id=\"" + id + "\" playOrder=\"" + std::to_string(order++) + "\"><navLabel><text>" +
                      label + "</text></navLabel><content src=\"" + src + "\"/>";
  return point + children + "</navPoint>\n";
}

// The dtb:uid value repeats the dc:identifier written by opf; the NCX format ties the two files
// together by it, so they must be changed together.
std::string ncx(const std::string& title, const std::string& navPoints) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
         "<head><meta name=\"dtb:uid\" content=\"urn:uuid:6f1c9a52-lumeno-sample\"/>"
         "<meta name=\"dtb:depth\" content=\"2\"/></head>\n"
         "<docTitle><text>" +
         title + "</text></docTitle>\n<navMap>\n" + navPoints + "</navMap>\n</ncx>\n";
}

// A small landscape: sky, a hill and a house, drawn pixel by pixel.
std::string figurePng() {
  auto bitmap = Bitmap::create(120, 80);
  // Without a bitmap the result is an empty string, and assemble still adds the figure entry, with
  // no bytes in it.
  if (!bitmap) return {};
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 120; ++x) {
      int hill = 55 - (x - 60) * (x - 60) / 150;
      // Taking y off the colour darkens the sky by one step per row in the lowest byte alone. The
      // hill value is at most 55, so y reaches 54 here and the byte goes from 0xEB (235) down to
      // 181, without borrowing from the byte above.
      uint32_t color = y < hill ? 0xFF87CEEBu - uint32_t(y) : 0xFF3C8C3Cu;
      // The house covers columns 80 to 95 and the 14 rows just above the ground of each column, so
      // its base follows the slope: at x = 80 the ground starts at row 53 and the house fills rows
      // 39 to 52. The door's columns and its 7 rows lie within those bounds, which is why it is
      // tested only inside the house.
      bool house = x >= 80 && x < 96 && y >= hill - 14 && y < hill;
      bool door = x >= 86 && x < 90 && y >= hill - 7 && y < hill;
      if (house) color = door ? 0xFF2050A0u : 0xFFD2B48Cu;
      // The frame is applied last so that it covers sky, ground and house alike. The limits 119
      // and 79 follow from the 120 by 80 size and must move with it.
      if (x == 0 || y == 0 || x == 119 || y == 79) color = 0xFF202020u;
      bitmap->row(y)[x] = color;
    }
  }
  return encodePng(*bitmap).value_or(std::string());
}

// Both sample books get their layout here: mimetype first, then container, package, table of
// contents, stylesheet, chapters and the optional picture. Chapters are pairs of file name and
// finished XHTML; navPoints is the finished inside of the navMap.
std::vector<bookpackage::Entry> assemble(const std::string& title,
                                         const std::vector<std::pair<std::string, std::string>>& chapters,
                                         const std::string& navPoints, bool withFigure) {
  std::vector<bookpackage::Entry> members = {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml", containerXml("OEBPS/content.opf")},
  };
  std::vector<std::string> names;
  // The names are collected without a folder because opf writes hrefs relative to its own place in
  // OEBPS; the archive names get the prefix when the chapters are added below.
  for (const auto& chapter : chapters) names.push_back(chapter.first);
  members.push_back({"OEBPS/content.opf", opf(title, names, withFigure)});
  members.push_back({"OEBPS/toc.ncx", ncx(title, navPoints)});
  members.push_back({"OEBPS/style.css", kStyle});
  for (const auto& [name, content] : chapters) members.push_back({"OEBPS/" + name, content});
  // The same flag decides the manifest item in opf and the file here, so the package does not list
  // a picture that is not in the archive.
  if (withFigure) members.push_back({"OEBPS/images/figure.png", figurePng()});
  return members;
}

}  // namespace

// The file names given to assemble must match the src values of the navigation points, and the
// parts after the # must exist as ids in the chapter texts.
std::vector<bookpackage::Entry> sampleEpubMembers() {
  const std::string title = "루메노 견본책";
  int order = 1;
  std::string nav =
      navPoint(order, "1장 봄날의 서재", "chapter1.xhtml", navPoint(order, "아침", "chapter1.xhtml#morning", ""));
  nav += navPoint(order, "2장 그림 속의 길", "chapter2.xhtml", navPoint(order, "그림", "chapter2.xhtml#figure", ""));
  nav += navPoint(order, "3장 헌책방", "chapter3.xhtml", "");
  return assemble(title,
                  {{"chapter1.xhtml", xhtml("1장", kChapter1)},
                   {"chapter2.xhtml", xhtml("2장", kChapter2)},
                   {"chapter3.xhtml", xhtml("3장", kChapter3)}},
                  nav, true);
}

std::string makeSampleEpub() { return bookpackage::makeZipArchive(sampleEpubMembers()); }

namespace {

// A displayed formula as MathML books write them, one token a line: a
// two-by-two matrix times a vector, equal to a sum with subscripts.
std::string formula(int n) {
  // The line break and indent before every token put whitespace text between the elements, which a
  // parser of this markup has to cope with.
  auto token = [](const char* name, const std::string& text) {
    return std::string("\n      <") + name + ">" + text + "</" + name + ">";
  };
  std::string math = "\n<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><mrow>";
  math += "\n    <mfenced open=\"[\" close=\"]\"><mtable>";
  // The cells count up from n in row order: n = 3 gives 3 and 4 in the first row, 5 and 6 in the
  // second.
  for (int row = 0; row < 2; ++row) {
    math += "\n    <mtr>";
    for (int column = 0; column < 2; ++column)
      math += "<mtd>" + token("mn", std::to_string(n + row * 2 + column)) + "</mtd>";
    math += "</mtr>";
  }
  // The dot operator is a numeric character reference, which an XML parser resolves without
  // needing a DTD.
  math += "</mtable></mfenced>" + token("mo", "&#x22C5;") + token("mi", "v") + token("mo", "=");
  for (int k = 1; k <= 3; ++k)
    math += "<msub>" + token("mi", "x") + token("mn", std::to_string(k)) + "</msub>" + token("mo", k < 3 ? "+" : "");
  return math + "</mrow>\n</math>\n";
}

}  // namespace

// The text is pseudo-random but starts from a fixed seed, so the same arguments give the same
// chapters on each call. Time and size grow with chapters times paragraphs.
std::vector<bookpackage::Entry> largeEpubMembers(int chapters, int paragraphs, bool formulas) {
  static const char* const kWords[] = {"서재",   "햇살", "종이",   "바람",    "reader", "page",  "책장", "골목",
                                       "window", "빛",   "이야기", "morning", "길",     "quiet", "문",   "계절"};
  std::vector<std::pair<std::string, std::string>> items;
  std::string nav;
  int order = 1;
  // Unsigned on purpose: the multiplication below overflows all the time, and only unsigned
  // arithmetic wraps with a defined result.
  unsigned seed = 12345;
  for (int c = 1; c <= chapters; ++c) {
    std::string body = "<h1>" + std::to_string(c) + "장</h1>\n";
    for (int p = 0; p < paragraphs; ++p) {
      body += "<p>";
      // Gives 40 to 99 words, taken from the seed as the previous paragraph left it. The first
      // paragraph has 12345 % 60 = 45, so 85 words.
      int words = 40 + int(seed % 60);
      for (int w = 0; w < words; ++w) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so the word is chosen from
        // the bits above the lowest 16. The modulus equals the number of words in kWords.
        body += kWords[(seed >> 16) % 16];
        // A sentence ends after every twelfth word; a paragraph of 85 words has its last full stop
        // after word 84 and one word following it.
        body += (w + 1) % 12 == 0 ? ". " : " ";
      }
      if (formulas) body += formula(p);
      body += "</p>\n";
    }
    // The one name is used for the file and for its navigation entry, so the table of contents
    // points at a chapter that exists.
    std::string name = "chapter" + std::to_string(c) + ".xhtml";
    items.push_back({name, xhtml(std::to_string(c) + "장", body)});
    nav += navPoint(order, std::to_string(c) + "장", name, "");
  }
  return assemble("루메노 대형 견본책", items, nav, false);
}

std::string makeLargeEpub(int chapters, int paragraphs, bool formulas) {
  return bookpackage::makeZipArchive(largeEpubMembers(chapters, paragraphs, formulas));
}

}  // namespace lumeno::samples
