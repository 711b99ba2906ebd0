// The package reader over the real layout engine on books that are broken
// or built to mislead: none may crash or hang, and each gives the reader's
// failure values for what it cannot find.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <set>

#include "bookpackage/package_writer.h"
#include "ilvane_host/epub_file_host.h"
#include "platform/data_url.h"
#include "platform/image_codec.h"
#include "testing/huge_png.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                                         void (*onRelease)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace lumeno {
namespace {

using bookpackage::Entry;

std::string container(const std::string& fullPath) {
  return "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"" + fullPath +
         "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

std::string package(const std::string& manifest, const std::string& spine) {
  return "<?xml version=\"1.0\"?><package version=\"2.0\" unique-identifier=\"id\">"
         "<metadata><dc:title>Hostile</dc:title></metadata><manifest>" +
         manifest + "</manifest><spine toc=\"ncx\">" + spine + "</spine></package>";
}

std::string chapter(const std::string& words) {
  return "<html><head><title>c</title></head><body><p id=\"here\">" + words + "</p></body></html>";
}

// A book whose package document is OEBPS/content.opf.
std::vector<Entry> book(const std::string& opf, std::vector<Entry> more) {
  std::vector<Entry> members = {{"mimetype", "application/epub+zip", true},
                                {"META-INF/container.xml", container("OEBPS/content.opf")},
                                {"OEBPS/content.opf", opf}};
  for (Entry& member : more) members.push_back(std::move(member));
  return members;
}

std::unique_ptr<EpubFileHost> open(const std::vector<Entry>& members, std::string* error = nullptr) {
  std::string archive = bookpackage::makeZipArchive(members);
  EXPECT_FALSE(archive.empty());
  std::string ignored;
  return EpubFileHost::openBytes(archive, EpubFileHost::Options{}, error ? error : &ignored);
}

TEST(HostilePackage, ContainerPointingOutsideThePackageOpensNothing) {
  for (const char* fullPath : {"../x.opf", "", "/", "OEBPS/missing.opf"}) {
    std::string error;
    auto host = open({{"mimetype", "application/epub+zip", true},
                      {"META-INF/container.xml", container(fullPath)},
                      {"x.opf", package("", "")}},
                     &error);
    EXPECT_EQ(host, nullptr) << fullPath;
    EXPECT_FALSE(error.empty()) << fullPath;
  }
}

TEST(HostilePackage, SpineItemMissingFromTheArchiveTakesNoPages) {
  auto host = open(book(package("<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"gone\" href=\"gone.xhtml\" media-type=\"application/xhtml+xml\"/>",
                                "<itemref idref=\"gone\"/><itemref idref=\"a\"/>"),
                        {{"OEBPS/a.xhtml", chapter("One page of words.")}}));
  ASSERT_TRUE(host);
  EXPECT_FALSE(host->loadAll()) << "the missing chapter is reported";
  EpubReader* reader = host->reader();
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"gone.xhtml"), 0);
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"a.xhtml"), 1);
  EXPECT_EQ(host->pageCount(), 1);
  EXPECT_EQ(std::u16string(EpubReader_getFileName(reader, 0)), u"a.xhtml");
  // Its first book page is the page before which it would lie; no anchor is found in it.
  EXPECT_EQ(EpubReader_getLink(reader, u"gone.xhtml", u""), 0);
  EXPECT_EQ(EpubReader_getLink(reader, u"gone.xhtml", u"here"), -1);
  EXPECT_EQ(EpubReader_getLink(reader, u"a.xhtml", u"here"), 0);
  EXPECT_EQ(EpubReader_searchContent(reader, u"gone.xhtml", u"words", nullptr, nullptr), -1);
  EXPECT_EQ(EpubReader_search(reader, u"words", nullptr, nullptr), 1);
  EXPECT_FALSE(EpubReader_loadContent(reader, u"gone.xhtml", nullptr, nullptr));
  EXPECT_EQ(EpubReader_getPageMarkPosition(reader, 1000), 1);
  EXPECT_TRUE(host->drawPage(0));
}

