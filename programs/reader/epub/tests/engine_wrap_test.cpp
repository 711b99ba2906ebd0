// The EPUB and KPC engine wrappers over the scripted package reader: the
// open steps and what a damaged book leaves, the table of contents, the load
// progress, each wrapper's own entries (exact names, white behind
// transparent pictures) and the KPC object kinds.
#include <gtest/gtest.h>

#include <fstream>

#include "book_archives.h"
#include "fake_epub_reader.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_epub/epub_reader_wrap.h"
#include "reader_epub/kpc_reader_wrap.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using fakes::fakeApi;
using fakes::FakeBook;
using fakes::fakeLog;

// Runs the EPUB and KPC wrappers on real ZIP files while a scripted reader plays the engine. A
// test first hands its FakeBook to setFakeBook, then writes an archive into the scratch folder,
// builds a wrapper over it, opens it with a fixed layout and checks the answers and the fake's
// log. The scripted book and the log are shared by all wrappers, so the book must be set before
// the open that uses it, and setting it again starts a fresh log. The KPC wrapper needs
// ReadContent before Open, where the EPUB one has the single call OpenEngine.
FakeBook threeItemBook() {
  FakeBook book;
  book.items = {{u"one.xhtml", 1000, {}}, {u"two.xhtml", 500, {{u"middle", 250}}}, {u"three.xhtml", 100, {}}};
  book.nav = {{1, u"n1", u"하나", u"one.xhtml"},
              {2, u"n2", u"하나의 하나", u"one.xhtml#a"},
              {3, u"n3", u"깊이 셋", u"two.xhtml#middle"},
              {1, u"n4", u"셋", u"three.xhtml"}};
  return book;
}

// The defaults make page numbers easy to work out: 170 / 17 = 10 objects across and 340 / 34 = 10
// down, so 100 a page. Changing the size or the font moves the page numbers the tests expect.
LayoutRequest layout(int32_t width = 170, int32_t height = 340) {
  LayoutRequest request;
  request.fontFamily = u"Nanum Myeongjo";
  request.fontSize = u"17px";
  request.lineHeight = u"1.6";
  request.pageSize = SIZE{width, height};
  return request;
}

// Each test gets its own scratch folder, so archives with the same name in different tests do not
// meet.
class EngineWrap : public ::testing::Test {
 protected:
  // Writing a name again replaces the earlier file, so a test that needs two different archives
  // side by side must give them different names.
  std::filesystem::path book(const std::vector<lumeno::bookpackage::Entry>& entries, const char* name = "book.epub") {
    auto file = scratch.path() / name;
    fakes::writeArchive(file, entries);
    return file;
  }
  lumeno::testing::ScratchFolder scratch;
};

TEST_F(EngineWrap, OpensLaysOutAndFillsTheTableOfContentsInOrder) {
  fakes::setFakeBook(threeItemBook());
  CEpubReaderWrap wrap(book(fakes::minimalBookEntries()), fakeApi());
  // 10 x 10 objects a page: 10 + 5 + 1 pages.
  EXPECT_EQ(wrap.OpenEngine(layout(), {}), 16);
  EXPECT_EQ(wrap.GetPageCount(), 16);
  // The exact sequence matters: the spine is asked for between reading the container and loading,
  // a step the KPC wrapper leaves out.
  EXPECT_EQ(fakeLog().calls, (std::vector<std::string>{"new", "readContainer", "getSpine", "loadAround"}));

  struct Expected {
    std::u16string key, label, target;
    int32_t depth;
  };
  // The depths go 1, 2, 3 and then straight back to 1, so they must be carried over as the
  // navigation gives them.
  const std::vector<Expected> expected = {{u"n1", u"하나", u"one.xhtml", 1},
                                          {u"n2", u"하나의 하나", u"one.xhtml#a", 2},
                                          {u"n3", u"깊이 셋", u"two.xhtml#middle", 3},
                                          {u"n4", u"셋", u"three.xhtml", 1}};
  ASSERT_EQ(size_t(wrap.GetToc().GetCount()), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CTocItem& item = wrap.GetToc().GetAt(int32_t(i));
    EXPECT_EQ(item.key, expected[i].key);
    EXPECT_EQ(item.label, expected[i].label);
    EXPECT_EQ(item.target, expected[i].target);
    EXPECT_EQ(item.depth, expected[i].depth);
    // Opening does not resolve targets to pages: n3 points at page 12, as GetLink shows below, yet
    // its entry still holds 0.
    EXPECT_EQ(item.page, 0);
  }
  // The first item fills pages 0 to 9. Object 250 of the second lies 250 / 100 = 2 whole pages
  // into it, hence 10 + 2 = 12, while an empty anchor means the item's own first page.
  EXPECT_EQ(wrap.GetLink(u"two.xhtml", u"middle"), PageIndex{12});
  EXPECT_EQ(wrap.GetLink(u"two.xhtml", u""), PageIndex{10});
  EXPECT_FALSE(wrap.GetLink(u"missing.xhtml", u""));
}

