// Opening books from their XML: container, package document and
// navigation document, in the encodings books use, and damaged entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "book_fixture.h"
#include "platform/text.h"

namespace ilvane::testing {
namespace {

// The rootfile elements go in as they are given, so a case can pass several, or ones the reader
// has to skip.
std::string container(const std::string& rootfiles) {
  return "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>" +
         rootfiles + "</rootfiles></container>";
}

// The default media type is the one the reader looks for; a case names another to make a rootfile
// it must pass over.
std::string rootfile(const std::string& path, const std::string& mediaType = "application/oebps-package+xml") {
  return "<rootfile full-path=\"" + path + "\" media-type=\"" + mediaType + "\"/>";
}

// The pieces are pasted in unescaped. The unique-identifier attribute is always "BookId", and the
// spine's toc is "ncx" unless given, so a manifest item with the id "ncx" is taken as the
// navigation document without further setup.
std::string opf(const std::string& metadata, const std::string& manifest, const std::string& spine,
                const std::string& toc = "ncx") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
         "unique-identifier=\"BookId\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
         metadata + "</metadata><manifest>" + manifest + "</manifest><spine toc=\"" + toc + "\">" + spine +
         "</spine></package>";
}

// Values are written without escaping, so a quote in one would end its attribute early. Percent
// escapes pass through untouched for the reader to decode.
std::string item(const std::string& id, const std::string& href, const std::string& mediaType) {
  return "<item id=\"" + id + "\" href=\"" + href + "\" media-type=\"" + mediaType + "\"/>";
}

// A reader over a host holding files; freed with the object.
struct OpenedBook {
  Host host;
  EpubReader* reader = nullptr;
  const char16_t* packagePath = nullptr;

