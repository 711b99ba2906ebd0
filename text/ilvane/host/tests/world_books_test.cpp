// Reductions of books made by other tools, opened and drawn as the reader
// does (installed fonts, the real layout engine) and judged by their pixels:
// what a reader sees on the page, not only the numbers behind it.
#include <gtest/gtest.h>

#include "bookpackage/package_writer.h"
#include "ilvane_host/epub_file_host.h"

namespace lumeno {
namespace {

using bookpackage::Entry;

std::string container() {
  return "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

// A one-chapter book: `chapter` is OEBPS/chapter.xhtml, `more` adds entries
// (and their manifest items when `manifest` names them).
std::string book(const std::string& chapter, std::vector<Entry> more = {}, const std::string& manifest = "") {
  std::vector<Entry> members = {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml", container()},
      {"OEBPS/content.opf",
       "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
       "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>World</dc:title>"
       "</metadata><manifest><item id=\"c\" href=\"chapter.xhtml\" media-type=\"application/xhtml+xml\"/>" +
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

std::unique_ptr<Bitmap> drawFirstPage(const std::string& archive, EpubFileHost::Options options = {}) {
  std::string error;
  options.pageWidth = 400;
  options.pageHeight = 300;
  auto host = EpubFileHost::openBytes(archive, options, &error);
  EXPECT_TRUE(host) << error;
  if (!host || !host->loadAll()) return nullptr;
  return host->drawPage(0);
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

}  // namespace
}  // namespace lumeno