// A chapter the host cannot deliver keeps its place in the spine: the pages
// around it, the book's ends and its href tell where the book misses a
// part, found when an open's load reaches it or a query naming it loads it.
TEST(HostilePackage, ARefusedChapterIsKnownByItsPlaceBetweenThePagesAroundIt) {
  const std::string items = "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
                            "<item id=\"gone\" href=\"gone.xhtml\" media-type=\"application/xhtml+xml\"/>"
                            "<item id=\"b\" href=\"b.xhtml\" media-type=\"application/xhtml+xml\"/>"
                            "<item id=\"end\" href=\"end.xhtml\" media-type=\"application/xhtml+xml\"/>";
  auto host = open(book(package(items, "<itemref idref=\"a\"/><itemref idref=\"gone\"/><itemref idref=\"b\"/>"
                                       "<itemref idref=\"end\"/>"),
                        {{"OEBPS/a.xhtml", chapter("A page of words.")}, {"OEBPS/b.xhtml", chapter("Another.")}}));
  ASSERT_TRUE(host);
  EpubReader* reader = host->reader();
  ASSERT_TRUE(EpubReader_loadAround(reader, 0, nullptr, nullptr));
  EXPECT_EQ(EpubReader_countRefusedBetween(reader, 0, EpubReader_getPageCount(reader)), 0) << "not tried yet";
  // Naming it loads the items up to it: found refused.
  EXPECT_TRUE(EpubReader_isContentRefused(reader, u"gone.xhtml"));
  EXPECT_FALSE(EpubReader_isContentRefused(reader, u"a.xhtml"));
  EXPECT_FALSE(EpubReader_isContentRefused(reader, u"none.xhtml"));
  EXPECT_EQ(EpubReader_layOutStale(reader, 0, 0), 0);
  ASSERT_EQ(EpubReader_getPageCount(reader), 2);
  const struct {
    int32_t first, last, refused;
  } cases[] = {{0, 1, 1}, {1, 0, 1}, {0, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {1, 2, 1}, {0, 2, 2}, {-1, 2, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(EpubReader_countRefusedBetween(reader, c.first, c.last), c.refused) << c.first << " to " << c.last;
  EXPECT_EQ(EpubReader_countRefusedBetween(nullptr, 0, 1), 0);
  EXPECT_FALSE(EpubReader_isContentRefused(nullptr, u"gone.xhtml"));

  // A search reads every item: it finds the refused ones too.
  auto searched = open(book(package(items, "<itemref idref=\"a\"/><itemref idref=\"gone\"/><itemref idref=\"b\"/>"),
                            {{"OEBPS/a.xhtml", chapter("A page of words.")}, {"OEBPS/b.xhtml", chapter("Another.")}}));
  ASSERT_TRUE(searched);
  ASSERT_TRUE(EpubReader_loadAround(searched->reader(), 0, nullptr, nullptr));
  EXPECT_EQ(EpubReader_countRefusedBetween(searched->reader(), -1, 2), 0);
  EXPECT_EQ(EpubReader_search(searched->reader(), u"words", nullptr, nullptr), 1);
  EXPECT_EQ(EpubReader_countRefusedBetween(searched->reader(), -1, 2), 1);
}

// Documents inflating past the size any book's reaches (a deflate bomb
// holds one in a few kilobytes) are refused as damaged: the rest of the book
// opens and the open reports the refusal.
TEST(HostilePackage, DocumentsOverTheBudgetAreRefusedAndTheRestOpens) {
  const std::string padding((17u << 20), ' ');
  const std::string items = "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
                            "<item id=\"b\" href=\"b.xhtml\" media-type=\"application/xhtml+xml\"/>"
                            "<item id=\"css\" href=\"big.css\" media-type=\"text/css\"/>";
  const std::string styled = "<html><head><link rel=\"stylesheet\" href=\"big.css\"/></head>"
                             "<body><p>Styled words.</p></body></html>";
  struct Case {
    const char* what;
    std::string a, b, css;
    bool opensWhole;
    int32_t pages;  // of the book once opened
  };
  const Case cases[] = {
      {"a later chapter", chapter("First."), chapter("Second.") + padding, "p { color: red }", false, 1},
      {"the first chapter", chapter("First.") + padding, chapter("Second."), "p { color: red }", false, 1},
      // A sheet making every word a page of its own, were it applied.
      {"a style sheet", styled, chapter("Second."), "p { font-size: 900px }" + padding, true, 2},
      {"nothing", chapter("First."), chapter("Second."), "p { color: red }", true, 2},
  };
  for (const Case& c : cases) {
    auto host = open(book(package(items, "<itemref idref=\"a\"/><itemref idref=\"b\"/>"),
                          {{"OEBPS/a.xhtml", c.a}, {"OEBPS/b.xhtml", c.b}, {"OEBPS/big.css", c.css}}));
    ASSERT_TRUE(host) << c.what;
    EpubReader* reader = host->reader();
    EXPECT_EQ(EpubReader_loadAround(reader, 0, nullptr, nullptr), c.opensWhole) << c.what;
    EXPECT_EQ(host->loadAll(), c.opensWhole) << c.what;
    EXPECT_EQ(host->pageCount(), c.pages) << c.what;
    EXPECT_TRUE(host->drawPage(0)) << c.what;
  }
}

TEST(HostilePackage, EncodedAndClimbingHrefsStayInsideTheArchive) {
  auto host = open(book(package("<item id=\"a\" href=\"Text%2Fa.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"b\" href=\"../../../etc/passwd\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"c\" href=\"%2E%2E%2F%2E%2E%2Fc.xhtml\"/>"
                                "<item id=\"d\" href=\"%FF%C3%00.xhtml\"/>",
                                "<itemref idref=\"a\"/><itemref idref=\"b\"/><itemref idref=\"c\"/>"
                                "<itemref idref=\"d\"/>"),
                        {{"OEBPS/Text/a.xhtml", chapter("Decoded slash.")}, {"c.xhtml", chapter("Root.")}}));
  ASSERT_TRUE(host);
  EXPECT_FALSE(host->loadAll()) << "the item outside the archive is missing";
  EpubReader* reader = host->reader();
  const EpubSpineList* spine = EpubReader_getSpine(reader);
  ASSERT_NE(spine, nullptr);
  ASSERT_EQ(spine->count, 3) << "the href holding a zero byte names no item";
  EXPECT_EQ(std::u16string(spine->first->item->href), u"Text/a.xhtml");
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"Text/a.xhtml"), 1);
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"../../../etc/passwd"), 0);
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"../../c.xhtml"), 1);
  EXPECT_EQ(host->pageCount(), 2);
}