TEST_F(EngineWrap, ABookWithoutNavigationHasAnEmptyTable) {
  // Lack of navigation does not count as damage: the open still returns pages and just leaves the
  // table empty.
  FakeBook bare = threeItemBook();
  bare.nav.clear();
  fakes::setFakeBook(bare);
  CEpubReaderWrap wrap(book(fakes::minimalBookEntries()), fakeApi());
  EXPECT_GT(wrap.OpenEngine(layout(), {}), 0);
  EXPECT_EQ(wrap.GetToc().GetCount(), 0);
}

// A damaged book leaves no reader behind: every query answers its neutral
// value, nothing crashes.
TEST_F(EngineWrap, DamagedBooksOpenNothingAndAnswerNeutralValues) {
  auto entries = fakes::minimalBookEntries();
  auto withoutContainer = entries;
  // Index 1 is the container, so nothing names a package document any more.
  withoutContainer.erase(withoutContainer.begin() + 1);
  auto withoutPackage = entries;
  // Index 2 is the package document. The container still names it, so this open fails one step
  // later, when the named entry cannot be read.
  withoutPackage.erase(withoutPackage.begin() + 2);
  const auto notZip = scratch.path() / "notzip.epub";
  {
    std::ofstream out(notZip);
    // The text starts with the two letters a ZIP file starts with but has no archive structure, so
    // a check of those letters alone would let it through.
    out << "PK this is no archive";
  }
  const std::vector<std::filesystem::path> files = {book(withoutContainer, "a.epub"), book(withoutPackage, "b.epub"),
                                                    notZip, scratch.path() / "missing.epub"};
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    // Setting the book inside the loop restarts the log, so the reader count below belongs to this
    // file alone.
    fakes::setFakeBook(threeItemBook());
    CEpubReaderWrap wrap(file, fakeApi());
    EXPECT_EQ(wrap.OpenEngine(layout(), {}), 0);
    // Checked while the wrapper is still alive: a failed open must itself let go of its reader and
    // not leave that to the destructor.
    EXPECT_EQ(fakeLog().livingReaders, 0);
    EXPECT_FALSE(wrap.HasReader());
    EXPECT_EQ(wrap.GetToc().GetCount(), 0);
    EXPECT_EQ(wrap.GetPageCount(), 0);
    EXPECT_FALSE(wrap.GetLink(u"one.xhtml", u""));
    EXPECT_EQ(wrap.GetMarkablePosition(PageIndex{1}), MarkablePosition{0});
    EXPECT_EQ(wrap.GetMarkableString(PageIndex{1}), u"");
    EXPECT_EQ(wrap.GetPageMarkPosition(MarkablePosition{5}), PageIndex{0});
    EXPECT_EQ(wrap.GetTotalPageBeforeContent(u"one.xhtml"), PageIndex{0});
    EXPECT_EQ(wrap.GetContentByPage(PageIndex{0}), u"");
    EXPECT_EQ(wrap.ConvertObjectIndexUTF16(u"one.xhtml", Utf8Offset{3}), ObjectIndex{0});
    EXPECT_EQ(wrap.GetPublicationMetadata(), nullptr);
    // Search answers -1 here, unlike the page, position and type queries, whose neutral value is
    // 0.
    EXPECT_EQ(wrap.Search(u"x", nullptr, nullptr), -1);
    EpubSentence sentence{};
    EXPECT_FALSE(wrap.GetSentence(0, 0, 0, sentence));
    EXPECT_EQ(wrap.GetObjectType(0, POINT{1, 1}), 0);
    EXPECT_EQ(wrap.ChangeClientSize(SIZE{300, 300}), 0);
    lumeno::DeviceContext dc;
    wrap.Draw(0, &dc, RECT{0, 0, 10, 10});
    EXPECT_TRUE(wrap.DrawRecords().empty());
  }
}