  explicit OpenedBook(std::map<std::u16string, std::string> files, const std::string& containerText) {
    // The host needs its files before the container is read, because that call already asks for
    // the package document and fails when the host does not have it.
    host.files = std::move(files);
    EpubReaderSettings settings = host.settings();
    reader = EpubReader_new(&settings);
    packagePath = EpubReader_readContainer(reader, reinterpret_cast<const uint8_t*>(containerText.data()),
                                           uint32_t(containerText.size()));
  }
  // The body of the destructor runs before the members are destroyed, so the reader is freed while
  // its host still exists.
  ~OpenedBook() { EpubReader_free(&reader); }
  // A null path becomes "(none)", so a failed opening can be compared and printed like any other
  // result; a string cannot be made from a null pointer.
  std::u16string path() const { return packagePath ? packagePath : u"(none)"; }
};

// The container tests give the host no chapter files. Opening reads the package document alone,
// and chapters are wanted only when the book is loaded.
const std::string kTwoChapters =
    opf("<dc:title>Two chapters</dc:title>",
        item("c1", "Text/one.xhtml", "application/xhtml+xml") + item("c2", "Text/two.xhtml", "application/xhtml+xml"),
        "<itemref idref=\"c1\"/><itemref idref=\"c2\"/>");

TEST(Container, FindsThePackageDocumentOrFails) {
  const std::map<std::u16string, std::string> files = {{u"OEBPS/content.opf", kTwoChapters}};
  struct Case {
    const char* name;
    std::string container;
    const char16_t* path;
  };
  // The first row has a PDF in front of the package, so taking the first rootfile whatever its
  // type would give "other.pdf". The other rows must give no path at all, whether the container is
  // well formed but useless or cannot be read.
  const Case cases[] = {
      {"first of two rootfiles is another kind",
       container(rootfile("other.pdf", "application/pdf") + rootfile("OEBPS/content.opf")), u"OEBPS/content.opf"},
      {"no rootfile of the package kind", container(rootfile("OEBPS/content.opf", "text/plain")), u"(none)"},
      {"package the host does not have", container(rootfile("OEBPS/missing.opf")), u"(none)"},
      {"empty container", "", u"(none)"},
      {"one byte", "<", u"(none)"},
      {"one 0xFF byte", "\xFF", u"(none)"},
      {"a lone byte-order mark", "\xFF\xFE", u"(none)"},
      {"odd UTF-16 length", "\xFF\xFE<\x00?", u"(none)"},
      {"not XML", "container rootfiles", u"(none)"},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh reader, since a reader that has opened a package refuses another
    // container.
    OpenedBook book(files, c.container);
    EXPECT_EQ(book.path(), c.path) << c.name;
    // The metadata record exists exactly when a path was returned: a failed container leaves the
    // reader with no package.
    EXPECT_EQ(EpubReader_getPublicationMetadata(book.reader) != nullptr, book.packagePath != nullptr) << c.name;
  }
  EXPECT_EQ(EpubReader_readContainer(nullptr, nullptr, 0), nullptr);
}

TEST(Container, RefusesASecondContainer) {
  OpenedBook book({{u"OEBPS/content.opf", kTwoChapters}, {u"other.opf", kTwoChapters}},
                  container(rootfile("OEBPS/content.opf")));
  ASSERT_EQ(book.path(), u"OEBPS/content.opf");
  // The second container is valid and the host has its package, so only the package already open
  // can be the reason for the refusal.
  std::string second = container(rootfile("other.opf"));
  EXPECT_EQ(
      EpubReader_readContainer(book.reader, reinterpret_cast<const uint8_t*>(second.data()), uint32_t(second.size())),
      nullptr);
  // Two items, not four: the refused container added nothing to the open book.
  EXPECT_EQ(EpubReader_getSpine(book.reader)->count, 2);
  // Nothing has been loaded yet, so there are no pages to count before the second chapter.
  EXPECT_EQ(EpubReader_getTotalPageBeforeContent(book.reader, u"Text/two.xhtml"), 0);
}

TEST(PackageDocument, ResolvesItemsAgainstItsFolder) {
  struct Case {
    std::u16string packagePath;
    std::string href;
    std::u16string storedHref;  // as the manifest keeps it
    std::u16string itemPath;
  };
  const Case cases[] = {
      {u"content.opf", "ch1.xhtml", u"ch1.xhtml", u"ch1.xhtml"},
      {u"a/b/content.opf", "ch1.xhtml", u"ch1.xhtml", u"a/b/ch1.xhtml"},
      {u"OEBPS/content.opf", "Text%20One.xhtml", u"Text One.xhtml", u"OEBPS/Text One.xhtml"},
  };
  for (const Case& c : cases) {
    // The chapter is stored in the host at the expected item path and nowhere else, so its pages
    // show up only if the href was resolved to exactly that path.
    std::string package = opf("", item("c1", c.href, "application/xhtml+xml"), "<itemref idref=\"c1\"/>");
    OpenedBook book({{c.packagePath, package}, {c.itemPath, "0123456789x"}},
                    container(rootfile(lumeno::utf16ToUtf8(c.packagePath))));
    ASSERT_TRUE(EpubReader_loadAll(book.reader, nullptr, nullptr));
    // The chapter's eleven characters fill one page and run on to a second.
    EXPECT_EQ(EpubReader_getPageCount(book.reader), 2) << lumeno::utf16ToUtf8(c.itemPath);
    // The file name is the manifest's decoded href without the package folder: "Text One.xhtml",
    // not "OEBPS/Text One.xhtml".
    EXPECT_EQ(std::u16string(EpubReader_getFileName(book.reader, 0)), c.storedHref);
  }
}

TEST(PackageDocument, ReadsMetadataManifestAndSpine) {
  // The order matters here. The identifier marked as the unique one comes second and a second
  // title comes last, so picking the marked or the latest element would give other values. The
  // rights come from a meta with name and content instead of a Dublin Core element.
  std::string metadata =
      "<dc:title>Title</dc:title><dc:identifier id=\"other\">isbn-2</dc:identifier>"
      "<dc:identifier id=\"BookId\">uuid-1</dc:identifier><dc:creator>Writer</dc:creator>"
      "<dc:date>2024</dc:date><meta name=\"rights\" content=\"Free\"/><dc:language>ko</dc:language>"
      "<dc:title>Later title</dc:title><x-unknown>nothing</x-unknown>";
  // The first two hrefs both hold a "+", but only the one that also has a "%" is decoded. The item
  // "noref" has no href, and "c1b" is a sound item that the spine does not use.
  std::string manifest = item("c1", "a+b%41.xhtml", "application/xhtml+xml") + item("c2", "a+b.xhtml", "") +
                         "<item id=\"noref\"/>" + item("c1b", "c.xhtml", "application/xhtml+xml") +
                         item("zero", "c.xhtml%00.png", "application/xhtml+xml");  // refused: no item
  // Of these six itemrefs three survive: c1, c2 and c1 again. An unknown idref, one whose item was
  // refused and an itemref without idref are skipped, while linear="no" does not take an item out
  // of the list.
  std::string spine =
      "<itemref idref=\"c1\"/><itemref idref=\"missing\"/><itemref idref=\"zero\"/>"
      "<itemref idref=\"c2\" linear=\"no\"/>"
      "<itemref/><itemref idref=\"c1\"/>";
  OpenedBook book({{u"content.opf", opf(metadata, manifest, spine)}}, container(rootfile("content.opf")));
  ASSERT_EQ(book.path(), u"content.opf");

  EXPECT_EQ(std::u16string(EpubReader_getPackageVersion(book.reader)), u"2.0");
  // This is the text of the unique-identifier attribute, the id "BookId", and not the "uuid-1"
  // inside the element it points to.
  EXPECT_EQ(std::u16string(EpubReader_getPackageIdentifier(book.reader)), u"BookId");
  const EpubPublicationMetadata* meta = EpubReader_getPublicationMetadata(book.reader);
  EXPECT_EQ(std::u16string(meta->title), u"Title") << "the first title is the book's, a later one its subtitle";
  EXPECT_EQ(std::u16string(meta->identifier), u"isbn-2") << "not the unique identifier's element";
  EXPECT_EQ(std::u16string(meta->creator), u"Writer");
  EXPECT_EQ(std::u16string(meta->rights), u"Free");
  EXPECT_EQ(std::u16string(meta->language), u"ko");
  // An element the document lacks gives empty text, whereas the date is null here even though the
  // metadata has a dc:date.
  EXPECT_EQ(std::u16string(meta->publisher), u"");
  EXPECT_EQ(meta->date, nullptr);

  const EpubSpineList* list = EpubReader_getSpine(book.reader);
  std::vector<std::u16string> hrefs;
  for (const EpubSpineNode* node = list->first; node; node = node->next) hrefs.push_back(node->item->href);
  EXPECT_EQ(hrefs, (std::vector<std::u16string>{u"a bA.xhtml", u"a+b.xhtml", u"a bA.xhtml"}));
  // An empty media-type attribute does not cost an item its place, and is reported as empty text.
  EXPECT_EQ(std::u16string(list->first->next->item->mediaType), u"");
}

TEST(PackageDocument, SpineItemsTheReaderCannotShowGiveWayToTheirFallbacks) {
  auto fallingBack = [](const std::string& id, const std::string& href, const std::string& mediaType,
                        const std::string& fallback) {
    return "<item id=\"" + id + "\" href=\"" + href + "\" media-type=\"" + mediaType + "\" fallback=\"" + fallback +
           "\"/>";
  };
  // "json" shows a chain of two steps: neither JSON nor DTBook XML is a page, so the walk goes
  // from json to xml to html. The loop1 and loop2 pair name each other, so the walk has to notice
  // that it is going round and stop.
  std::string manifest =
      fallingBack("json", "moby.json", "application/json", "xml") +
      fallingBack("xml", "moby.xml", "application/dtc+xml", "html") +
      item("html", "moby.xhtml", "application/xhtml+xml") +
      // No fallback: kept whatever its type, as tools often mistype pages.
      item("typo", "typo.xhtml", "text/plain") +
      // A chain that loops or ends without a page: the item stays.
      fallingBack("loop1", "a.dmg", "application/octet-stream", "loop2") +
      fallingBack("loop2", "b.psd", "image/psd", "loop1") +
      fallingBack("dead", "c.dmg", "application/octet-stream", "missing") +
      // A page with a fallback is shown itself, unless it needs scripts.
      fallingBack("page", "page.xhtml", "application/xhtml+xml", "html") +
      "<item id=\"scripted\" properties=\"svg scripted\" href=\"s.xhtml\" media-type=\"application/xhtml+xml\" "
      "fallback=\"html\"/>";
  // A fallback changes what an itemref shows, not how many there are: seven itemrefs give seven
  // entries in the same order. "json" and "xml" end at the same page, which is therefore listed
  // twice in a row, and "scripted" lists it a third time.
  std::string spine =
      "<itemref idref=\"json\"/><itemref idref=\"xml\"/><itemref idref=\"typo\"/><itemref idref=\"loop1\"/>"
      "<itemref idref=\"dead\"/><itemref idref=\"page\"/><itemref idref=\"scripted\"/>";
  OpenedBook book({{u"content.opf", opf("", manifest, spine)}}, container(rootfile("content.opf")));
  const EpubSpineList* list = EpubReader_getSpine(book.reader);
  std::vector<std::u16string> hrefs;
  for (const EpubSpineNode* node = list->first; node; node = node->next) hrefs.push_back(node->item->href);
  EXPECT_EQ(hrefs, (std::vector<std::u16string>{u"moby.xhtml", u"moby.xhtml", u"typo.xhtml", u"a.dmg", u"c.dmg",
                                                u"page.xhtml", u"moby.xhtml"}));
}

// The head is left to the caller so that a case can omit it. The first author's element is in
// capitals and the second's in the usual case, so a reader that minds letter case would find
// "Second author".
std::string ncx(const std::string& head, const std::string& body) {
  return "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">" + head +
         "<docTitle><text>Nav title</text></docTitle><DOCAUTHOR><text>First author</text></DOCAUTHOR>"
         "<docAuthor><text>Second author</text></docAuthor><navMap>" +
         body + "</navMap></ncx>";
}

// The id also serves as the play order. It need not be a number: a point with the id "last" is
// read like the others.
std::string navPoint(const std::string& id, const std::string& inner) {
  return "<navPoint id=\"" + id + "\" playOrder=\"" + id + "\">" + inner + "</navPoint>";
}

// Tools write the package with a prefix or a default namespace where others
// write none: elements are what their namespace says, whatever the prefix.
TEST(PackageDocument, ElementsAreReadByNamespaceNotByPrefix) {
  // Elements carry the prefix but attributes do not, as an attribute without a prefix belongs to
  // no namespace and is read by its plain name.
  const std::string prefixedContainer =
      "<?xml version=\"1.0\"?><c:container xmlns:c=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
      "version=\"1.0\"><c:rootfiles><c:rootfile full-path=\"book.opf\" "
      "media-type=\"application/oebps-package+xml\"/></c:rootfiles></c:container>";
  // The decoy title stands first and has the right local name in a foreign namespace, so matching
  // on "title" alone would return "Decoy". The real title uses the prefix "d" instead of the usual
  // "dc", and the creator has no prefix and declares its namespace on itself.
  const std::string prefixedPackage =
      "<?xml version=\"1.0\"?><opf:package xmlns:opf=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
      "unique-identifier=\"id\"><opf:metadata xmlns:d=\"http://purl.org/dc/elements/1.1/\">"
      "<x:title xmlns:x=\"urn:not-dublin-core\">Decoy</x:title><d:title>Prefixed</d:title>"
      "<creator xmlns=\"http://purl.org/dc/elements/1.1/\">Default namespace</creator>"
      "<opf:meta name=\"rights\" content=\"Free\"/></opf:metadata>"
      "<opf:manifest><opf:item id=\"c1\" href=\"one.xhtml\" media-type=\"application/xhtml+xml\"/></opf:manifest>"
      "<opf:spine><opf:itemref idref=\"c1\"/></opf:spine></opf:package>";
  OpenedBook book({{u"book.opf", prefixedPackage}, {u"one.xhtml", "<html><body><p>x</p></body></html>"}},
                  prefixedContainer);
  ASSERT_EQ(book.path(), u"book.opf");
  const EpubPublicationMetadata* meta = EpubReader_getPublicationMetadata(book.reader);
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(std::u16string(meta->title), u"Prefixed");
  EXPECT_EQ(std::u16string(meta->creator), u"Default namespace");
  EXPECT_EQ(std::u16string(meta->rights), u"Free");
  EXPECT_EQ(std::u16string(EpubReader_getPackageVersion(book.reader)), u"3.0");
  // Loading reaches the chapter only if the prefixed manifest, item, spine and itemref were all
  // understood.
  ASSERT_TRUE(EpubReader_loadAll(book.reader, nullptr, nullptr));
  EXPECT_EQ(std::u16string(EpubReader_getFileName(book.reader, 0)), u"one.xhtml") << "the spine was read";
}

// A tool that lists one manifest item per section writes a fragment into
// each href: the item is the file the fragment points into.
TEST(PackageDocument, AFragmentInAManifestHrefNamesItsFile) {
  // Two items with different ids point at different places in one file. The host knows the file by
  // its plain name, so the part from "#" on must be gone before the file is asked for.
  const std::string manifest = item("s1", "about.xhtml#o8", "application/xhtml+xml") +
                               item("s2", "about.xhtml#o12", "application/xhtml+xml");
  OpenedBook book({{u"OEBPS/content.opf", opf("", manifest, "<itemref idref=\"s1\"/><itemref idref=\"s2\"/>")},
                   {u"OEBPS/about.xhtml", "<html><body><p>x</p></body></html>"}},
                  container(rootfile("OEBPS/content.opf")));
  ASSERT_TRUE(EpubReader_loadAll(book.reader, nullptr, nullptr));
  EXPECT_EQ(std::u16string(EpubReader_getFileName(book.reader, 0)), u"about.xhtml");
}

// The shelf shows the first title and the first creator, white space
// collapsed: a later creator is the translator or the illustrator.
TEST(PackageDocument, FirstTitleAndCreatorWinWithWhiteSpaceCollapsed) {
  // The title has line breaks and a double space and the creator a tab: each run of white space
  // becomes one space, and runs at the ends vanish. The "opf" prefix of the role attributes is not
  // declared in this document, and the creators are read all the same.
  const std::string metadata =
      "<dc:title>\n    The  Book\n  </dc:title><dc:title>Its subtitle</dc:title>"
      "<dc:creator opf:role=\"aut\">Kim\tWriter</dc:creator><dc:creator opf:role=\"trl\">Lee Translator</dc:creator>"
      "<dc:publisher>  Press \n House </dc:publisher>";
  OpenedBook book({{u"content.opf", opf(metadata, "", "")}}, container(rootfile("content.opf")));
  const EpubPublicationMetadata* meta = EpubReader_getPublicationMetadata(book.reader);
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(std::u16string(meta->title), u"The Book");
  EXPECT_EQ(std::u16string(meta->creator), u"Kim Writer");
  EXPECT_EQ(std::u16string(meta->publisher), u"Press House");
}

// Text marked right-to-left, on its element or on the package, is kept
// isolated as right-to-left so the interface draws it in its direction; an
// element's own direction overrides the package's.
TEST(PackageDocument, RightToLeftMetadataIsIsolatedInItsDirection) {
  struct Case {
    const char* packageDir;
    const char* titleDir;
    const char16_t* title;
  };
  // U+2067 opens a right-to-left isolate and U+2069 closes it. The title is wrapped if its own dir
  // is "rtl", or if it has none and the package says "rtl". In the fourth row the title's "auto"
  // replaces the package's "rtl", so the text stays bare even though it contains Hebrew letters.
  const Case cases[] = {{"", " dir=\"rtl\"", u"\u2067CSS: \u05d7\u05d3\u05e9\u05d4!\u2069"},
                        {" dir=\"ltr\"", " dir=\"rtl\"", u"\u2067CSS: \u05d7\u05d3\u05e9\u05d4!\u2069"},
                        {" dir=\"rtl\"", "", u"\u2067CSS: \u05d7\u05d3\u05e9\u05d4!\u2069"},
                        {" dir=\"rtl\"", " dir=\"auto\"", u"CSS: \u05d7\u05d3\u05e9\u05d4!"},
                        {"", "", u"CSS: \u05d7\u05d3\u05e9\u05d4!"}};
  for (const Case& c : cases) {
    // The package's direction is put in just after "<package", in front of the space that follows.
    // Each attribute text brings its own leading space, so an empty one leaves the document as it
    // was.
    std::string package = opf(std::string("<dc:title") + c.titleDir +
                                  ">CSS: \u05d7\u05d3\u05e9\u05d4!</dc:title><dc:language>he</dc:language>",
                              "", "");
    package.replace(package.find("<package ") + 8, 0, c.packageDir);
    OpenedBook book({{u"content.opf", package}}, container(rootfile("content.opf")));
    const EpubPublicationMetadata* meta = EpubReader_getPublicationMetadata(book.reader);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(std::u16string(meta->title), c.title) << c.packageDir << c.titleDir;
    EXPECT_EQ(std::u16string(meta->language), u"he") << "a code is not text to read";
  }
}

TEST(PackageDocument, SpineGivesTheDirectionPagesRunIn) {
  // The attribute's value is passed on as written, so "default" stays "default" and is not turned
  // into a direction. Without the attribute the answer is empty text.
  for (const auto& [attribute, progression] : {std::pair{"", u""},
                                               {" page-progression-direction=\"rtl\"", u"rtl"},
                                               {" page-progression-direction=\"default\"", u"default"}}) {
    // The attribute goes in right after "<spine", six characters on from where the name is found,
    // and ahead of the toc attribute.
    std::string package = opf("", "", "");
    package.replace(package.find("<spine") + 6, 0, attribute);
    OpenedBook book({{u"content.opf", package}}, container(rootfile("content.opf")));
    // A string cannot be made from null, so null has to be ruled out first.
    ASSERT_NE(EpubReader_getPageProgression(book.reader), nullptr);
    EXPECT_EQ(std::u16string(EpubReader_getPageProgression(book.reader)), progression) << attribute;
  }
}

TEST(PackageDocument, RenditionTellsTheEngineWhichItemsArePrePaginated) {
  // The reflowable value has a space on either side, which the reader must trim before it
  // compares.
  const std::string prePaginated = "<meta property=\"rendition:layout\">pre-paginated</meta>";
  const std::string reflowable = "<meta property=\"rendition:layout\"> reflowable </meta>";
  struct Case {
    std::string metadata;
    std::string properties;  // the itemref's
    bool fixed;
  };
  // An itemref's own layout property beats the book's, in both directions. Where two contradict
  // each other the earlier one holds, among the words of one properties attribute and among the
  // metas of the book. Words about other things, such as spreads, are skipped over and do not
  // count as the first.
  const Case cases[] = {
      {prePaginated, "", true},
      {prePaginated, "rendition:layout-reflowable", false},
      {reflowable, "rendition:spread-none rendition:layout-pre-paginated", true},
      {prePaginated, "rendition:layout-reflowable rendition:layout-pre-paginated", false},  // the first counts
      {prePaginated + reflowable, "page-spread-left", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    // One log serves every fake engine, so calls left from the case before would be counted again
    // if it were not emptied.
    fake_engine::calls().clear();
    const std::string package = opf(c.metadata, item("p", "page.xhtml", "application/xhtml+xml"),
                                    "<itemref idref=\"p\" properties=\"" + c.properties + "\"/>");
    OpenedBook book({{u"OEBPS/content.opf", package}}, container(rootfile("OEBPS/content.opf")));
    const auto& calls = fake_engine::calls();
    // Nothing is loaded here: the engine is told while the book opens. It is given the item's full
    // path, with the package folder, and is told once. A reflowable item gets no call.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setFixedLayout(OEBPS/page.xhtml)"), c.fixed ? 1 : 0)
        << c.metadata << " / " << c.properties;
  }
}

// Two pages, "a" and "b", whose itemrefs have the ids "ia" and "ib".
std::string twoPageBook(const std::string& metadata, const std::string& propertiesOfA = "") {
  // The ids of the itemrefs differ from those of the manifest items, so a meta that refines "#a"
  // can be told from one that refines "#ia". The properties go on the first itemref alone.
  return opf(metadata, item("a", "a.xhtml", "application/xhtml+xml") + item("b", "b.xhtml", "application/xhtml+xml"),
             "<itemref id=\"ia\" idref=\"a\" properties=\"" + propertiesOfA + "\"/><itemref id=\"ib\" idref=\"b\"/>");
}

TEST(PackageDocument, AMetaRefiningAnItemrefGivesThatItemAloneItsLayout) {
  // An empty refines leaves the attribute out, which makes the meta speak for the whole book.
  const auto meta = [](const std::string& refines, const std::string& value) {
    return "<meta property=\"rendition:layout\"" + (refines.empty() ? "" : " refines=\"" + refines + "\"") + ">" +
           value + "</meta>";
  };
  struct Case {
    std::string metadata;
    std::string propertiesOfA;
    std::string fixed;  // the items set pre-paginated
  };
  // The second and third rows swap the order of the book's meta and the item's, and the item's
  // wins both times. A target must be "#" followed by an itemref's id: "ib" without "#", a bare
  // "#" and an unknown id all have no effect. The last row shows that a meta holds one value,
  // where an itemref's properties are a list of words.
  const Case cases[] = {
      {meta("#ib", "pre-paginated"), "", "b"},
      {meta("", "pre-paginated") + meta("#ia", "reflowable"), "", "b"},
      {meta("#ia", "pre-paginated") + meta("", "reflowable"), "", "a"},
      {meta("#ia", "pre-paginated") + meta("#ia", "reflowable"), "", "a"},  // the first counts
      {meta("#ia", "pre-paginated"), "rendition:layout-reflowable", ""},    // the itemref's own property wins
      {meta("#a", "pre-paginated"), "", ""},                                // a manifest item is no itemref
      {meta("#title", "pre-paginated"), "", ""},
      {meta("ib", "pre-paginated") + meta("#", "pre-paginated"), "", ""},
      {meta("#ib", "pre-paginated page-spread-left"), "", ""},
  };
  for (const Case& c : cases) {
    fake_engine::calls().clear();
    OpenedBook book({{u"content.opf", twoPageBook(c.metadata, c.propertiesOfA)}}, container(rootfile("content.opf")));
    std::string fixed;
    // The letter after the bracket is the file's name, as in "setFixedLayout(b.xhtml)", because
    // the package lies at the root and its files have one-letter names. The letters add up in call
    // order, so both items would give "ab" and none gives empty text.
    for (const std::string& call : fake_engine::calls()) {
      if (call.starts_with("setFixedLayout(")) fixed += call.substr(std::string("setFixedLayout(").size(), 1);
    }
    EXPECT_EQ(fixed, c.fixed) << c.metadata << " / " << c.propertiesOfA;
  }
}

TEST(PackageDocument, AMetaRefiningAnItemrefGivesThatItemAloneItsSpread) {
  // The meta for "ia" comes before the one for the whole book, so the later "both" must not
  // replace the "none" already given to that item.
  const std::string metadata =
      "<meta property=\"rendition:layout\">pre-paginated</meta>"
      "<meta property=\"rendition:spread\" refines=\"#ia\">none</meta>"
      "<meta property=\"rendition:spread\">both</meta>";
  OpenedBook book({{u"content.opf", twoPageBook(metadata)}, {u"a.xhtml", "xxxxx"}, {u"b.xhtml", "xxxxx"}},
                  container(rootfile("content.opf")));
  ASSERT_TRUE(EpubReader_loadAll(book.reader, nullptr, nullptr));
  // The spreads are set after loading, so the page count read next must already include the blank
  // page they call for.
  EpubReader_setSpreads(book.reader, 1, 0, 0);
  // Each file is a single page by itself. The blank one at index 1 keeps "b" from sharing a spread
  // with "a", so "b" starts at index 2.
  ASSERT_EQ(EpubReader_getPageCount(book.reader), 3);  // "a" and a blank page, then "b"
  EXPECT_TRUE(EpubReader_isPageAlone(book.reader, 0));
  EXPECT_FALSE(EpubReader_isPageAlone(book.reader, 2));
}

TEST(NavigationDocument, ReadsTitleAuthorsAndPointTree) {
  // Point 2 has two content elements and the later one counts, giving "two.xhtml#x". Point 21 has
  // no label at all, point 22 has a label without text, and point 3 has no content, so the three
  // kinds of gap can be compared. The navInfo sits among the points but is not one.
  std::string points =
      navPoint("1", "<navLabel><text>One</text></navLabel><content src=\"Text/one.xhtml\"/>") +
      navPoint("2",
               "<navLabel><text>Two</text></navLabel><content src=\"first.xhtml\"/><content src=\"two.xhtml#x\"/>" +
                   navPoint("21", "<content src=\"two.xhtml#a\"/>") +
                   navPoint("22", "<navLabel></navLabel><content src=\"two.xhtml#b\"/>")) +
      navPoint("3", "<navLabel><text>Three</text></navLabel>") + "<navInfo><text>ignored</text></navInfo>";
  std::string package = opf("", item("ncx", "toc.ncx", "application/x-dtbncx+xml"), "");
  OpenedBook book({{u"OEBPS/content.opf", package},
                   {u"OEBPS/toc.ncx", ncx("<head><meta name=\"dtb:uid\" content=\"x\"/></head>", points)}},
                  container(rootfile("OEBPS/content.opf")));
  EXPECT_EQ(std::u16string(EpubReader_getNcxDocTitle(book.reader)), u"Nav title");
  EXPECT_EQ(std::u16string(EpubReader_getNcxDocAuthor(book.reader)), u"First author") << "any letter case";

  const EpubNavMap* map = EpubReader_getNavMap(book.reader);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->count, 5);
  struct Expected {
    int32_t depth;
    const char16_t* label;
    const char16_t* source;
  };
  // A label that is absent is null, and one without text is empty. A content source that is absent
  // is empty text, so callers need a null check for the label alone.
  const Expected expected[] = {{1, u"One", u"Text/one.xhtml"},
                               {1, u"Two", u"two.xhtml#x"},
                               {2, nullptr, u"two.xhtml#a"},
                               {2, u"", u"two.xhtml#b"},
                               {1, u"Three", u""}};
  const EpubNavNode* node = map->first;
  for (const Expected& e : expected) {
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->depth, e.depth);
    // Null is replaced by the word "(null)" on both sides, so that a missing label and an empty
    // one do not compare as equal.
    EXPECT_EQ(node->point->label ? std::u16string(node->point->label) : u"(null)", e.label ? e.label : u"(null)");
    EXPECT_EQ(std::u16string(node->point->contentSource), e.source);
    node = node->next;
  }
  // The chain ends after the fifth node, which agrees with the count.
  EXPECT_EQ(node, nullptr);
}