TEST(HostilePackage, DuplicateIdsKeepTheLaterItemAndRepeatedItemrefsGiveTwoItems) {
  auto host = open(book(package("<item id=\"a\" href=\"first.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"a\" href=\"second.xhtml\" media-type=\"application/xhtml+xml\"/>",
                                "<itemref idref=\"a\"/><itemref idref=\"a\"/>"),
                        {{"OEBPS/first.xhtml", chapter("First.")}, {"OEBPS/second.xhtml", chapter("Second.")}}));
  ASSERT_TRUE(host);
  EXPECT_TRUE(host->loadAll());
  EpubReader* reader = host->reader();
  const EpubSpineList* spine = EpubReader_getSpine(reader);
  ASSERT_NE(spine, nullptr);
  ASSERT_EQ(spine->count, 2);
  EXPECT_EQ(std::u16string(spine->first->item->href), u"second.xhtml");
  EXPECT_EQ(host->pageCount(), 2);
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"first.xhtml"), 0);
  EXPECT_EQ(EpubReader_getLink(reader, u"second.xhtml", u"here"), 0);
  EXPECT_EQ(EpubReader_search(reader, u"Second", nullptr, nullptr), 2);
  EpubReader_deleteContent(reader, u"second.xhtml");
  for (int32_t page = 0; page < 2; ++page) {
    EXPECT_TRUE(host->drawPage(page));
    EXPECT_EQ(EpubReader_getScrapText(reader, 0, 3), nullptr);
  }
}

TEST(HostilePackage, NavigationDocumentThatNamesItself) {
  const std::string ncx =
      "<ncx><head/><docTitle><text>Loop</text></docTitle><navMap>"
      "<navPoint id=\"n\" playOrder=\"1\"><navLabel><text>Me</text></navLabel><content src=\"toc.ncx\"/>"
      "<navPoint id=\"m\" playOrder=\"2\"><content src=\"toc.ncx#n\"/></navPoint></navPoint></navMap></ncx>";
  auto host = open(book(package("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
                                "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>",
                                "<itemref idref=\"ncx\"/><itemref idref=\"a\"/>"),
                        {{"OEBPS/toc.ncx", ncx}, {"OEBPS/a.xhtml", chapter("Words.")}}));
  ASSERT_TRUE(host);
  EXPECT_TRUE(host->loadAll());
  EpubReader* reader = host->reader();
  EXPECT_EQ(std::u16string(EpubReader_getNcxDocTitle(reader)), u"Loop");
  const EpubNavMap* nav = EpubReader_getNavMap(reader);
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->count, 2);
  ASSERT_NE(nav->first->next, nullptr);
  EXPECT_EQ(nav->first->next->depth, 2);
  EXPECT_EQ(nav->first->next->point->label, nullptr);
  EXPECT_GE(EpubReader_getLink(reader, u"toc.ncx", u""), 0);
  EXPECT_EQ(EpubReader_getLink(reader, u"toc.ncx", u"nowhere"), -1);
  for (int32_t page = 0; page < host->pageCount(); ++page) EXPECT_TRUE(host->drawPage(page));
}