TEST_F(EngineWrap, LoadProgressIsTheRoundedUpShareOfItemsScaledAndOffset) {
  struct Case {
    int32_t total, done;
    std::vector<int32_t> reported;
  };
  // The figures fit 20 plus 70 x done / total, with the fraction rounded up: 70 / 3 = 23.3 becomes
  // 24 and gives 44, 140 / 3 = 46.7 becomes 47 and gives 67. A total of 0 has no share to work out
  // and reports nothing.
  const Case cases[] = {{3, 0, {20}}, {3, 1, {44}}, {3, 2, {67}}, {3, 3, {90}}, {0, 0, {}}, {7, 7, {90}}};
  for (const Case& c : cases) {
    std::vector<int32_t> reported;
    LoadProgressRelay relay{[&](int32_t percent) { reported.push_back(percent); }};
    // The relay returns true even when it reports nothing, as with the total of 0.
    EXPECT_TRUE(LoadProgressRelay::relay(&relay, c.total, c.done));
    EXPECT_EQ(reported, c.reported) << c.total << " " << c.done;
  }
  // Through a load: one report per spine item, to this wrapper's own target.
  fakes::setFakeBook(threeItemBook());
  CEpubReaderWrap wrap(book(fakes::minimalBookEntries()), fakeApi());
  std::vector<int32_t> reported;
  wrap.OpenEngine(layout(), LoadProgressRelay{[&](int32_t percent) { reported.push_back(percent); }});
  // The first report comes with one item done, so the 20 of the zero case above does not appear.
  EXPECT_EQ(reported, (std::vector<int32_t>{44, 67, 90}));
  // A book without spine items reports nothing.
  FakeBook empty;
  fakes::setFakeBook(empty);
  CEpubReaderWrap emptyWrap(book(fakes::minimalBookEntries(), "empty.epub"), fakeApi());
  reported.clear();
  emptyWrap.OpenEngine(layout(), LoadProgressRelay{[&](int32_t percent) { reported.push_back(percent); }});
  EXPECT_TRUE(reported.empty());
}

TEST_F(EngineWrap, KpcOpensWithoutAskingTheSpineAndLooksEntriesUpByExactName) {
  fakes::setFakeBook(threeItemBook());
  CKpcReaderWrap unread(book(fakes::minimalBookEntries(), "a.kpub"), fakeApi());
  // Without ReadContent there are no entries to open from, so Open returns 0 although the archive
  // itself is whole.
  EXPECT_EQ(unread.Open(layout(), {}), 0);

  CKpcReaderWrap wrap(book(fakes::minimalBookEntries(), "b.kpub"), fakeApi());
  ASSERT_TRUE(wrap.ReadContent());
  // Restarts the log, so that the calls compared below come from this open and not from the
  // attempt above.
  fakes::setFakeBook(threeItemBook());
  EXPECT_EQ(wrap.Open(layout(), {}), 16);
  EXPECT_EQ(fakeLog().calls, (std::vector<std::string>{"new", "readContainer", "loadAround"}));
  ASSERT_NE(wrap.Entries(), nullptr);
  EXPECT_TRUE(wrap.Entries()->entry(u"OEBPS/dot.png"));
  EXPECT_FALSE(wrap.Entries()->entry(u"OEBPS/DOT.png"));
  EXPECT_FALSE(wrap.Entries()->entry(u"oebps/dot.png"));

  // A package document whose name differs only in letter case is not found.
  auto entries = fakes::minimalBookEntries();
  // The container still says content.opf. ReadContent succeeds because the archive is readable,
  // and the mismatch shows up in Open.
  entries[2].name = "OEBPS/Content.opf";
  CKpcReaderWrap cased(book(entries, "c.kpub"), fakeApi());
  ASSERT_TRUE(cased.ReadContent());
  EXPECT_EQ(cased.Open(layout(), {}), 0);

  CKpcReaderWrap missing(scratch.path() / "none.kpub", fakeApi());
  EXPECT_FALSE(missing.ReadContent());

  // A file larger than any archive the unzip library inflates is refused
  // before it is read (the file is sparse: it takes no disk).
  const auto huge = scratch.path() / "huge.kpub";
  // The temporary stream closes at the end of this statement, so the file exists and is no longer
  // held open when it is resized.
  std::ofstream(huge).put('P');
  // 2^31 bytes is one more than a signed 32-bit size can hold. The cast makes the shift happen in
  // a wide unsigned type.
  std::filesystem::resize_file(huge, (uintmax_t(1) << 31));
  CKpcReaderWrap tooLarge(huge, fakeApi());
  EXPECT_FALSE(tooLarge.ReadContent());
}

