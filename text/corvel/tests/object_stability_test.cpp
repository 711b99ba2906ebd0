// Object indexes are what readers store (bookmarks, highlights, reading
// positions), so they must not move when the page size or the font changes.
// Every document here is laid out at several page sizes and two base font
// sizes: the sequence of objects (the text of every box and a mark for every
// image), the object index at which every node starts, the UTF-8 offsets and
// the search hits must be the same in all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "corvel/document_search.h"
#include "corvel/layout_queries.h"
#include "corvel/object_counting.h"
#include "corvel/pellin.h"
#include "layout_test_support.h"

namespace Qorin {
namespace {

constexpr char16_t kImageMark = u'\uFFFC';

// What a layout says about the objects of its document.
struct ObjectPicture {
  std::u16string objects;           // box texts in box order, an image as one mark
  std::vector<int32_t> nodeStarts;  // object index at which every node starts
  int32_t utf8Total = 0;
  std::vector<int32_t> utf8OfObject;  // UTF-8 offset of every object index
  std::vector<int32_t> hitIndexes;    // search hits for a letter the document holds
  std::vector<std::string> problems;
};

ObjectPicture pictureOf(const std::string& bytes, int32_t width, int32_t height, int32_t fontSize) {
  LayoutFixture fixture(width, height);
  fixture.package.baseFontSize = fontSize;
  fixture.host.baseFontSize = fontSize;
  fixture.package.addFile(u"doc.xhtml", bytes);
  LaidOutDocument laidOut = fixture.layOut(u"doc.xhtml");
  ObjectPicture picture;
  if (!laidOut.document) return picture;
  PageLayout& layout = *laidOut.layout;
  picture.problems = layoutProblems(*laidOut.document, layout, fixture.package.dictionary());

  std::set<int32_t> boxStarts;
  walkObjectBoxes(layout, 0, layout.boxCount(), 0, [&](const CAnonymousBox& box, int32_t first) {
    boxStarts.insert(first);
    if (const CMarothText* text = box.text())
      picture.objects += text->text;
    else
      picture.objects += kImageMark;
    return true;
  });
  const int32_t total = layout.totalObjects();
  boxStarts.insert(total);

  NodeObjectWalker walker(fixture.package.dictionary());
  int32_t counter = 0;
  for (const std::unique_ptr<IPellin>& node : laidOut.document->nodes) {
    picture.nodeStarts.push_back(counter);
    const int32_t objects = walker.visit(*node);
    // A node's objects never share a box with another node's.
    if (objects > 0 && (!boxStarts.contains(counter) || !boxStarts.contains(counter + objects)))
      picture.problems.push_back("node at object " + std::to_string(counter) + " does not start and end on boxes");
    counter += objects;
  }

  picture.utf8Total = layout.utf8IndexOfPage(layout.pageCount());
  for (int32_t index = 0; index <= total; ++index) {
    const int32_t offset = utf8OffsetOfObject(layout, index);
    picture.utf8OfObject.push_back(offset);
    const int32_t back = objectOfUtf8Offset(layout, offset);
    // The second unit of a surrogate pair shares its first unit's offset.
    const bool secondOfPair = index > 0 && index < total && picture.objects[size_t(index)] >= 0xDC00 &&
                              picture.objects[size_t(index)] <= 0xDFFF;
    // An image's index converts to the offset after it, which reads as a later object.
    const bool image = index < total && picture.objects[size_t(index)] == kImageMark;
    if (image ? back <= index : (back != index && !secondOfPair))
      picture.problems.push_back("object " + std::to_string(index) + " comes back as " + std::to_string(back));
  }

  const std::u16string pattern = u"e";
  searchDocument(
      *laidOut.document, layout, fixture.package.dictionary(), pattern, SearchOptions{},
      [&](const std::u16string&, int32_t, int32_t page, int32_t index, const std::u16string*) {
        if (page < 0) return true;
        picture.hitIndexes.push_back(index);
        const bool onItsPage = layout.objectIndexOfPage(page) <= index &&
                               (page + 1 == layout.pageCount() || layout.objectIndexOfPage(page + 1) > index);
        if (!onItsPage) picture.problems.push_back("hit " + std::to_string(index) + " reported on the wrong page");
        if (index >= total || (picture.objects[size_t(index)] != u'e' && picture.objects[size_t(index)] != u'E'))
          picture.problems.push_back("hit " + std::to_string(index) + " is not on its letter");
        return true;
      },
      nullptr);
  return picture;
}

void expectStableObjects(const std::string& bytes, const std::string& label) {
  const std::vector<std::pair<int32_t, int32_t>> pages{{150, 80}, {300, 400}, {600, 800}, {1200, 1600}, {23, 17}};
  std::optional<ObjectPicture> reference;
  std::string referenceLabel;
  for (int32_t fontSize : {12, 29}) {
    for (auto [width, height] : pages) {
      const std::string at =
          label + " at " + std::to_string(width) + "x" + std::to_string(height) + ", font " + std::to_string(fontSize);
      ObjectPicture picture = pictureOf(bytes, width, height, fontSize);
      EXPECT_EQ(picture.problems, std::vector<std::string>{}) << at;
      if (!reference) {
        reference = std::move(picture);
        referenceLabel = at;
        continue;
      }
      EXPECT_EQ(picture.objects, reference->objects) << at << " against " << referenceLabel;
      EXPECT_EQ(picture.nodeStarts, reference->nodeStarts) << at << " against " << referenceLabel;
      EXPECT_EQ(picture.utf8Total, reference->utf8Total) << at << " against " << referenceLabel;
      EXPECT_EQ(picture.utf8OfObject, reference->utf8OfObject) << at << " against " << referenceLabel;
      EXPECT_EQ(picture.hitIndexes, reference->hitIndexes) << at << " against " << referenceLabel;
    }
  }
}

// Characters outside the basic plane three times as wide as the replacement
// character a lone first unit of theirs measures as.
int32_t wideAstralAdvance(std::u16string_view text, size_t i, int32_t size) {
  const char16_t c = text[i];
  const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
  if (high) return i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ? 3 * size : size;
  if (low) return i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF ? 0 : size;
  return fixedAdvance(text, i, size);
}

// A character too wide for its line is still placed whole: splitting its two
// units would give each its own replacement bytes and move every later UTF-8
// offset on narrow pages only.
TEST(ObjectStability, ACharacterWiderThanItsLineKeepsBothUnitsTogether) {
  for (int32_t width : {600, 40}) {
    LayoutFixture fixture(width, 400);
    FixedGlyphSource glyphs(wideAstralAdvance);
    fixture.host.glyphs = &glyphs;
    LaidOutDocument laidOut = fixture.layOutBody("<p>&#x1F600;&#x1F601;a</p>");
    PageLayout& layout = *laidOut.layout;
    EXPECT_EQ(layout.totalObjects(), 5) << width;
    EXPECT_EQ(layout.utf8IndexOfPage(layout.pageCount()), 9) << width;
    walkObjectBoxes(layout, 0, layout.boxCount(), 0, [&](const CAnonymousBox& box, int32_t first) {
      const char16_t head = box.text()->text.front();
      EXPECT_FALSE(head >= 0xDC00 && head <= 0xDFFF) << "box at object " << first << " at width " << width;
      return true;
    });
  }
}

std::string document(const std::string& body, const std::string& css = "") {
  return "<html><head><style>" + css + "</style></head><body>" + body + "</body></html>";
}

TEST(ObjectStability, HandWrittenTrapsKeepTheirObjectsAtEveryPageAndFontSize) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"long words",
       document("<p>Supercalifragilisticexpialidocious_without_any_break_at_all_here and then "
                "Antidisestablishmentarianism.</p><p>x Pneumonoultramicroscopicsilicovolcanoconiosis y</p>")},
      {"spaces from references at line ends",
       document("<p>one&#32;&#32;&#32;&#32;two three&#32;&#32;&#32;&#32;&#32;&#32;&#32;&#32;four "
                "five&#32;&#32;</p><p>&#32;&#32;&#32;lead and trail&#32;&#32;&#32;</p>")},
      {"no-break spaces and soft hyphens",
       document("<p>one&nbsp;two&nbsp;&nbsp;three en&shy;cy&shy;clo&shy;pe&shy;dia&shy;ical&shy;ly "
                "&nbsp;&nbsp;&nbsp;end</p>")},
      {"pre with tabs, CRLF and spaces",
       document("<pre>a\tb\r\n\tc  d\r\n\r\n  e   \r\n   \r\nwide line with   many    spaces   here\r\n"
                "\n\n</pre><pre>\r\n</pre><pre>x\r\r\ny</pre>")},
      {"pre in a div and a div in a pre",
       document("<div><pre>one\ntwo  three</pre> four\nfive</div><pre>six<div>seven\neight</div>nine\nten</pre>"
                "eleven\ntwelve")},
      {"an inline pre", document("<p>a <pre style=\"display:inline\">b\nc  d\n</pre> e</p>")},
      {"images with and without sizes",
       document("<p>text <img src=\"images/none.png\"/> more <img src=\"images/icon.png\"/>tail "
                "<img src=\"images/photo.png\"/> <img src=\"images/huge.png\"/> end</p>"
                "<img src=\"images/icon.png\" style=\"display:block\"/><img src=\"images/none.png\" "
                "style=\"float:left\"/>after")},
      {"nested inlines with spaces at their edges",
       document("<p>a<span> b <b> c </b> </span> d<i>e </i><span> <em> f</em></span>g <a href=\"x.html\"> "
                "link text that wraps around </a> h</p>")},
      {"Hangul and Latin",
       document("<p>한국어 text 섞인 문장입니다 abc한글def 가나다라마바사아자차카타파하가나다라마바사아자차카타파하 "
                "end.</p><p lang=\"ko\">띄어쓰기없는아주긴한국어문장이페이지보다넓습니다Latin</p>")},
      {"characters outside the basic plane",
       document("<p>&#x1F600;&#x1F601;&#x1F602;&#x1F603;&#x1F604;&#x1F605;&#x1F606;&#x1F607; e&#x1D49C;e "
                "&#x1D49C;&#x1D49C;&#x1D49C;&#x1D49C;&#x1D49C;&#x1D49C;&#x1D49C;&#x1D49C;&#x1D49C;</p>")},
      {"text transforms", document("<p class=\"u\">upper case words e e</p><p class=\"c\">capital words</p>",
                                   ".u { text-transform: uppercase } .c { text-transform: capitalize }")},
      {"floats, breaks and rules",
       document("<p>a<br/><br/>  b<span>c<hr/>d</span><div style=\"float:left;width:40%\">floated text goes "
                "here</div>e e e e e e e e e e e e e e e e e e e e</p><p>&#32;<br/>&#32;</p>")},
      {"hidden content", document("<p>shown <span style=\"display:none\">hidden <b>more</b></span> shown "
                                  "<div style=\"display:none\"><pre>x\ny</pre></div>e</p>")},
  };
  for (const auto& [label, bytes] : cases) expectStableObjects(bytes, label);
}

TEST(ObjectStability, FixturesAndFuzzSeedsKeepTheirObjectsAtEveryPageAndFontSize) {
  std::vector<std::filesystem::path> files;
  for (const char* corpus : {"corvel_layout_fuzzer", "corvel_markup_fuzzer", "corvel_render_fuzzer"})
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(CORVEL_FUZZ_CORPUS_DIR) / corpus))
      files.push_back(entry.path());
  for (const auto& entry : std::filesystem::directory_iterator(CORVEL_LAYOUT_FIXTURES_DIR))
    if (entry.path().extension() == ".xhtml") files.push_back(entry.path());
  EXPECT_GT(files.size(), 40u);
  for (const std::filesystem::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    expectStableObjects(bytes.str(), path.string());
  }
}

}  // namespace
}  // namespace Qorin
