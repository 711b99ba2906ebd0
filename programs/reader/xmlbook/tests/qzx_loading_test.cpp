// Loading: the file fields and book types, the encoding tests and decoding
// of plain files, and the three open steps by book type with their log
// texts, progress values and messages in order, their failures, and large
// or damaged books.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "bookpackage/package_writer.h"
#include "memory_package.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/backslash_twins.h"
#include "testing/scratch.h"
#include "xmlbook/qzx_book_opener.h"
#include "xmlbook/qzx_text_encoding.h"
#include "xmlbook_testing/book_builder.h"

namespace Qorin {
namespace {

using lumeno::testing::ScratchFolder;
using lumeno::testing::writeFile;
using testing::MemoryPackage;
using testing::Shape;
using testing::u16;
using testing::u8;

std::u16string pathText(const std::filesystem::path& path) { return lumeno::fromNativePath(path); }

// Writes each file for real, because SetFile takes the size from disk, and then lets DetectType
// choose. A known extension decides whatever its case; the .dat files and the one without an
// extension are judged by their bytes.
TEST(QzxFiles, TypesByExtensionAndContent) {
  ScratchFolder scratch;
  struct Case {
    const char* name;
    std::string bytes;
    int32_t type;
  };
  // The one-byte content "x" is the same for every known extension, so the differing types in
  // those rows can come from the name alone.
  const Case cases[] = {
      {"a.TXT", "x", 1},
      {"a.Qzx", "x", 3},
      {"a.qzb", "x", 4},
      {"a.QZM", "x", 4},
      {"a.qzz", "x", 5},
      {"a.bpz", "x", 5},
      {"a.qzp", "x", 6},
      {"a.xml", "x", 2},
      {"a.swf", "x", 10},
      {"a.bii", "x", 7},
      {"a.bbi", "x", 8},
      {"a.pdi", "x", 8},
      {"a.bpi", "x", 9},
      {"a.dat", "plain ascii text", 1},
      {"b.dat",
       "\xFF\xFE"
       "a\0",
       1},
      {"c.dat", "\xC3\xC3 text", 0},
      {"d.dat", "ab", 0},  // two bytes are never UTF-8
      {"e.dat",
       "\xE0"
       "A\x80\x80",
       1},                               // ASCII inside a sequence passes
      {"f.dat", "\xEF\xBB\xBF\xFF", 1},  // the mark decides
      {"noext", "\xFE\xFF", 0},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = scratch.path() / c.name;
    writeFile(path, c.bytes);
    QzxBook book;
    ASSERT_TRUE(book.SetFile(pathText(path))) << c.name;
    EXPECT_EQ(u8(book.fileName), c.name);
    EXPECT_EQ(u8(book.info.title), c.name);
    EXPECT_EQ(book.fileSize, c.bytes.size());
    // The folder keeps its closing slash, so a file name can be appended to it directly.
    EXPECT_EQ(u8(book.folder), u8(pathText(scratch.path())) + "/");
    EXPECT_TRUE(book.DetectType());
    EXPECT_EQ(book.type, c.type) << c.name;
  }
  // One book takes all three refusals, among them a missing file and a folder, and is left with
  // nothing for DetectType to look at.
  QzxBook book;
  EXPECT_FALSE(book.SetFile(u"a.x"));
  EXPECT_FALSE(book.SetFile(pathText(scratch.path() / "missing.qzx")));
  EXPECT_FALSE(book.SetFile(pathText(scratch.path())));
  EXPECT_FALSE(book.DetectType());  // no path
}

TEST(QzxFiles, EncodingTestsKeepTheStreamPosition) {
  std::istringstream utf8("abc\xEA\xB0\x80");
  // Starts away from 0 so that a test which rewound the stream and left it there would show. Both
  // tests must hand it back at 2, whether they answer yes or no.
  utf8.seekg(2);
  EXPECT_TRUE(IsUtf8File(utf8));
  EXPECT_EQ(utf8.tellg(), 2);
  EXPECT_FALSE(IsUtf16LeFile(utf8));
  EXPECT_EQ(utf8.tellg(), 2);
  // The length is given because the text ends in a zero byte, where a conversion from a plain
  // literal would stop.
  std::istringstream utf16(std::string("\xFF\xFEx\0", 4));
  EXPECT_TRUE(IsUtf16LeFile(utf16));
  EXPECT_FALSE(IsUtf8File(utf16));
  // Only the first 4 KB are looked at: a cut sequence at the end passes.
  std::istringstream cut(std::string(4095, 'a') + "\xEA\xB0\x80");
  // The 4095 letters and the byte 0xEA fill the 4096 bytes looked at; the two bytes that complete
  // the character lie beyond them.
  EXPECT_TRUE(IsUtf8File(cut));
}

TEST(QzxFiles, DecodingPlainFiles) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  // In the UTF-16 row the low byte comes first: 5C D5 is U+D55C and 00 AE is U+AE00. Its length of
  // 6 is spelled out because of the zero byte. A leading mark does not become part of the text,
  // and "ab" reads the same in UTF-8 and CP949.
  const Case cases[] = {
      {"\xEF\xBB\xBF\xED\x95\x9C\xEA\xB8\x80", "한글"},
      {"\xED\x95\x9C\xEA\xB8\x80 ok", "한글 ok"},
      {std::string("\xFF\xFE\\\xD5\x00\xAE", 6), "한글"},
      {"\xC7\xD1\xB1\xDB", "한글"},  // CP949
      {"ab", "ab"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(u8(DecodeBookText(c.bytes)), c.text);
}

// Companion paths follow from the type, the path and the image-book location. None of the files is
// created here, so the answers cannot depend on what is on disk.
TEST(QzxFiles, CompanionPaths) {
  struct Case {
    int32_t type;
    const char16_t* path;
    const char16_t* location;
    const char* style;
    const char* package;
    const char* imageBook;
  };
  const Case cases[] = {
      {3, u"/b/book.qzx", u"", "/b/book.qzs", "", ""},
      {2, u"/b/book.xml", u"", "", "", ""},
      {3, u"b.qzx", u"", "", "", ""},  // too short
      {4, u"/b/book.qzm", u"", "", "/b/book.qzm", "/b/book.bbi"},
      {11, u"/b/book.qzb", u"", "", "/b/book.qzb", ""},
      {7, u"/b/book.bii", u"http://h/x.pdi", "", "/b/book.qzb", "/b/book.pdi"},
      {9, u"/b/book.bpi", u"abc", "", "", "/b/book.bbi"},
      {5, u"/b/book.qzz", u"", "", "", ""},
  };
  for (const Case& c : cases) {
    QzxBook book;
    book.type = c.type;
    book.bookPath = c.path;
    book.imageBookLocation = c.location;
    EXPECT_EQ(u8(book.GetStylePath()), c.style) << u8(c.path);
    EXPECT_EQ(u8(book.GetPackagePath()), c.package) << u8(c.path);
    EXPECT_EQ(u8(book.GetImageBookPath()), c.imageBook) << u8(c.path);
    EXPECT_EQ(u8(book.bookPath), u8(c.path));  // asking never changes the book
  }
}

// Records what the open steps report, in order.
struct OpenRun {
  // Declared before the opener and so destroyed after it, since the opener holds a pointer to it.
  QzxFixedMeasureContext context;
  QzxBookOpener opener;
  // Three kinds of report share one list, which is what makes their relative order testable: log
  // texts as they are, progress as a bare number, and messages as "message N". The message
  // callback's second value is not recorded.
  std::vector<std::string> events;

  // The callbacks capture this and the opener points at the context, so a run has to stay where it
  // was built; a copy would still report to the first object.
  explicit OpenRun(const std::filesystem::path& path) {
    opener.ready = true;
    opener.bookPath = pathText(path);
    opener.measureContext = &context;
    opener.logCallback = [this](const std::u16string& text) { events.push_back(u8(text)); };
    opener.progressCallback = [this](int32_t percent) { events.push_back(std::to_string(percent)); };
    opener.messageCallback = [this](int32_t message, int32_t) {
      events.push_back("message " + std::to_string(message));
    };
  }
  // Stops at the first step that fails, so the last events are those of the failing step.
  bool openAll() { return opener.PrepareBook() && opener.ReadBook() && opener.BuildBook(); }
};

TEST(QzxOpen, PlainTextStepsInOrder) {
  ScratchFolder scratch;
  writeFile(scratch.path() / "book.txt",
            "\xEF\xBB\xBF"
            "첫 줄\r\n  둘째\t줄\n");
  OpenRun run(scratch.path() / "book.txt");
  // A negative lfHeight gives the character height itself, here 16 pixels.
  run.opener.baseFont.lfHeight = -16;
  run.opener.lineSpace = 40;
  ASSERT_TRUE(run.openAll());
  // The first 80 ends the reading and the second starts the measuring. The book has 14 objects,
  // below the hundred at which measuring reports in between, so 95 follows at once.
  const std::vector<std::string> expected = {"MakeBook S",
                                             "MakeBook Check File Format S",
                                             "MakeBook SetDefault Font S",
                                             "MakeBook FileRead and Parse S",
                                             "5",
                                             "15",
                                             "20",
                                             "80",
                                             "MakeBook CalObjSize S",
                                             "80",
                                             "95",
                                             "MakeBook E S"};
  EXPECT_EQ(run.events, expected);
  QzxBook& book = *run.opener.book();
  // "\r\n" makes one break, each line end is followed by an indent, leading spaces turn into fixed
  // spaces and the tab keeps its own symbol. The final newline gives "/>", and the closing break
  // of the text adds the last "/".
  EXPECT_EQ(Shape(book), "첫 줄/>~~둘째^줄/>/");
  // The line spacing of 40 less the font height of 16.
  EXPECT_EQ(book.lineGap, 24);
  EXPECT_EQ(book.kind, kQzxTextBook);
  // The source text is let go once the objects exist, so nothing may read it from an opened book.
  EXPECT_TRUE(book.documentText.empty());
  EXPECT_EQ(book.styles.size(), 1u);
}

TEST(QzxOpen, LineGapFromLineSpacing) {
  ScratchFolder scratch;
  writeFile(scratch.path() / "book.txt", "x");
  struct Case {
    int32_t height, lineSpace, gap;
  };
  // The gap is the line spacing less the font height without its sign: 40 - 16 = 24 and 16 - 16 =
  // 0 are kept. The differences 100 - 16 = 84 and 10 - 16 = -6 are not, and both fall back to 20.
  const Case cases[] = {{-16, 40, 24}, {-16, 100, 20}, {16, 16, 0}, {-16, 10, 20}};
  for (const Case& c : cases) {
    OpenRun run(scratch.path() / "book.txt");
    run.opener.baseFont.lfHeight = c.height;
    run.opener.lineSpace = c.lineSpace;
    // BuildBook is left out because the gap is already settled when reading ends.
    ASSERT_TRUE(run.opener.PrepareBook() && run.opener.ReadBook());
    EXPECT_EQ(run.opener.book()->lineGap, c.gap) << c.lineSpace;
  }
}

// The number of styles shows whether a sheet was found: style 0 is there in any case, and the rule
// for "h" adds a second. The object shape is the same either way, since a sheet changes no text.
TEST(QzxOpen, DocumentFilesWithAndWithoutStyleFiles) {
  ScratchFolder scratch;
  const std::string document = R"(<b><x role="h">a</x></b>)";
  struct Case {
    const char* book;
    const char* styleFile;  // written beside it when not null
    size_t styles;
  };
  const Case cases[] = {
      {"one.qzx", "one.qzs", 2},
      {"two.qzx", nullptr, 1},
      {"three.qzx", "three.QZS", 2},  // found whatever its case
      {"four.xml", "four.qzs", 1},    // an .xml document never has one
  };
  for (const Case& c : cases) {
    writeFile(scratch.path() / c.book, document);
    if (c.styleFile) writeFile(scratch.path() / c.styleFile, "h{font-weight:bold;}");
    OpenRun run(scratch.path() / c.book);
    ASSERT_TRUE(run.openAll()) << c.book;
    EXPECT_EQ(run.opener.book()->styles.size(), c.styles) << c.book;
    EXPECT_EQ(Shape(*run.opener.book()), "a/");
  }
  // Opens the first book of the loop again, with the sheet written there still beside it, to check
  // the full order of reports.
  OpenRun run(scratch.path() / "one.qzx");
  ASSERT_TRUE(run.openAll());
  // Document, sheet, styles and objects come in that order, with 5, 10, 15 and 80 closing the four
  // stages. A plain-text book reports other values between 5 and 80.
  const std::vector<std::string> expected = {"MakeBook S",
                                             "MakeBook Check File Format S",
                                             "MakeBook SetDefault Font S",
                                             "MakeBook FileRead and Parse S",
                                             "MakeBook Read QZX",
                                             "5",
                                             "MakeBook Read QZS",
                                             "10",
                                             "MakeBook Parse CSS",
                                             "15",
                                             "MakeBook Parse XML",
                                             "80",
                                             "MakeBook CalObjSize S",
                                             "80",
                                             "95",
                                             "MakeBook E S"};
  EXPECT_EQ(run.events, expected);
}

// A document whose name holds "\" takes its own style file, never the
// one the same text names in a subfolder.
TEST(QzxOpen, ABackslashNamedDocumentTakesItsOwnStyleFile) {
  const std::string document = R"(<b><x role="h">a</x></b>)";
  // In the second round the twin's sheet is the one sheet there is, and the document must open
  // without any.
  for (const bool ownStyle : {true, false}) {
    SCOPED_TRACE(ownStyle);
    ScratchFolder scratch;
    const lumeno::testing::BackslashTwins twins(scratch.path());
    twins.make("b.qzx");
    writeFile(twins.whole("b.qzx"), document);
    if (ownStyle) writeFile(twins.whole("b.qzs"), "h{font-weight:bold;}");
    // Three rules here against one in the document's own sheet, so the count tells which was read:
    // 2 styles for the own sheet, 1 for none.
    writeFile(twins.twin("b.qzs"), "h{font-weight:bold;} x{color:red;} y{color:blue;}");
    OpenRun run(twins.whole("b.qzx"));
    ASSERT_TRUE(run.openAll());
    EXPECT_EQ(run.opener.book()->styles.size(), ownStyle ? 2u : 1u);
  }
}

// The failures fall in different steps: a missing file stops PrepareBook, unknown content gets
// through that and stops ReadBook, and a malformed document ends with its own log text.
TEST(QzxOpen, DocumentFileFailures) {
  ScratchFolder scratch;
  writeFile(scratch.path() / "bad.qzx", "<b x=\"1\" <");
  OpenRun run(scratch.path() / "bad.qzx");
  EXPECT_FALSE(run.openAll());
  EXPECT_EQ(run.events.back(), "MakeNewBook ReadQzx F");
  EXPECT_FALSE(run.opener.IsOpened());
  // A failed open leaves no book behind, so callers must not use book() without checking the
  // result.
  EXPECT_EQ(run.opener.book(), nullptr);

  OpenRun missing(scratch.path() / "missing.qzx");
  EXPECT_FALSE(missing.opener.PrepareBook());
  EXPECT_EQ(missing.events, (std::vector<std::string>{"MakeBook S"}));
  // Cleared so that the next checks see just the later steps, which refuse without reporting
  // anything when preparing has failed.
  missing.events.clear();
  EXPECT_FALSE(missing.opener.ReadBook());
  EXPECT_FALSE(missing.opener.BuildBook());
  EXPECT_TRUE(missing.events.empty());

  // Unknown content is type 0, which no step reads.
  writeFile(scratch.path() / "junk.dat", "\xC3\xC3\xC3");
  OpenRun junk(scratch.path() / "junk.dat");
  // Preparing accepts type 0; the refusal comes one step later.
  EXPECT_TRUE(junk.opener.PrepareBook());
  EXPECT_FALSE(junk.opener.ReadBook());
  EXPECT_FALSE(junk.opener.IsOpened());
}

// Puts the document in first, since MemoryPackage hands out its front entry as the first one
// whatever its name. The picture entry follows, and then the style sheet if there is one.
MemoryPackage ownPackage(std::string document, std::string styles = "h{font-size:20pt;}") {
  MemoryPackage package;
  package.entries.push_back({u"book.xml", std::move(document)});
  package.entries.push_back({u"img/a.png", "png"});
  // Without style text the entry is left out altogether, so a lookup finds no sheet rather than
  // one with no rules.
  if (!styles.empty()) package.entries.push_back({kQzxStyleSheetEntry, std::move(styles)});
  return package;
}

// The files on disk hold just the word "package": they give SetFile a path and an extension, while
// the content comes from the memory package through the opener.
TEST(QzxOpen, PackagesByType) {
  ScratchFolder scratch;
  struct Case {
    const char* name;
    std::string document;
    bool withStyles;
    const char* adult;
    int32_t type, kind, adultFlag;
  };
  // The first document has blanks before it and stray bytes after it, and still opens. The flash
  // book starts as type 5 by its .qzz extension and ends as type 11 because of its dc:format.
  const Case cases[] = {
      {"a.qzb", "  <b><x role=\"h\">a</x></b>\n trailing bytes", true, "Y", 4, kQzxTextBook, 1},
      {"a.qzz", "<b><x>a</x></b>", true, "Y", 5, kQzxTextBook, 0},  // type 5 reads no adult flag
      {"a.qzp", "<b><x>a</x></b>", false, "n", 6, kQzxTextBook, 0},
      {"f.qzz",
       "<b><dc:format>application/x-shockwave-flash</dc:format><fig uri=\"a.swf\" sizex=\"1\" sizey=\"1\"/></b>", true,
       "", 11, kQzxFlashBook, 0},
  };
  for (const Case& c : cases) {
    writeFile(scratch.path() / c.name, "package");
    MemoryPackage package = ownPackage(c.document, c.withStyles ? "h{font-size:20pt;}" : "");
    if (*c.adult) package.metadata[u"adult"] = u16(c.adult);
    OpenRun run(scratch.path() / c.name);
    run.opener.packageOpener = package.opener();
    ASSERT_TRUE(run.openAll()) << c.name;
    const QzxBook& book = *run.opener.book();
    EXPECT_EQ(book.type, c.type) << c.name;
    EXPECT_EQ(book.kind, c.kind) << c.name;
    EXPECT_EQ(book.adult, c.adultFlag) << c.name;
    EXPECT_EQ(book.styles.size(), c.withStyles ? 2u : 1u) << c.name;
    // A missing sheet is reported exactly once and does not stop the book, which opens with style
    // 0 alone.
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "message 14"), c.withStyles ? 0 : 1) << c.name;
    EXPECT_NE(book.package, nullptr);
  }