// A book without an NCX (many EPUB 3 books) takes its contents from the
// navigation document's `toc` nav, its targets made relative to the package
// folder as an NCX's are; a book with both keeps the NCX.
TEST(NavigationDocument, WithoutAnNcxTheNavDocumentGivesTheContents) {
  // The landmarks nav comes first, so taking the first nav in the document would list "Cover". The
  // entries cover a link with nested markup and a line break, a heading with no link, a target in
  // another folder, and a link whose only content is an image.
  const std::string nav =
      "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
      "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>t</title></head><body>"
      "<nav epub:type=\"landmarks\"><ol><li><a href=\"cover.xhtml\">Cover</a></li></ol></nav>"
      "<nav epub:type=\"toc\" id=\"toc\"><h1>Contents</h1><ol>"
      "<li><a href=\"one.xhtml\">Chapter\n   <em>One</em></a></li>"
      "<li><span>Part two</span><ol><li><a href=\"../text/two.xhtml#a\">Two A</a></li>"
      "<li><a href=\"two.xhtml#b\">Two B</a></li></ol></li>"
      "<li><a href=\"map.xhtml\"> <img src=\"map.png\" alt=\"The map\" title=\"Map picture\"/> </a></li>"
      "</ol></nav></body></html>";
  // "nav" is one of two words in the properties, so the attribute has to be split into words and
  // not compared as a whole.
  const std::string manifest = item("c1", "xhtml/one.xhtml", "application/xhtml+xml") +
                               "<item id=\"nav\" href=\"xhtml/nav.xhtml\" media-type=\"application/xhtml+xml\" "
                               "properties=\"nav scripted\"/>";
  // The spine's toc is empty and no item has the NCX type, which leaves the nav document as the
  // only source of contents.
  OpenedBook book({{u"OEBPS/content.opf", opf("", manifest, "<itemref idref=\"c1\"/>", "")},
                   {u"OEBPS/xhtml/nav.xhtml", nav}},
                  container(rootfile("OEBPS/content.opf")));
  const EpubNavMap* map = EpubReader_getNavMap(book.reader);
  ASSERT_NE(map, nullptr) << "an EPUB 3 book has contents";
  EXPECT_EQ(map->count, 5);
  struct Expected {
    int32_t depth;
    const char16_t* label;
    const char16_t* source;
  };
  // Targets are resolved from the nav document's own folder, "xhtml/": "two.xhtml#b" becomes
  // "xhtml/two.xhtml#b", and "../text/two.xhtml#a" steps out of it to "text/two.xhtml#a". The
  // heading without a link keeps its place with an empty source, and its entries sit one level
  // deeper. The image's alt text is used as the label, ahead of its title.
  const Expected expected[] = {{1, u"Chapter One", u"xhtml/one.xhtml"},
                               {1, u"Part two", u""},
                               {2, u"Two A", u"text/two.xhtml#a"},
                               {2, u"Two B", u"xhtml/two.xhtml#b"},
                               {1, u"The map", u"xhtml/map.xhtml"}};
  const EpubNavNode* node = map->first;
  for (const Expected& e : expected) {
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->depth, e.depth);
    EXPECT_EQ(std::u16string(node->point->label), e.label);
    EXPECT_EQ(std::u16string(node->point->contentSource), e.source);
    node = node->next;
  }
  EXPECT_EQ(node, nullptr);

  // The same book again, now with an NCX that the default toc id points to.
  OpenedBook both({{u"OEBPS/content.opf",
                    opf("", manifest + item("ncx", "toc.ncx", "application/x-dtbncx+xml"), "<itemref idref=\"c1\"/>")},
                   {u"OEBPS/xhtml/nav.xhtml", nav},
                   {u"OEBPS/toc.ncx", ncx("", navPoint("1", "<navLabel><text>From NCX</text></navLabel>"))}},
                  container(rootfile("OEBPS/content.opf")));
  const EpubNavMap* ncxMap = EpubReader_getNavMap(both.reader);
  ASSERT_NE(ncxMap, nullptr);
  // One point, not six: the two sources are not merged.
  EXPECT_EQ(ncxMap->count, 1);
  EXPECT_EQ(std::u16string(ncxMap->first->point->label), u"From NCX");
}