TEST(HostilePackage, EmptySpineOpensABookWithoutPages) {
  for (const std::string& spine : {std::string(), std::string("<itemref idref=\"nothing\"/><itemref/>")}) {
    auto host = open(book(package("<item id=\"a\" href=\"a.xhtml\"/>", spine), {}));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->loadAll());
    EpubReader* reader = host->reader();
    EXPECT_EQ(host->pageCount(), 0);
    const EpubSpineList* list = EpubReader_getSpine(reader);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(EpubReader_getNavMap(reader), nullptr);
    EXPECT_EQ(EpubReader_getFileName(reader, 0), nullptr);
    EXPECT_EQ(EpubReader_getMarkablePosition(reader, 0), 0);
    EXPECT_EQ(EpubReader_getPageMarkPosition(reader, 10), 0);
    EXPECT_EQ(EpubReader_getContentPageMarkPosition(reader, u"a.xhtml", 0), 0);
    EXPECT_EQ(EpubReader_getContentPageAtPosUTF8(reader, u"a.xhtml", 0), 0);
    EXPECT_EQ(EpubReader_convertObjectIndexUTF16(reader, u"a.xhtml", 0), 0);
    EXPECT_EQ(EpubReader_search(reader, u"x", nullptr, nullptr), 0);
    EXPECT_EQ(EpubReader_getLink(reader, u"a.xhtml", u""), -1);
    EpubSentence sentence{};
    EXPECT_FALSE(EpubReader_getSentence(reader, 0, 0, 0, &sentence));
    EXPECT_EQ(EpubReader_getScrapText(reader, 0, 10), nullptr);
    EXPECT_TRUE(host->drawPage(0));
  }
}

TEST(HostilePackage, SearchStoppedDuringAChaptersLayoutEndsThere) {
  // Three long chapters that were never loaded.  The host asks to stop at
  // its second report, while the first chapter is still being laid out: the
  // search ends there, with no hit and no further chapter read.
  std::string words;
  for (int i = 0; i < 20000; ++i) words += "apple ";
  std::string manifest, spine;
  std::vector<Entry> chapters;
  for (const char* id : {"a", "b", "c"}) {
    manifest += std::string("<item id=\"") + id + "\" href=\"" + id + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
    spine += std::string("<itemref idref=\"") + id + "\"/>";
    chapters.push_back({std::string("OEBPS/") + id + ".xhtml", chapter(words)});
  }
  auto host = open(book(package(manifest, spine), chapters));
  ASSERT_TRUE(host);
  struct Reports {
    std::vector<std::pair<std::u16string, int32_t>> seen;  // file, page count
  } reports;
  auto stopAtSecond = [](void* data, const char16_t* name, int32_t pageCount, int32_t, int32_t, const char16_t*) {
    auto* self = static_cast<Reports*>(data);
    self->seen.emplace_back(name, pageCount);
    return self->seen.size() < 2;
  };
  EXPECT_EQ(EpubReader_search(host->reader(), u"apple", stopAtSecond, &reports), 0);
  ASSERT_EQ(reports.seen.size(), 2u);
  for (const auto& [name, pageCount] : reports.seen) {
    EXPECT_EQ(name, u"OEBPS/a.xhtml");
    EXPECT_EQ(pageCount, 0) << "reported while the chapter was being laid out";
  }
}

// A chapter of `count` 40x40 pictures, each of its own colour.
std::vector<Entry> bookOfPictures(int count, std::vector<uint32_t>& colours) {
  std::string manifest = "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>";
  std::string body;
  std::vector<Entry> members;
  for (int i = 0; i < count; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    colours.push_back(0xFF000000u | uint32_t(0x101010 * (i + 1)));
    auto picture = Bitmap::create(40, 40);
    picture->fill(colours.back());
    members.push_back({"OEBPS/" + name, *encodePng(*picture)});
    manifest += "<item id=\"i" + std::to_string(i) + "\" href=\"" + name + "\" media-type=\"image/png\"/>";
    body += "<p><img src=\"" + name + "\"/></p>";
  }
  members.push_back({"OEBPS/a.xhtml", "<html><head><title>c</title></head><body>" + body + "</body></html>"});
  return book(package(manifest, "<itemref idref=\"a\"/>"), members);
}

