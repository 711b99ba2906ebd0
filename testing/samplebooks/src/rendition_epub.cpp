// Books of pre-paginated pages and reflowable chapters for the tests of
// fixed layout and spreads; see sample_epub.h.  All text here was written
// for this project.
#include <string>

#include "sample_books/sample_epub.h"

namespace lumeno::samples {
namespace {

// The full-path here has to match the name under which makeRenditionEpub stores the package
// document, because a reader finds the book's contents by following it.
const char* kContainer =
    "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>";

// A page of a picture book: its viewport, a colour of its own, its number.
std::string fixedPage(size_t number) {
  // The index is number % 4, so page 1 takes the second colour, page 4 the first, and two
  // consecutive page numbers differ in colour. A change in the count of colours needs the same
  // change in the modulus.
  static const char* const kColours[] = {"#F4D0C8", "#CDE8CF", "#CAD6F0", "#F2EBC2"};
  const std::string n = std::to_string(number);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" + n +
         "</title><meta name=\"viewport\" content=\"width=600, height=800\"/><style>body { margin: 0; width: 600px; "
         "height: 800px; background-color: " +
         kColours[number % 4] +
         "; } p { font-size: 120px; text-align: center; margin: 300px 0 0 0; }</style>"
         "</head><body><p>" +
         n + "</p></body></html>";
}

// A chapter of running text, long enough to fill several pages.
std::string chapter(size_t number) {
  std::string body;
  for (int paragraph = 0; paragraph < 12; ++paragraph)
    body +=
        "<p>그림책 사이에 끼워 둔 이야기는 쪽을 넘길 때마다 조금씩 이어진다. The story between the pictures "
        "runs on from page to page, as any chapter of text does, wrapped to the width of the page.</p>\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
         std::to_string(number) + "</title></head><body>\n" + body + "</body></html>";
}

}  // namespace

// The metadata string goes unescaped into the package's metadata element, so callers must pass
// well-formed XML. An empty string leaves just the title, language and identifier.
std::string makeRenditionEpub(const std::string& metadata, const std::vector<SpineEntry>& spine) {
  std::string manifest, itemrefs;
  // The EPUB container format wants mimetype as the first entry of the archive, so it heads the
  // list.
  std::vector<bookpackage::Entry> members = {{"mimetype", "application/epub+zip", true},
                                             {"META-INF/container.xml", kContainer}};
  for (size_t i = 0; i < spine.size(); ++i) {
    // One id ties three places together: for i = 0, item1 is the manifest id, the idref in the
    // spine and the file name item1.xhtml.
    const std::string id = "item" + std::to_string(i + 1);
    manifest += "<item id=\"" + id + "\" href=\"" + id + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
    // The properties attribute is left out when the entry has none, instead of being written
    // empty.
    itemrefs += "<itemref idref=\"" + id + "\"" +
                (spine[i].properties.empty() ? "" : " properties=\"" + spine[i].properties + "\"") + "/>";
    members.push_back({"OEBPS/" + id + ".xhtml", spine[i].chapter ? chapter(i + 1) : fixedPage(i + 1)});
  }
  // The package document can be built just now, since the loop had to finish the manifest and
  // itemrefs first. Index 2 puts it after mimetype and container.xml and ahead of the pages; with
  // an empty spine that position is the end of the list, which insert accepts.
  members.insert(
      members.begin() + 2,
      {"OEBPS/content.opf",
       "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
       "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
       "<dc:title>그림책</dc:title><dc:language>ko</dc:language><dc:identifier id=\"id\">"
       "urn:uuid:3d5e7f90-lumeno-rendition</dc:identifier>" +
           metadata + "</metadata><manifest>" + manifest + "</manifest><spine>" + itemrefs + "</spine></package>"});
  return bookpackage::makeZipArchive(members);
}

}  // namespace lumeno::samples