TEST(NavigationDocument, IsFoundThroughTheSpineTocAndSaysWhenItHasNoHead) {
  // The item is typed "text/xml", so its media type does not give it away as an NCX and only the
  // spine's toc attribute leads to it.
  std::string package = opf("", item("toc", "nav/toc.ncx", "text/xml"), "", "toc");
  ::testing::internal::CaptureStdout();
  // The navigation document is read while the package opens, so the message is printed inside this
  // constructor. The capture has to start before it.
  OpenedBook book({{u"content.opf", package}, {u"nav/toc.ncx", ncx("", navPoint("1", ""))}},
                  container(rootfile("content.opf")));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "head count == 0\n");
  EXPECT_EQ(std::u16string(EpubReader_getNcxDocTitle(book.reader)), u"Nav title");
  // The only point has neither label nor content, and still it makes a map.
  EXPECT_NE(EpubReader_getNavMap(book.reader), nullptr);
}

TEST(NavigationDocument, TooDeepAMapKeepsItsUpperLevels) {
  // 1500 points each inside the one before: the document keeps its first
  // 1000 element levels (the XML declaration, which holds the rest, ncx,
  // navMap and 997 points), the rest is dropped.
  constexpr int kLevels = 1500;
  std::string points;
  // The points are left open here and closed together below, which puts each inside the one
  // before. Each label and source carries its index, so the nodes can be told apart later.
  for (int i = 0; i < kLevels; ++i)
    points += "<navPoint id=\"p" + std::to_string(i) + "\"><navLabel><text>L" + std::to_string(i) +
              "</text></navLabel><content src=\"c.xhtml#" + std::to_string(i) + "\"/>";
  for (int i = 0; i < kLevels; ++i) points += "</navPoint>";
  // This point follows the whole nest, so it is found only if reading goes on after the levels
  // that were dropped.
  points += navPoint("last", "<navLabel><text>After</text></navLabel>");
  std::string package = opf("", item("ncx", "toc.ncx", "application/x-dtbncx+xml"), "");
  OpenedBook book({{u"content.opf", package}, {u"toc.ncx", ncx("<head><meta/></head>", points)}},
                  container(rootfile("content.opf")));
  const EpubNavMap* map = EpubReader_getNavMap(book.reader);
  ASSERT_NE(map, nullptr);
  // The 997 nested points that fit, and the one after them.
  EXPECT_EQ(map->count, 997 + 1);
  std::vector<const EpubNavNode*> nodes;
  for (const EpubNavNode* node = map->first; node; node = node->next) nodes.push_back(node);
  ASSERT_EQ(nodes.size(), 998u);
  EXPECT_EQ(std::u16string(nodes[0]->point->label), u"L0");
  // With three levels above the points, the point at index 995 lies on level 999. Its content
  // element is on level 1000, the last one kept, so the source survives.
  EXPECT_EQ(nodes[995]->depth, 996);
  EXPECT_EQ(std::u16string(nodes[995]->point->contentSource), u"c.xhtml#995");
  // The point at index 996 is itself on level 1000, so it is kept but nothing inside it is.
  EXPECT_EQ(nodes[996]->depth, 997);
  EXPECT_EQ(nodes[996]->point->label, nullptr) << "its label lay below the last level kept";
  EXPECT_EQ(std::u16string(nodes[997]->point->label), u"After");
  // The closing tags of the dropped points are still matched up, so this one lands directly under
  // the map and not somewhere inside the nest.
  EXPECT_EQ(nodes[997]->depth, 1);
}