  writeFile(scratch.path() / "a.qzb", "package");
  OpenRun run(scratch.path() / "a.qzb");
  run.opener.packageOpener = ownPackage("<b><x>a</x></b>").opener();
  ASSERT_TRUE(run.openAll());
  // A package differs from a .qzx file in two places: reading its sheet gives the 10 without a log
  // text, and parsing reports 60 and an end text before the 80.
  const std::vector<std::string> expected = {"MakeBook S",
                                             "MakeBook Check File Format S",
                                             "MakeBook SetDefault Font S",
                                             "MakeBook FileRead and Parse S",
                                             "MakeBook Read QZB",
                                             "5",
                                             "10",
                                             "MakeBook Parse CSS",
                                             "15",
                                             "MakeBook Parse XML",
                                             "60",
                                             "MakeBook Parse XML E",
                                             "80",
                                             "MakeBook CalObjSize S",
                                             "80",
                                             "95",
                                             "MakeBook E S"};
  EXPECT_EQ(run.events, expected);
}

// Each way of failing has its own number: 8 when the opener returns no package, 12 when the
// package has no entries, 13 when the first entry is no document.
TEST(QzxOpen, PackageFailuresReportTheirMessages) {
  ScratchFolder scratch;
  writeFile(scratch.path() / "a.qzb", "package");
  struct Case {
    QzxPackageOpener opener;
    const char* message;
  };
  MemoryPackage empty;
  const Case cases[] = {
      {[](const std::u16string&) { return std::unique_ptr<QzxPackage>(); }, "message 8"},
      {empty.opener(), "message 12"},
      {ownPackage("not a document").opener(), "message 13"},
      {ownPackage("\xFF\xFE<\x00").opener(), "message 13"},
  };
  for (const Case& c : cases) {
    OpenRun run(scratch.path() / "a.qzb");
    run.opener.packageOpener = c.opener;
    EXPECT_FALSE(run.openAll());
    // Keeps the index below from wrapping round when fewer than two events were recorded.
    ASSERT_GE(run.events.size(), 2u);
    // The message comes just before the closing log text, so it is the last event but one.
    EXPECT_EQ(run.events[run.events.size() - 2], c.message);
    EXPECT_EQ(run.events.back(), "MakeNewBook ParseXML F");
    // Skips the eight characters of "message ", so "message 12" gives 12; the opener's state must
    // hold the number it reported.
    EXPECT_EQ(run.opener.state, std::stoi(c.message + 8));
    EXPECT_FALSE(run.opener.IsOpened());
  }
}

// A document or style sheet inflating past the size of any book's (a deflate
// bomb holds one in a few kilobytes) is refused unread; a document too large
// is told as such, not as damage.  Document and plain-text files on disk are
// held to the same.
TEST(QzxOpen, DocumentsOverTheBudgetAreRefused) {
  ScratchFolder scratch;
  // One byte over the limit by itself, so whatever it is added to is too large. Blanks leave the
  // document and the sheet valid, which makes size the one reason to refuse them.
  const std::string padding(kQzxDocumentLimit + 1, ' ');
  const std::string document = "<b><p>words</p></b>";
  struct Case {
    const char* what;
    std::string document, styles;
    bool opens;
    const char* message;  // the last message reported, if any
  };
  // The two limits end differently: a document over it fails the open, while a sheet over it
  // counts as a missing one, with message 14 and a book that still opens.
  const Case cases[] = {
      {"document", document + padding, "h{font-size:20pt;}", false, "message 77"},
      {"style sheet", document, "h{font-size:20pt;}" + padding, true, "message 14"},
      {"neither", document, "h{font-size:20pt;}", true, nullptr},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = scratch.path() / "a.qzb";
    std::string error;
    // Writes a real package file, so the sizes are tested through OpenQzxBookPackage and not
    // through the memory package, which has no limit.
    ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(
        file, {{"book.xml", c.document}, {lumeno::utf16ToUtf8(kQzxStyleSheetEntry), c.styles}}, {}, &error))
        << error;
    OpenRun run(file);
    run.opener.packageOpener = OpenQzxBookPackage;
    EXPECT_EQ(run.openAll(), c.opens) << c.what;
    // Searches from the end for the last message, since log texts and progress values may follow
    // it. Reaching rend means that none was reported.
    const auto message = std::find_if(run.events.rbegin(), run.events.rend(),
                                      [](const std::string& event) { return event.starts_with("message"); });
    EXPECT_EQ(message == run.events.rend() ? std::string() : *message, c.message ? c.message : "") << c.what;
  }