TEST_F(EngineWrap, KpcPassesOnlyTheObjectKindsThePlayerHandles) {
  FakeBook fakeBook = threeItemBook();
  const EpubObjectType kinds[] = {1, 2, 3, 4, 5, 6, 9, 17, 33, 34};
  // Region i covers x from 10i to 10i + 10, so the point 10i + 5 probed below falls in that region
  // and no other.
  for (int32_t i = 0; i < 10; ++i)
    fakeBook.regions.push_back({0, RECT{i * 10, 0, i * 10 + 10, 10}, kinds[i], u"", u""});
  fakes::setFakeBook(fakeBook);
  CKpcReaderWrap kpc(book(fakes::minimalBookEntries(), "k.kpub"), fakeApi());
  kpc.ReadContent();
  kpc.Open(layout(), {});
  fakes::setFakeBook(fakeBook);
  CEpubReaderWrap epub(book(fakes::minimalBookEntries()), fakeApi());
  epub.OpenEngine(layout(), {});
  // Kinds 1, 6 and 34 turn into 0 and the other seven pass unchanged. The EPUB wrapper, probed at
  // the same points, hands on all ten.
  const EpubObjectType kpcKinds[] = {0, 2, 3, 4, 5, 0, 9, 17, 33, 0};
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(kpc.GetObjectType(0, POINT{i * 10 + 5, 5}), kpcKinds[i]) << kinds[i];
    EXPECT_EQ(epub.GetObjectType(0, POINT{i * 10 + 5, 5}), kinds[i]);
  }
}

TEST_F(EngineWrap, EachDrawKeepsOnlyItsOwnHighlightRectangles) {
  FakeBook fakeBook = threeItemBook();
  // Two records for page 0 and none for any other page. The last four numbers are left, top, right
  // and bottom, so the second record's right edge is 60.
  fakeBook.drawRecords[0] = {{3, 9, 1, 2, 30, 40}, {3, 9, 5, 50, 60, 70}};
  fakes::setFakeBook(fakeBook);
  CEpubReaderWrap wrap(book(fakes::minimalBookEntries()), fakeApi());
  wrap.OpenEngine(layout(), {});
  lumeno::DeviceContext dc;
  wrap.Draw(0, &dc, RECT{0, 0, 170, 340});
  ASSERT_EQ(wrap.DrawRecords().size(), 2u);
  EXPECT_EQ(wrap.DrawRecords()[1].right, 60);
  EXPECT_EQ(wrap.GetLastDrawnPage(), PageIndex{0});
  // Page 3 has no scripted records, so anything found after this draw would be left over from page
  // 0.
  wrap.Draw(3, &dc, RECT{0, 0, 170, 340});
  EXPECT_TRUE(wrap.DrawRecords().empty());
  EXPECT_EQ(wrap.GetLastDrawnPage(), PageIndex{3});
}