TEST(NavigationDocument, MissingOrDamagedLeavesAnEmptyTableOfContents) {
  // An empty file, a single character, a document cut off inside its first point and a byte-order
  // mark with nothing after it.
  const std::string damaged[] = {"", "<", "<ncx><navMap><navPoint id=\"1\">", "\xFF\xFE"};
  std::string package = opf("", item("ncx", "toc.ncx", "application/x-dtbncx+xml"), "");
  for (const std::string& navigation : damaged) {
    OpenedBook book({{u"content.opf", package}, {u"toc.ncx", navigation}}, container(rootfile("content.opf")));
    // Damage to the navigation document does not stop the book from opening. The title falls back
    // to empty text and the author to null, as in a package that has no navigation.
    ASSERT_EQ(book.path(), u"content.opf");
    EXPECT_EQ(std::u16string(EpubReader_getNcxDocTitle(book.reader)), u"");
    EXPECT_EQ(EpubReader_getNcxDocAuthor(book.reader), nullptr);
  }
  // Here the manifest names a navigation document that the host does not have, and the book has no
  // map.
  OpenedBook noNavigation({{u"content.opf", package}}, container(rootfile("content.opf")));
  EXPECT_EQ(EpubReader_getNavMap(noNavigation.reader), nullptr);
}