TEST(HostilePackage, PicturesAreMeasuredWithoutDecodingAndDrawnWithinTheBudget) {
  std::vector<uint32_t> colours;
  const std::string archive = bookpackage::makeZipArchive(bookOfPictures(12, colours));
  constexpr size_t kPictureBytes = 40 * 40 * 4;
  EpubFileHost::Options small;
  small.imageCacheBytes = 3 * kPictureBytes;
  std::string error;
  auto tight = EpubFileHost::openBytes(archive, small, &error);
  auto roomy = EpubFileHost::openBytes(archive, EpubFileHost::Options{}, &error);
  ASSERT_TRUE(tight && roomy) << error;
  ASSERT_TRUE(tight->loadAll());
  ASSERT_TRUE(roomy->loadAll());
  EXPECT_EQ(tight->imageCache().decodeCount(), 0u);
  ASSERT_EQ(tight->pageCount(), roomy->pageCount());
  std::set<uint32_t> seen;
  for (int round = 0; round < 2; ++round) {
    for (int32_t page = 0; page < tight->pageCount(); ++page) {
      const auto drawn = tight->drawPage(page);
      const auto expected = roomy->drawPage(page);
      ASSERT_TRUE(drawn && expected);
      const size_t pixels = size_t(drawn->width()) * size_t(drawn->height());
      ASSERT_TRUE(std::equal(drawn->bits(), drawn->bits() + pixels, expected->bits())) << page;
      seen.insert(drawn->bits(), drawn->bits() + pixels);
      EXPECT_LE(tight->imageCache().heldBytes(), small.imageCacheBytes);
    }
  }
  for (uint32_t colour : colours) EXPECT_TRUE(seen.contains(colour)) << std::hex << colour;
  // The tight cache decoded pictures again; the roomy one kept each.
  EXPECT_GT(tight->imageCache().decodeCount(), colours.size());
  EXPECT_EQ(roomy->imageCache().decodeCount(), colours.size());
}

// A picture far larger than the page is held at about the size it is drawn,
// not at its own.
TEST(HostilePackage, AHugePictureIsHeldAtAboutItsDrawnSize) {
  auto huge = Bitmap::create(4000, 4000);
  huge->fill(0xFF3070B0u);
  const std::vector<Entry> members = {
      {"OEBPS/p.png", *encodePng(*huge)},
      {"OEBPS/a.xhtml", "<html><head><title>c</title></head><body><p><img src=\"p.png\"/></p></body></html>"}};
  const std::string manifest = "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
                               "<item id=\"p\" href=\"p.png\" media-type=\"image/png\"/>";
  std::string error;
  const std::string archive = bookpackage::makeZipArchive(book(package(manifest, "<itemref idref=\"a\"/>"), members));
  auto host = EpubFileHost::openBytes(archive, EpubFileHost::Options{}, &error);
  ASSERT_TRUE(host) << error;
  ASSERT_TRUE(host->loadAll());
  const auto page = host->drawPage(0);
  ASSERT_TRUE(page);
  EXPECT_EQ(host->imageCache().decodeCount(), 1u);
  EXPECT_LE(host->imageCache().heldBytes(), size_t(page->width()) * size_t(page->height()) * 4 * 4);
  bool drawn = false;
  for (int y = 0; y < page->height() && !drawn; ++y) drawn = page->pixel(page->width() / 2, y) == 0xFF3070B0u;
  EXPECT_TRUE(drawn);
}