  // Too large for the reader, which downloading it again cannot change: a
  // document file, or a plain-text book, which would open empty.
  for (const char* name : {"big.qzx", "big.txt"}) {
    // The same content under both names: as .qzx it is parsed as a document, as .txt it is taken
    // as plain text.
    writeFile(scratch.path() / name, document + padding);
    OpenRun big(scratch.path() / name);
    EXPECT_FALSE(big.openAll()) << name;
    // The state carries the reason for files on disk too, not just for packages.
    EXPECT_EQ(big.opener.state, kQzxMessageTooLarge) << name;
  }
}

// An image-book model that records what it was asked.
struct FakeImageBook final : QzxImageBookModel {
  // Belongs to the test and has to outlive the model, which the opener owns.
  std::vector<std::string>* calls;
  // The answer to both SetSource and Open.
  bool accept;
  FakeImageBook(std::vector<std::string>* record, bool accepts) : calls(record), accept(accepts) {}
  bool SetSource(const std::u16string& source) override {
    calls->push_back("source " + u8(source));
    return accept;
  }
  bool Open() override {
    calls->push_back("open");
    return accept;
  }
  void StartDownload() override { calls->push_back("download"); }
};

// Image books are handed to the model from the factory instead of being parsed, so the test checks
// which calls that model gets, in what order, and how its refusal ends the open.
TEST(QzxOpen, ImageBooks) {
  ScratchFolder scratch;
  std::vector<std::string> calls;
  struct Case {
    const char* name;
    bool accept;
    const char* location;
    const char* expectedLocation;
    bool opens;
    const char* lastLog;
  };
  const Case cases[] = {
      {"a.bpi", true, "http://h/a.bpi", "http://h/a.bpi", true, "MakeBook E S"},
      {"a.bbi", true, "http://h/a.bbi", "http://h/a.bbi", true, "MakeBook E S"},
      {"a.bii", true, "http://h/a.bii", "http://h/a.bii", true, "MakeBook E S"},
      {"b.bbi", false, "", "", false, "MakeBook IBook SetFile F"},
  };
  for (const Case& c : cases) {
    writeFile(scratch.path() / c.name, "description");
    // One record serves all runs, so it is emptied before each.
    calls.clear();
    OpenRun run(scratch.path() / c.name);
    run.opener.imageBookLocation = u16(c.location);
    run.opener.imageBookFactory = [&] { return std::make_unique<FakeImageBook>(&calls, c.accept); };
    EXPECT_EQ(run.openAll(), c.opens) << c.name;
    EXPECT_EQ(run.events.back(), c.lastLog) << c.name;
    if (c.opens) {
      EXPECT_EQ(run.opener.book()->kind, kQzxImageBookKind);
      EXPECT_EQ(u8(run.opener.book()->imageBookLocation), c.expectedLocation) << c.name;
      // The source has to be set before the model can open, and the download starts last.
      EXPECT_EQ(calls,
                (std::vector<std::string>{"source " + u8(pathText(scratch.path() / c.name)), "open", "download"}));
      // Image books branch off right after the format check, in the place where other books set
      // their default font.
      EXPECT_EQ(run.events[2], "MakeBook IBook S");
    }
  }

  // An image book inside a package.
  writeFile(scratch.path() / "i.qzb", "package");
  for (bool accept : {true, false}) {
    calls.clear();
    OpenRun run(scratch.path() / "i.qzb");
    // The dc:format inside the document makes this an image book, though its .qzb extension first
    // gives type 4.
    run.opener.packageOpener =
        ownPackage("<b><dc:format>application/xml+image</dc:format><fig uri=\"p1.jpg\" sizex=\"9\" sizey=\"9\"/></b>")
            .opener();
    run.opener.imageBookFactory = [&] { return std::make_unique<FakeImageBook>(&calls, accept); };
    EXPECT_EQ(run.openAll(), accept);
    // Inside a package the source is this fixed name and not a file path. It is asked for in the
    // refused run as well.
    EXPECT_EQ(calls[0], "source IMAGEBOOK");
    if (accept) {
      // The type ends as 15, which tells it from an image book that is a file of its own.
      EXPECT_EQ(run.opener.book()->type, 15);
      EXPECT_EQ(run.opener.book()->kind, kQzxImageBookKind);
    }
  }
}