// Each rootfile and author is looked at once: books built with tens of
// thousands of them open as fast as their size allows.
TEST(Container, LongListsOfRootfilesAndAuthorsAreReadInOnePass) {
  // The only usable rootfile comes last, so the whole list has to be passed. A search that started
  // again from the top for every entry would take about 1.25 billion steps for 50000 entries, and
  // the test would become very slow.
  const int kMany = 50000;
  std::string rootfiles, authors;
  for (int i = 0; i < kMany; ++i) {
    rootfiles += rootfile("other.pdf", "application/pdf");
    authors += "<docAuthor><text>" + std::to_string(i) + "</text></docAuthor>";
  }
  std::string package = opf("", item("ncx", "toc.ncx", "application/x-dtbncx+xml"), "");
  OpenedBook book({{u"content.opf", package}, {u"toc.ncx", "<ncx><head/>" + authors + "</ncx>"}},
                  container(rootfiles + rootfile("content.opf")));
  ASSERT_EQ(book.path(), u"content.opf");
  // The first author is the one numbered 0, however many follow.
  EXPECT_EQ(std::u16string(EpubReader_getNcxDocAuthor(book.reader)), u"0");
}

TEST(PackageDocument, DamagedPackageGivesAnEmptyBook) {
  // A broken package differs from a broken container: the path is still returned, and the metadata
  // record and spine list exist but are empty.
  for (const std::string& package : {std::string(""), std::string("<"), std::string("\xFE\xFF"), std::string("x")}) {
    OpenedBook book({{u"content.opf", package}}, container(rootfile("content.opf")));
    ASSERT_EQ(book.path(), u"content.opf");
    EXPECT_EQ(EpubReader_getSpine(book.reader)->count, 0);
    EXPECT_EQ(std::u16string(EpubReader_getPublicationMetadata(book.reader)->title), u"");
    // Loading a book without items counts as success.
    EXPECT_TRUE(EpubReader_loadAll(book.reader, nullptr, nullptr));
  }
}