TEST_F(EngineWrap, SearchUsesTheFixedContext) {
  fakes::setFakeBook(threeItemBook());
  CEpubReaderWrap wrap(book(fakes::minimalBookEntries()), fakeApi());
  wrap.OpenEngine(layout(), {});
  EXPECT_EQ(wrap.Search(u"낱말", nullptr, nullptr), 3);
  // The context must be the last call logged, with exactly these four values, so a change to any
  // of them in the wrapper fails here.
  EXPECT_EQ(fakeLog().calls.back(), "setSearchContext 6 100 2366702 71");
}

// Pictures are laid on white, so a palette's transparent colour shows white
// on any page background; the picture's bytes come from the wrapper's own
// entries (or a data: URL's own data), also after another book failed to
// open beside it.
TEST_F(EngineWrap, PicturesComeFromTheWrappersOwnEntriesOnWhite) {
  FakeBook fakeBook = threeItemBook();
  fakeBook.regions.push_back({0, RECT{0, 0, 50, 50}, 4, u"", u"OEBPS/dot.png"});
  fakeBook.regions.push_back({0, RECT{100, 0, 150, 50}, 4, u"", u"data:image/png;base64,iVBORw=="});
  fakes::setFakeBook(fakeBook);
  CKpcReaderWrap wrap(book(fakes::minimalBookEntries(), "pic.kpub"), fakeApi());
  wrap.ReadContent();
  ASSERT_GT(wrap.Open(layout(), {}), 0);
  {
    // The block ends the failed wrapper's life before any picture is asked for, so neither its
    // open nor its destruction may disturb the entries of the first one.
    auto damaged = fakes::minimalBookEntries();
    damaged.erase(damaged.begin() + 1);
    CEpubReaderWrap other(book(damaged, "other.epub"), fakeApi());
    EXPECT_EQ(other.OpenEngine(layout(), {}), 0);
  }
  std::u16string name;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(wrap.GetImageAt(POINT{5, 5}, 0, name, bytes));
  EXPECT_EQ(name, u"OEBPS/dot.png");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), fakes::palettePng());
  // The point lies outside both picture regions.
  EXPECT_FALSE(wrap.GetImageAt(POINT{60, 60}, 0, name, bytes));
  // A picture written into the page has no entry: its bytes are its data.
  ASSERT_TRUE(wrap.GetImageAt(POINT{105, 5}, 0, name, bytes));
  // The hex escape stops at 89 because P is no hex digit, so the literal is four bytes long.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\x89PNG");

  const RECT pictureRect{0, 0, 2, 1};
  auto surface = lumeno::Bitmap::create(4, 2);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  // Black under the picture tells the cases apart: a pixel laid on white turns white, while one
  // left undrawn or blended with the page stays black.
  dc.fillRect(RECT{0, 0, 4, 2}, RGB(0, 0, 0));
  EXPECT_TRUE(lumeno::EpubEntryStore::drawImage(const_cast<lumeno::EpubEntryStore*>(wrap.Entries()), u"OEBPS/dot.png",
                                                &dc, &pictureRect));
  // The mask drops the top byte, so the three checks compare colour and not alpha.
  EXPECT_EQ(surface->pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // red, as BGRA read into 0xAARRGGBB
  EXPECT_EQ(surface->pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);  // the transparent colour: white
  EXPECT_EQ(surface->pixel(2, 0) & 0xFFFFFF, 0u);         // the page outside the picture
  SIZE size{};
  EXPECT_TRUE(
      lumeno::EpubEntryStore::imageSize(const_cast<lumeno::EpubEntryStore*>(wrap.Entries()), u"OEBPS/dot.png", &size));
  EXPECT_EQ(size.cx, 2);
  // A name without an entry makes both the size and the draw call return false, which tells the
  // caller there is no picture.
  EXPECT_FALSE(
      lumeno::EpubEntryStore::imageSize(const_cast<lumeno::EpubEntryStore*>(wrap.Entries()), u"OEBPS/none.png", &size));
  EXPECT_FALSE(lumeno::EpubEntryStore::drawImage(const_cast<lumeno::EpubEntryStore*>(wrap.Entries()), u"OEBPS/none.png",
                                                 &dc, &pictureRect));
}

}  // namespace
}  // namespace Qorin