// A picture of a type no reader draws (a PSD) is drawn from the picture its
// manifest item names as fallback; one without a fallback stays undrawn.
TEST(HostilePackage, APictureOfAnUnshownTypeIsDrawnFromItsManifestFallback) {
  constexpr uint32_t kFallbackColour = 0xFF2060A0u;
  auto picture = Bitmap::create(40, 40);
  picture->fill(kFallbackColour);
  for (bool withFallback : {true, false}) {
    SCOPED_TRACE(withFallback);
    std::string manifest =
        "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"psd\" href=\"star.psd\" media-type=\"image/psd\"" +
        std::string(withFallback ? " fallback=\"png\"" : "") +
        "/><item id=\"png\" href=\"star.png\" media-type=\"image/png\"/>";
    auto host =
        open(book(package(manifest, "<itemref idref=\"a\"/>"), {{"OEBPS/a.xhtml", chapter("<img src=\"star.psd\"/>")},
                                                                {"OEBPS/star.psd", "8BPS not a picture"},
                                                                {"OEBPS/star.png", *encodePng(*picture)}}));
    ASSERT_TRUE(host && host->loadAll());
    const auto drawn = host->drawPage(0);
    ASSERT_TRUE(drawn);
    const size_t pixels = size_t(drawn->width()) * size_t(drawn->height());
    EXPECT_EQ(std::count(drawn->bits(), drawn->bits() + pixels, kFallbackColour) >= 40 * 40, withFallback);
  }
}

constexpr uint32_t kDrawingColour = 0xFF3070B0u;

// An SVG drawing of the drawing colour over `rects` more elements, then a
// comment `commentBytes` long: both compress to almost nothing.
std::string drawing(int rects, size_t commentBytes = 0) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
      "<rect width=\"400\" height=\"300\" fill=\"#3070B0\"/>";
  for (int i = 0; i < rects; ++i) svg += "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" fill=\"#3070B0\"/>";
  return svg + "<!--" + std::string(commentBytes, ' ') + "--></svg>";
}

// A book of one page holding the drawing `svg` as an `img`, or as an
// `object` whose fallback is a picture of `fallbackColour`.
std::vector<Entry> bookOfDrawing(const std::string& svg, bool asObject, uint32_t fallbackColour) {
  auto fallback = Bitmap::create(40, 40);
  fallback->fill(fallbackColour);
  const std::string picture =
      asObject ? "<object data=\"d.svg\" type=\"image/svg+xml\"><img src=\"f.png\"/></object>" : "<img src=\"d.svg\"/>";
  const std::string manifest =
      "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"d\" href=\"d.svg\" media-type=\"image/svg+xml\"/>"
      "<item id=\"f\" href=\"f.png\" media-type=\"image/png\"/>";
  return book(package(manifest, "<itemref idref=\"a\"/>"),
              {{"OEBPS/a.xhtml", chapter(picture)}, {"OEBPS/d.svg", svg}, {"OEBPS/f.png", *encodePng(*fallback)}});
}

size_t countOf(const Bitmap& page, uint32_t colour) {
  return size_t(std::count(page.bits(), page.bits() + size_t(page.width()) * size_t(page.height()), colour));
}