TEST(PackageDocument, DecodesTheEncodingsBooksUse) {
  std::u16string title = u"한글 제목";
  // All variants come from this one text, whose XML declaration says UTF-8. The UTF-16 variants
  // keep that declaration, so their byte-order mark must count for more than it does.
  std::string utf8 = opf("<dc:title>" + lumeno::utf16ToUtf8(title) + "</dc:title>", "", "");
  std::u16string wide = lumeno::utf8ToUtf16(utf8);
  std::string utf16le = "\xFF\xFE";
  // Each unit is written low byte first to match the mark FF FE; the loop for the other order
  // writes the high byte first after FE FF.
  for (char16_t unit : wide) utf16le += {char(unit & 0xFF), char(unit >> 8)};
  std::string utf16be = "\xFE\xFF";
  for (char16_t unit : wide) utf16be += {char(unit >> 8), char(unit & 0xFF)};
  // This form has no byte-order mark, so the declaration is the only sign of its encoding and has
  // to be rewritten. The first "UTF-8" in the text is the one in the declaration.
  std::string cp949 = lumeno::utf16ToCp949(wide);
  size_t declared = cp949.find("UTF-8");
  cp949.replace(declared, 5, "euc-kr");
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-8", utf8},  {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8}, {"UTF-16LE", utf16le}, {"UTF-16BE", utf16be},
      {"CP949", cp949},
  };
  for (const auto& [name, bytes] : cases) {
    // The container stays plain ASCII in every case, so a failure here points to the package
    // document's decoding.
    OpenedBook book({{u"content.opf", bytes}}, container(rootfile("content.opf")));
    ASSERT_NE(book.packagePath, nullptr) << name;
    EXPECT_EQ(std::u16string(EpubReader_getPublicationMetadata(book.reader)->title), title) << name;
  }
}

TEST(Mimetype, IsKeptAsText) {
  Host host;
  EpubReaderSettings settings = host.settings();
  EpubReader* reader = EpubReader_new(&settings);
  const std::string mimetype = "application/epub+zip";
  // The length is passed separately and is the text's 20 bytes, without a closing zero. No
  // container has to be read first.
  EXPECT_TRUE(EpubReader_readMimeType(reader, reinterpret_cast<const uint8_t*>(mimetype.data()), 20));
  // No bytes at all, with a null pointer, are accepted as well.
  EXPECT_TRUE(EpubReader_readMimeType(reader, nullptr, 0));
  EpubReader_free(&reader);
}

}  // namespace
}  // namespace ilvane::testing