// A 20 MB paragraph: no step is worse than linear in it.
TEST(QzxOpen, TwentyMegabyteParagraph) {
  std::u16string text = u"<b><p>";
  const std::u16string sentence = u"바람이 불어오는 곳으로 천천히 걸어갔다 ";
  while (text.size() * 3 < 20u * 1024 * 1024) text += sentence;
  text += u"</p></b>";
  QzxBook book;
  ASSERT_TRUE(book.SetDocumentText(text));
  text.clear();
  QzxFixedMeasureContext context;
  // Runs the steps by hand, without an opener. Each builds on the one before: styles, then
  // objects, then their sizes, and pages from those sizes.
  book.SetDefaultStyle();
  ASSERT_TRUE(book.ParseXml());
  book.FinishObjects();
  // The loop counts three bytes for each UTF-16 unit, so it stops near 20971520 / 3, about 6.99
  // million units. With about one object per unit, 6 million is passed with some room.
  EXPECT_GT(book.objects.size(), 6000000u);
  ASSERT_TRUE(book.MeasureObjects(context, {}, false));
  EXPECT_TRUE(book.Paginate(600, 800, true, false, 0));
  EXPECT_GT(book.PageCount(), 1000);
}

TEST(QzxOpen, DamagedBooks) {
  ScratchFolder scratch;
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;
  };
  std::string deep;
  // Ten thousand elements inside one another, none closed. The open has to come back with false
  // rather than break down in the nesting.
  for (int i = 0; i < 10000; ++i) deep += "<e>";
  // Damage alone does not refuse a book: unclosed elements and invalid bytes still open. The
  // length 10 in the last row counts the zero byte in the middle, 3 + 1 + 1 + 1 + 4.
  const Case cases[] = {
      {"unclosed.qzx", "<b><p>one<p>two<x>", true},
      {"deep.qzx", deep, false},
      {"invalid.qzx", "<b><p>\xC3\x28 \xFF\xFE bad \xED\xA0\x80</p></b>", true},
      {"invalid.txt", "\xC3\x28\xFF\xFE\x80", true},
      {"empty.txt", "", true},
      {"empty.qzx", "", false},
      {"nul.qzx", std::string("<b>a\0b</b>", 10), true},
  };
  for (const Case& c : cases) {
    writeFile(scratch.path() / c.name, c.bytes);
    OpenRun run(scratch.path() / c.name);
    EXPECT_EQ(run.openAll(), c.opens) << c.name;
    if (c.opens) {
      // Opening is not enough; a damaged book must also lay out and give the reader at least one
      // page to show.
      EXPECT_TRUE(run.opener.book()->Paginate(600, 800, true, false, 0));
      EXPECT_GE(run.opener.book()->PageCount(), 1) << c.name;
    }
  }
}

}  // namespace
}  // namespace Qorin