// A drawing is read only when reading it fits the book's picture budget:
// its file, the tree the drawing library builds of its elements and its
// raster.  One over it is not read (a long file is not even inflated): an
// `img` of it stands as a picture that cannot be shown, an `object` of it
// shows its fallback.
TEST(HostilePackage, ADrawingIsReadOnlyWithinThePictureBudget) {
  constexpr uint32_t kFallbackColour = 0xFF20A060u;
  EpubFileHost::Options options;
  options.imageCacheBytes = size_t(24) << 20;
  struct Case {
    const char* name;
    std::string svg;
    bool drawn;
  };
  const Case cases[] = {
      {"small", drawing(10), true},
      {"many_elements", drawing(8000), false},
      {"long_file", drawing(0, size_t(3) << 20), false},
  };
  for (const Case& c : cases) {
    for (bool asObject : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (asObject ? " object" : " img"));
      std::string error;
      auto host = EpubFileHost::openBytes(bookpackage::makeZipArchive(bookOfDrawing(c.svg, asObject, kFallbackColour)),
                                          options, &error);
      ASSERT_TRUE(host) << error;
      ASSERT_TRUE(host->loadAll());
      const auto page = host->drawPage(0);
      ASSERT_TRUE(page);
      EXPECT_EQ(countOf(*page, kDrawingColour) > 1000, c.drawn);
      EXPECT_EQ(countOf(*page, kFallbackColour) >= 40 * 40, asObject && !c.drawn);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
// Live heap bytes and their high-water mark while `counting` is on, kept by
// the sanitizer's allocation hooks.
std::atomic<bool> counting{false};
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};

void countAllocation(const volatile void*, size_t size) {
  if (!counting) return;
  const int64_t now = liveBytes += int64_t(size);
  int64_t peak = peakBytes;
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

void countRelease(const volatile void* pointer) {
  if (counting) liveBytes -= int64_t(__sanitizer_get_allocated_size(pointer));
}

// Sets the hooks once; false when the runtime refuses them.
bool heapHooksSet() {
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(countAllocation, countRelease) != 0;
  return hooked;
}

// The high-water mark of the heap bytes `work` takes, counted from none;
// what it still holds after is left in `liveBytes`.
int64_t peakHeapWhile(const std::function<void()>& work) {
  liveBytes = peakBytes = 0;
  counting = true;
  work();
  counting = false;
  return peakBytes;
}

TEST(HostilePackage, OpeningHoldsEachEntryOnce) {
  ASSERT_TRUE(heapHooksSet());
  // One large stored entry that does not compress.
  constexpr int64_t kEntryBytes = 8 << 20;
  std::string big(size_t(kEntryBytes), '\0');
  std::mt19937 random(7);
  for (char& c : big) c = char(random());
  std::vector<uint32_t> colours;
  auto members = bookOfPictures(1, colours);
  members.push_back({"OEBPS/big.bin", big, true});
  std::string archive = bookpackage::makeZipArchive(members);
  big = std::string();
  std::string error;
  std::unique_ptr<EpubFileHost> host;
  const int64_t peak =
      peakHeapWhile([&] { host = EpubFileHost::openBytes(std::move(archive), EpubFileHost::Options{}, &error); });
  ASSERT_TRUE(host) << error;
  // The archive came in (counted before) and went; at no time was the
  // unzipped entry held a second time, and now it is the one copy.
  EXPECT_LT(peak, kEntryBytes * 3 / 2);
  EXPECT_LT(liveBytes.load(), kEntryBytes / 2);
}
#endif

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// A drawing whose file alone would pass the picture budget once parsed (a
// book of a few kilobytes may inflate to a hundred megabytes of it) is
// never inflated: showing its page holds a fraction of the file.
TEST(HostilePackage, ADrawingOverThePictureBudgetIsNotInflated) {
  ASSERT_TRUE(heapHooksSet());
  constexpr size_t kFileBytes = size_t(24) << 20;
  std::string archive = bookpackage::makeZipArchive(bookOfDrawing(drawing(0, kFileBytes), true, 0xFF20A060u));
  ASSERT_LT(archive.size(), kFileBytes / 100);
  std::string error;
  auto host = EpubFileHost::openBytes(std::move(archive), EpubFileHost::Options{}, &error);
  ASSERT_TRUE(host) << error;
  bool loaded = false;
  std::unique_ptr<Bitmap> page;
  const int64_t peak = peakHeapWhile([&] {
    loaded = host->loadAll();
    page = host->drawPage(0);
  });
  ASSERT_TRUE(loaded && page);
  EXPECT_EQ(countOf(*page, kDrawingColour), 0u);
  EXPECT_LT(peak, int64_t(kFileBytes / 4));
}
#endif

namespace {

constexpr uint32_t kHeldPictureColour = 0xFFC04020u;

std::string pngOf(int side, uint32_t colour) {
  auto picture = Bitmap::create(side, side);
  picture->fill(colour);
  return *encodePng(*picture);
}

// A picture of 160 x 160 noise: about 100 KB that do not compress.
std::string noisePng() {
  auto picture = Bitmap::create(160, 160);
  std::mt19937 random(11);
  std::generate(picture->bits(), picture->bits() + 160 * 160, [&] { return uint32_t(random()) | 0xFF000000u; });
  return *encodePng(*picture);
}

// 5,000 x 5,000 grey pixels in about 25 KB.
const std::string& hugePng() {
  static const std::string png = testing::hugeGreyPng(5000);
  return png;
}

std::string dataUrl(const char* mediaType, const std::string& bytes) {
  return dataUrlOf(mediaType, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// An `image` element over the drawing's left half, its picture at `href`.
std::string imageOf(const std::string& href) {
  return "<image width=\"200\" height=\"300\" preserveAspectRatio=\"none\" xlink:href=\"" + href + "\"/>";
}

// A drawing of the drawing colour with `images` over it.
std::string drawingHolding(const std::string& images) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"400\" "
         "height=\"300\"><rect width=\"400\" height=\"300\" fill=\"#3070B0\"/>" +
         images + "</svg>";
}

// A drawing holding pictures, with the picture entry OEBPS/p.png beside it.
struct HoldingDrawing {
  const char* name;
  std::string svg;
  std::string linkedPng;
};

std::vector<HoldingDrawing> drawingsHoldingHugePictures() {
  const std::string inner = drawingHolding(imageOf(dataUrl("image/png", hugePng())));
  std::string manyLinks;
  for (int i = 0; i < 1000; ++i) manyLinks += imageOf("p.png");
  return {
      {"a_huge_picture_linked", drawingHolding(imageOf("p.png")), hugePng()},
      {"a_huge_picture_in_a_data_url", inner, ""},
      {"a_huge_picture_in_a_drawing_in_a_data_url", drawingHolding(imageOf(dataUrl("image/svg+xml", inner))), ""},
      {"a_picture_linked_a_thousand_times", drawingHolding(manyLinks), noisePng()},
  };
}

std::unique_ptr<EpubFileHost> openHoldingDrawing(const HoldingDrawing& drawing, bool asObject, uint32_t fallbackColour,
                                                 size_t budget) {
  std::vector<Entry> members = bookOfDrawing(drawing.svg, asObject, fallbackColour);
  if (!drawing.linkedPng.empty()) members.push_back({"OEBPS/p.png", drawing.linkedPng});
  EpubFileHost::Options options;
  options.imageCacheBytes = budget;
  std::string error;
  auto host = EpubFileHost::openBytes(bookpackage::makeZipArchive(members), options, &error);
  EXPECT_TRUE(host) << error;
  return host;
}

constexpr size_t kSmallBudget = size_t(24) << 20;

}  // namespace

// The pictures a drawing holds, linked or written into it, are weighed with
// it: the drawing library decodes each at its full size.  A drawing whose
// pictures fit the budget is drawn with them; one whose pictures pass it is
// not read: an `img` of it stands as a picture that cannot be shown, an
// `object` of it shows its fallback.
TEST(HostilePackage, ThePicturesADrawingHoldsAreWeighedWithIt) {
  constexpr uint32_t kFallbackColour = 0xFF20A060u;
  const std::string small = pngOf(40, kHeldPictureColour);
  const std::string smallInside = drawingHolding(imageOf(dataUrl("image/png", small)));
  std::vector<std::pair<HoldingDrawing, bool>> cases = {
      {{"a_small_picture_linked", drawingHolding(imageOf("p.png")), small}, true},
      {{"a_small_picture_in_a_data_url", smallInside, ""}, true},
      {{"a_small_picture_in_a_drawing_in_a_data_url", drawingHolding(imageOf(dataUrl("image/svg+xml", smallInside))),
        ""},
       true},
  };
  for (HoldingDrawing& huge : drawingsHoldingHugePictures()) cases.emplace_back(std::move(huge), false);
  for (const auto& [drawing, drawn] : cases) {
    for (bool asObject : {false, true}) {
      SCOPED_TRACE(std::string(drawing.name) + (asObject ? " object" : " img"));
      auto host = openHoldingDrawing(drawing, asObject, kFallbackColour, kSmallBudget);
      ASSERT_TRUE(host && host->loadAll());
      const auto page = host->drawPage(0);
      ASSERT_TRUE(page);
      EXPECT_EQ(countOf(*page, kDrawingColour) > 1000, drawn);
      EXPECT_EQ(countOf(*page, kHeldPictureColour) > 1000, drawn);
      EXPECT_EQ(countOf(*page, kFallbackColour) >= 40 * 40, asObject && !drawn);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
// Showing the page of a drawing whose pictures pass the budget holds less
// than the budget: nothing of them is decoded, nor a drawing made of one
// picture linked many times.
TEST(HostilePackage, ADrawingWhosePicturesPassTheBudgetTakesLessThanIt) {
  ASSERT_TRUE(heapHooksSet());
  for (const HoldingDrawing& drawing : drawingsHoldingHugePictures()) {
    SCOPED_TRACE(drawing.name);
    auto host = openHoldingDrawing(drawing, false, 0, kSmallBudget);
    ASSERT_TRUE(host);
    bool loaded = false;
    std::unique_ptr<Bitmap> page;
    const int64_t peak = peakHeapWhile([&] {
      loaded = host->loadAll();
      page = host->drawPage(0);
    });
    ASSERT_TRUE(loaded && page);
    EXPECT_LT(peak, int64_t(kSmallBudget));
  }
}
#endif
}  // namespace lumeno
