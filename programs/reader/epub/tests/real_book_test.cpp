// The EPUB and KPC players over the real package reader, layout engine and
// fonts: the project's sample EPUB and a KPC book made from it open, lay out
// the same pages after the window is sized away and back, and draw one- and
// two-page spreads with their footers and memo icons; an opened or resized
// book shows the page being read at once and ends up paginated as a whole
// layout, and a chapter whose layout was dropped draws as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "bookpackage/package_writer.h"
#include "fake_read_info_context.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/image_codec.h"
#include "platform/text.h"
#include "reader/open_failure_messages.h"
#include "reader/reader_services.h"
#include "reader_epub/epub_player.h"
#include "reader_epub/kpc_player.h"
#include "reader_font.h"
#include "sample_books/sample_epub.h"
#include "testing/damaged_zip_entry.h"
#include "testing/scratch.h"
#include "testing/zip64_archives.h"
#include "unzip/directory_budget.h"

namespace Qorin {
namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 755;

class RealBooks : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string epub = lumeno::samples::makeSampleEpub();
    for (const char* name : {"sample.epub", "10000000701.kpub"}) {
      std::ofstream out(scratch.path() / name, std::ios::binary);
      out.write(epub.data(), std::streamsize(epub.size()));
    }
    std::string error;
    ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(scratch.path() / "10000000701.hsc", {{"cover.txt", "-"}},
                                                      {{"title", "루메노 KPC"}, {"adult", "Y"}}, &error))
        << error;
    // A memo over the first words of the book.
    CScrap memo;
    memo.kind = kNoteMemo;
    memo.start = {2};
    memo.end = {30};
    notesTemplate.scraps = {memo};
    services.readInfo = [this](COstraNav&, std::u16string_view, std::u16string_view) {
      return std::make_unique<fakes::FakeNotes>(notesTemplate);
    };
    surface = lumeno::Bitmap::create(kWidth, kHeight);
    dc.selectBitmap(surface.get());
  }
  void TearDown() override { dc.selectBitmap(nullptr); }

  ReaderServices services;

  bool open(COstra& player, int32_t width = kWidth, int32_t height = kHeight) {
    // One chapter a slice however fast the machine, so the layout steps
    // these tests make and count are the same everywhere.
    if (auto* epub = dynamic_cast<CEpubFamilyPlayer*>(&player)) epub->SetLayoutSliceTime(std::chrono::microseconds(0));
    player.UseServices(services);
    player.SetDC(&dc);
    player.SetClientSize(width, height);
    player.SetBaseFont(fakes::ReaderFont(u"Nanum Myeongjo", 17));
    player.SetLineSpace(27);
    player.SetBackground(u"white");
    player.SetShowBookPage(true);
    player.SetShowPosPercent(true);
    return player.PrepareBook() && player.ReadBook() && player.BuildBook() && player.Paginate() > 0;
  }

  // Opens the book and lays all of it out, as the window's idle steps do.
  bool openWhole(COstra& player, int32_t width = kWidth, int32_t height = kHeight) {
    if (!open(player, width, height)) return false;
    while (player.ContinueLayout()) {
    }
    return true;
  }

  // The large generated book of five chapters, and its page positions when
  // laid out at once at 600 x 500.
  std::filesystem::path writeChapters(std::vector<int32_t>& wholeLayout) {
    const auto path = scratch.path() / "chapters.epub";
    std::ofstream(path, std::ios::binary) << lumeno::samples::makeLargeEpub(5, 10);
    CEpubPlayer whole(path.u16string());
    EXPECT_TRUE(open(whole, 600, 500));
    whole.GoTo(kGoLastPage, 0, u"");
    wholeLayout = pagePositions(whole);
    return path;
  }

  std::vector<int32_t> pagePositions(CEpubFamilyPlayer& player) {
    std::vector<int32_t> positions;
    for (int32_t page = 0; page <= player.GetPageCount(); ++page)
      positions.push_back(player.Engine()->GetMarkablePosition(PageIndex{page}).value);
    return positions;
  }

  // Whether the footer line centred on x holds text.
  bool footerAt(int32_t x) {
    const int32_t top = kHeight - 88 - 40;
    for (int32_t y = top; y < top + 16; ++y)
      for (int32_t dx = -20; dx < 20; ++dx)
        if ((surface->pixel(x + dx, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
  }

  void checkPlayer(CEpubFamilyPlayer& player) {
    ASSERT_TRUE(openWhole(player));
    EXPECT_GE(player.GetPageCount(), 3);
    const std::vector<int32_t> first = pagePositions(player);
    // A small window lays the chapters out over more pages.
    player.SetClientSize(600, 500);
    player.Paginate();
    while (player.ContinueLayout()) {
    }
    EXPECT_GT(player.GetPageCount(), int32_t(first.size()) - 1);
    player.SetClientSize(kWidth, kHeight);
    player.Paginate();
    while (player.ContinueLayout()) {
    }
    EXPECT_EQ(pagePositions(player), first);

    player.AddScrap(HighlightRecord{kNoteMemo, 2, 30, 0x00FFFF, 100, u""}, false);
    player.DrawPage(&dc, RECT{0, 0, kWidth, kHeight});
    EXPECT_TRUE(footerAt(kWidth / 2));
    ASSERT_FALSE(player.Engine()->DrawRecords().empty());
    const DrawRecord& last = player.Engine()->DrawRecords().back();
    EXPECT_NE(surface->pixel(last.right + 1, last.bottom + 1) & 0xFFFFFF, 0xFFFFFFu);  // the memo icon

    player.SetTwoPageView(true);
    EXPECT_NE(player.Paginate(), 0);
    player.DrawPage(&dc, RECT{0, 0, kWidth, kHeight});
    EXPECT_TRUE(footerAt(kWidth / 4));
    EXPECT_TRUE(footerAt(kWidth * 3 / 4));
    player.CloseBook();
  }

  lumeno::testing::ScratchFolder scratch;
  fakes::FakeNotes notesTemplate;
  std::unique_ptr<lumeno::Bitmap> surface;
  lumeno::DeviceContext dc;
};

TEST_F(RealBooks, TheSampleEpubOpensPaginatesAndDraws) {
  CEpubPlayer player((scratch.path() / "sample.epub").u16string());
  EXPECT_EQ(player.GetTitle(), u"sample");
  checkPlayer(player);
}

// The reader's search over the whole book: a word that markup splits and a
// phrase across a dropped line break, in the last chapter, are each found
// once at the book position of their first letter (where the search dialog
// turns to), that position's text is the word, and the page turned to shows
// the kept hit's mark until the search's marks are cleared.
TEST_F(RealBooks, SearchFindsWordsSplitByMarkupAtTheirBookPositionAndMarksThem) {
  std::vector<lumeno::bookpackage::Entry> members = lumeno::samples::sampleEpubMembers();
  for (lumeno::bookpackage::Entry& entry : members)
    if (entry.name.ends_with("chapter3.xhtml"))
      entry.content.insert(entry.content.rfind("</body>"),
                           "<p>Oat ce<b>rea</b>l, br<span></span>ead. Enter\n    <b>Lane</b>.</p>\n");
  const auto path = scratch.path() / "split.epub";
  std::ofstream(path, std::ios::binary) << lumeno::bookpackage::makeZipArchive(members);
  CEpubPlayer player(path.u16string());
  ASSERT_TRUE(openWhole(player));

  // Book positions as the search dialog makes them from the hits.
  struct Found {
    int32_t base = 0, itemObjects = 0;
    std::vector<int32_t> positions;
  };
  auto collect = [](void* data, const char16_t*, int32_t, int32_t page, int32_t objectIndex, const char16_t*) {
    auto* found = static_cast<Found*>(data);
    if (page < 0) {
      found->base += objectIndex;
      found->itemObjects = objectIndex;
    } else {
      found->positions.push_back(found->base - found->itemObjects + objectIndex);
    }
    return true;
  };
  auto tinted = [&] {
    player.DrawPage(&dc, RECT{0, 0, kWidth, kHeight});
    int count = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint32_t pixel = surface->pixel(x, y);
        const int red = int(pixel >> 16 & 0xFF), green = int(pixel >> 8 & 0xFF);
        count += red > green + 40;
      }
    return count;
  };
  const struct Case {
    const char16_t* word;
    std::u16string text;  // the text of the hit's objects
  } cases[] = {{u"cereal", u"cereal"}, {u"bread", u"bread"}, {u"enter lane", u"EnterLane"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(lumeno::utf16ToUtf8(c.word));
    Found found;
    EXPECT_EQ(player.Engine()->Search(c.word, collect, &found), 1);
    ASSERT_EQ(found.positions.size(), 1u);
    const int32_t position = found.positions.front();
    EXPECT_EQ(player.Engine()->GetScrapText(position, position + int32_t(c.text.size())), c.text);
    ASSERT_TRUE(player.GoTo(kGoPosition, position, u""));
    const int marked = tinted();
    player.Engine()->ClearSearchDatas();
    EXPECT_GT(marked, tinted() + 100);
  }
  player.CloseBook();
}

// A chapter inflating past the size the engine takes is left out and the
// open says the book is too large.  A book with nothing left to show fails
// its open, which names the cause: too large, or an archive cut short.
TEST_F(RealBooks, ARefusedChapterIsToldByItsCause) {
  auto withChapters = [](const std::string& ending, const std::string& padding) {
    std::vector<lumeno::bookpackage::Entry> members = lumeno::samples::sampleEpubMembers();
    for (lumeno::bookpackage::Entry& entry : members)
      if (entry.name.ends_with(ending)) entry.content += padding;
    return lumeno::bookpackage::makeZipArchive(members);
  };
  const std::string over(kEpubReaderDocumentLimit + 1, ' ');
  const std::string whole = lumeno::samples::makeSampleEpub();
  std::string everyChapterDamaged = whole;
  for (const char* name : {"OEBPS/chapter1.xhtml", "OEBPS/chapter2.xhtml", "OEBPS/chapter3.xhtml"})
    EXPECT_TRUE(lumeno::testing::overwriteEntryData(everyChapterDamaged, name));
  struct Case {
    const char* what;
    std::string archive;
    bool opens;
    std::vector<int32_t> messages;
    int32_t state;  // after a failed open
  };
  const Case cases[] = {
      {"whole", whole, true, {}, 0},
      {"a chapter too large", withChapters("chapter2.xhtml", over), true, {kMessageEpubTooLarge}, 0},
      {"every chapter too large", withChapters(".xhtml", over), false, {}, kMessageEpubTooLarge},
      {"every chapter damaged", everyChapterDamaged, false, {}, kMessageUnreadableText},
      {"cut short", whole.substr(0, whole.size() / 2), false, {}, kMessageDamagedBook},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = scratch.path() / "damaged.epub";
    lumeno::testing::writeFile(file, c.archive);
    CEpubPlayer player(file.u16string());
    std::vector<int32_t> messages;
    player.SetMessageCallback([&](int32_t id, int32_t) { messages.push_back(id); });
    EXPECT_EQ(open(player), c.opens) << c.what;
    EXPECT_EQ(messages, c.messages) << c.what;
    if (!c.opens) {
      EXPECT_EQ(player.GetStateValue(), c.state) << c.what;
    }
  }
  // A book listing more files than its directory may hold in memory is too
  // large, in words of its own: not damage, which a new download could mend.
  const std::filesystem::path file = scratch.path() / "crowded.epub";
  lumeno::testing::writeDeclaredDirectory(file, lumeno::unzip::kDirectoryBudget / 100, lumeno::unzip::kDirectoryBudget);
  CEpubPlayer player(file.u16string());
  EXPECT_FALSE(open(player));
  EXPECT_EQ(player.GetStateValue(), kMessageBookHasTooManyFiles);
}

// A chapter whose data in the book file is damaged (its CRC fails) keeps its
// place and is told where the reader meets it, once an open: the first turn
// over it (or past the book's end into it) stays on the page read last with
// the message, later turns go on past it, and no text of it is shown.
// Damage in the first chapter is told at the open, as it always was.
TEST_F(RealBooks, ADamagedChapterIsToldOnceWhereATurnMeetsIt) {
  const struct Case {
    const char* what;
    std::vector<std::string> chapters;
    bool toldAtOpen;
  } cases[] = {
      {"the second chapter", {"chapter2.xhtml"}, false},
      {"the first chapter", {"chapter1.xhtml"}, true},
      {"the last two chapters", {"chapter2.xhtml", "chapter3.xhtml"}, false},
      {"the first and the last chapter", {"chapter1.xhtml", "chapter3.xhtml"}, true},
  };
  for (const Case& c : cases) {
    for (const bool kpc : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (kpc ? ", KPC" : ", EPUB"));
      std::string archive = lumeno::samples::makeSampleEpub();
      for (const std::string& chapter : c.chapters)
        ASSERT_TRUE(lumeno::testing::overwriteEntryData(archive, "OEBPS/" + chapter));
      const std::filesystem::path file = scratch.path() / (kpc ? "10000000701.kpub" : "damaged.epub");
      lumeno::testing::writeFile(file, archive);
      std::unique_ptr<CEpubFamilyPlayer> made;
      if (kpc)
        made = std::make_unique<CKpcPlayer>(file.u16string());
      else
        made = std::make_unique<CEpubPlayer>(file.u16string());
      CEpubFamilyPlayer& player = *made;
      std::vector<int32_t> messages;
      player.SetMessageCallback([&](int32_t id, int32_t) { messages.push_back(id); });
      ASSERT_TRUE(open(player));
      EXPECT_EQ(messages.size(), c.toldAtOpen ? 1u : 0u);
      // Turned as the window turns: while the player says it can.
      bool stayedWhenTold = c.toldAtOpen;
      for (int turn = 0; turn < 100 && player.CanGoForward(); ++turn) {
        const int32_t page = player.GetShownPage();
        const size_t told = messages.size();
        player.GoTo(kGoNextPage, 0, u"");
        if (messages.size() != told) stayedWhenTold = player.GetShownPage() == page;
      }
      EXPECT_EQ(messages, std::vector<int32_t>{kMessageUnreadableText});
      EXPECT_TRUE(stayedWhenTold);
      CEpubEngineWrap& engine = *player.Engine();
      EXPECT_EQ(engine.IsContentRefused(u"chapter2.xhtml"), c.chapters.front() == "chapter2.xhtml");
      // The pages show every chapter but the damaged ones.
      std::set<std::string> shown;
      for (int32_t page = 0; page < player.GetPageCount(); ++page)
        shown.insert(lumeno::utf16ToUtf8(engine.GetContentByPage(PageIndex{page})));
      for (const char* chapter : {"chapter1.xhtml", "chapter2.xhtml", "chapter3.xhtml"})
        EXPECT_NE(shown.contains(chapter), std::ranges::count(c.chapters, chapter) > 0) << chapter;
    }
  }
}

// The contents lead to a damaged chapter as a turn does: the first pick
// stays on the page shown and tells; a later one goes on to where the book
// goes on after the chapter, the entry's anchor inside it included.
TEST_F(RealBooks, ADamagedChapterPickedInTheContentsIsToldOnce) {
  std::string archive = lumeno::samples::makeSampleEpub();
  ASSERT_TRUE(lumeno::testing::overwriteEntryData(archive, "OEBPS/chapter2.xhtml"));
  const std::filesystem::path file = scratch.path() / "damaged.epub";
  lumeno::testing::writeFile(file, archive);
  CEpubPlayer player(file.u16string());
  std::vector<int32_t> messages;
  player.SetMessageCallback([&](int32_t id, int32_t) { messages.push_back(id); });
  ASSERT_TRUE(open(player));
  EXPECT_TRUE(messages.empty());
  player.Show(Destination{Destination::Link{u"chapter2.xhtml", u""}});
  EXPECT_EQ(player.GetShownPage(), 0);
  EXPECT_EQ(messages, std::vector<int32_t>{kMessageUnreadableText});
  for (const char16_t* anchor : {u"", u"figure"}) {
    player.GoTo(kGoFirstPage, 0, u"");
    player.Show(Destination{Destination::Link{u"chapter2.xhtml", anchor}});
    EXPECT_EQ(player.Engine()->GetContentByPage(PageIndex{player.GetShownPage()}), u"chapter3.xhtml");
  }
  EXPECT_EQ(messages.size(), 1u);
}

// A place read last in a chapter damaged since is told as the book opens
// there, at the page where the book goes on after the chapter.
TEST_F(RealBooks, APlaceReadLastInADamagedChapterIsToldAtTheOpen) {
  std::string archive = lumeno::samples::makeSampleEpub();
  ASSERT_TRUE(lumeno::testing::overwriteEntryData(archive, "OEBPS/chapter2.xhtml"));
  const std::filesystem::path file = scratch.path() / "damaged.epub";
  lumeno::testing::writeFile(file, archive);
  for (const char16_t* lastRead : {u"chapter1.xhtml", u"chapter2.xhtml"}) {
    notesTemplate.lastReadFile = lastRead;
    CEpubPlayer player(file.u16string());
    std::vector<int32_t> messages;
    player.SetMessageCallback([&](int32_t id, int32_t) { messages.push_back(id); });
    ASSERT_TRUE(open(player));
    player.GoTo(kGoLastRead, 0, u"");
    EXPECT_EQ(messages.size(), lastRead == std::u16string_view(u"chapter2.xhtml") ? 1u : 0u);
  }
}

// A search over the book meets the damaged chapter wherever the page read
// is: its hits leave the chapter out, and the person is told so, once.
TEST_F(RealBooks, ASearchPassingADamagedChapterTellsIt) {
  std::string archive = lumeno::samples::makeSampleEpub();
  ASSERT_TRUE(lumeno::testing::overwriteEntryData(archive, "OEBPS/chapter3.xhtml"));
  const std::filesystem::path file = scratch.path() / "damaged.epub";
  lumeno::testing::writeFile(file, archive);
  CEpubPlayer player(file.u16string());
  std::vector<int32_t> messages;
  player.SetMessageCallback([&](int32_t id, int32_t) { messages.push_back(id); });
  ASSERT_TRUE(open(player));
  EXPECT_TRUE(messages.empty());
  for (const char16_t* word : {u"서재", u"헌책방"}) player.Engine()->Search(word, nullptr, nullptr);
  EXPECT_EQ(messages, std::vector<int32_t>{kMessageUnreadableText});
}

TEST_F(RealBooks, AResizedBookShowsThePlaceBeingReadAtOnceAndEndsPaginatedAsAFreshLayout) {
  std::vector<int32_t> expected;
  const auto path = writeChapters(expected);

  CEpubPlayer player(path.u16string());
  ASSERT_TRUE(openWhole(player));
  CEpubEngineWrap& engine = *player.Engine();
  std::vector<int32_t> chapterStarts;
  for (int32_t page = 0; page < player.GetPageCount(); ++page)
    if (page == 0 || engine.GetContentByPage(PageIndex{page}) != engine.GetContentByPage(PageIndex{page - 1}))
      chapterStarts.push_back(page);
  ASSERT_EQ(chapterStarts.size(), 5u);
  // A page into the fourth chapter: chapters on both sides are left.
  ASSERT_GT(chapterStarts[4] - chapterStarts[3], 2);
  player.GoTo(kGoPageIndex, chapterStarts[3] + 1, u"");
  const int32_t reading = engine.GetMarkablePosition(PageIndex{player.GetShownPage()}).value;
  const int32_t chapter = engine.GetMarkablePosition(PageIndex{chapterStarts[3]}).value;
  auto holds = [&](int32_t position) {
    const int32_t shown = player.GetShownPage();
    return engine.GetMarkablePosition(PageIndex{shown}).value <= position &&
           position < engine.GetMarkablePosition(PageIndex{shown + 1}).value;
  };

  player.SetClientSize(600, 500);
  player.Paginate();
  EXPECT_TRUE(holds(reading));
  EXPECT_FALSE(engine.IsPageStale(player.GetShownPage()));
  EXPECT_TRUE(engine.IsPageStale(0)) << "the first chapter waits";
  // A turn back from the chapter's first page lands on the last page of the
  // waiting chapter before it.
  player.GoTo(kGoPosition, chapter, u"");
  player.GoTo(kGoPreviousPage, 0, u"");
  EXPECT_FALSE(engine.IsPageStale(player.GetShownPage()));
  EXPECT_EQ(player.GetShownPage() + 1, engine.GetPageMarkPosition(MarkablePosition{chapter}).value);
  player.GoTo(kGoPosition, reading, u"");
  EXPECT_TRUE(holds(reading));

  int32_t steps = 0;
  while (player.ContinueLayout()) ++steps;
  EXPECT_GT(steps, 0);
  EXPECT_TRUE(holds(reading));
  EXPECT_EQ(pagePositions(player), expected);
}

TEST_F(RealBooks, AnOpenShowsThePlaceReadAfterItsChaptersAndEndsPaginatedAsAWholeLayout) {
  std::vector<int32_t> expected;
  const auto path = writeChapters(expected);
  const int32_t pages = int32_t(expected.size()) - 1;
  // A page in the third chapter was read last.
  const int32_t readPage = pages / 2;
  notesTemplate.lastRead = expected[size_t(readPage)] + 1;

  CEpubPlayer player(path.u16string());
  ASSERT_TRUE(open(player, 600, 500));
  CEpubEngineWrap& engine = *player.Engine();
  EXPECT_TRUE(engine.IsPageStale(player.GetPageCount() - 1)) << "the last chapter waits";
  player.GoTo(kGoLastRead, 0, u"");
  EXPECT_EQ(player.GetShownPage(), readPage);
  EXPECT_FALSE(engine.IsPageStale(readPage));
  EXPECT_FALSE(engine.IsPageStale(0)) << "the chapters before it place the position";
  for (int32_t page = 0; page <= readPage; ++page)
    EXPECT_EQ(engine.GetMarkablePosition(PageIndex{page}).value, expected[size_t(page)]);

  int32_t steps = 0;
  while (player.ContinueLayout()) ++steps;
  EXPECT_GT(steps, 0);
  EXPECT_EQ(player.GetShownPage(), readPage);
  EXPECT_EQ(pagePositions(player), expected);
}

// The program's end asked during an idle layout step ends the step at the
// engine's next poll: the second chapter (30 paragraphs whose class names
// "a" 100,000 times) is left waiting rather than laid out whole on the
// window's thread, and the steps made once the stop is withdrawn lay it out.
TEST_F(RealBooks, AStopAskedDuringAnIdleStepEndsItAtTheNextPoll) {
  std::string attribute;
  for (int i = 0; i < 100000; ++i) attribute += " a";
  std::string chapter =
      "<?xml version='1.0' encoding='utf-8'?><html xmlns='http://www.w3.org/1999/xhtml'><head>"
      "<style>.a { color: #333 }</style></head><body>";
  for (int i = 0; i < 30; ++i) chapter += "<p class='" + attribute + "'>Paragraph " + std::to_string(i) + ".</p>";
  chapter += "</body></html>";
  std::vector<lumeno::bookpackage::Entry> members = lumeno::samples::largeEpubMembers(2, 10);
  for (lumeno::bookpackage::Entry& entry : members)
    if (entry.name.ends_with("/chapter2.xhtml")) entry.content = chapter;
  const std::filesystem::path file = scratch.path() / "classes.epub";
  lumeno::testing::writeFile(file, lumeno::bookpackage::makeZipArchive(members));

  CEpubPlayer player(file.u16string());
  bool ending = false;
  int32_t asked = 0;
  player.SetStopQuestion([&] {
    asked += ending ? 1 : 0;
    return ending;
  });
  ASSERT_TRUE(open(player, 600, 500));
  CEpubEngineWrap& engine = *player.Engine();
  ASSERT_TRUE(engine.IsPageStale(player.GetPageCount() - 1)) << "the second chapter waits";
  ending = true;
  EXPECT_TRUE(player.ContinueLayout());
  EXPECT_GT(asked, 0);
  EXPECT_TRUE(engine.IsPageStale(player.GetPageCount() - 1)) << "the second chapter still waits";
  ending = false;
  while (player.ContinueLayout()) {
  }
  EXPECT_FALSE(engine.IsPageStale(player.GetPageCount() - 1));
  player.CloseBook();
}

TEST_F(RealBooks, AMoveByPageNumberRightAfterTheOpenLaysOutTheWholeBookFirst) {
  std::vector<int32_t> expected;
  const auto path = writeChapters(expected);
  const int32_t last = int32_t(expected.size()) - 2;
  for (const auto& [code, page] : {std::pair{kGoPageIndex, last}, std::pair{kGoLastPage, 0}}) {
    CEpubPlayer player(path.u16string());
    ASSERT_TRUE(open(player, 600, 500));
    player.GoTo(code, page, u"");
    EXPECT_EQ(player.GetShownPage(), last);
    EXPECT_FALSE(player.ContinueLayout()) << "nothing left";
    EXPECT_EQ(pagePositions(player), expected);
  }
}

// The player keeps the layout of four content files: once the idle steps
// have laid out the four after it, the first chapter has given its up, and
// a move back to it lays it out again into the same page, highlight and all.
TEST_F(RealBooks, AChapterTheWholeLayoutDroppedDrawsAsBeforeWhenShownAgain) {
  std::vector<int32_t> expected;
  const auto path = writeChapters(expected);
  CEpubPlayer player(path.u16string());
  ASSERT_TRUE(open(player, 600, 500));
  player.AddScrap(HighlightRecord{kNoteMemo, 2, 30, 0x00FFFF, 100, u""}, false);
  player.GoTo(kGoFirstPage, 0, u"");
  // The page above the footer, whose page count was an estimate at first,
  // and the highlight's rectangles.
  const int32_t footerTop = kHeight - 88 - 40;
  auto shown = [&] {
    surface->fill(0xFFFFFFFF);
    player.DrawPage(&dc, RECT{0, 0, kWidth, kHeight});
    std::vector<int32_t> rects;
    for (const DrawRecord& record : player.Engine()->DrawRecords())
      rects.insert(rects.end(), {record.first, record.end, record.left, record.top, record.right, record.bottom});
    return std::pair{std::vector<uint32_t>(surface->bits(), surface->row(footerTop)), rects};
  };
  const auto before = shown();
  ASSERT_FALSE(before.second.empty()) << "the highlight is drawn";
  while (player.ContinueLayout()) {
  }
  EXPECT_EQ(pagePositions(player), expected);
  player.GoTo(kGoFirstPage, 0, u"");
  const auto after = shown();
  EXPECT_EQ(after.second, before.second);
  EXPECT_TRUE(after.first == before.first);
}

// Stored notes are placed right after an open; one near the end of a large
// book must not lay out every chapter up to it before the first page shows:
// it waits for the idle steps, and is drawn once they reach it.  A waiting
// note taken away again is never drawn.
TEST_F(RealBooks, AStoredNoteNearTheEndWaitsForTheIdleStepsThatReachIt) {
  std::vector<int32_t> expected;
  const auto path = writeChapters(expected);
  const int32_t lastPage = int32_t(expected.size()) - 2;
  const int32_t nearEnd = expected[size_t(lastPage)];
  const int32_t earlier = expected[size_t(lastPage - 1)];
  CEpubPlayer player(path.u16string());
  ASSERT_TRUE(open(player, 600, 500));
  CEpubEngineWrap& engine = *player.Engine();
  player.AddScrap(HighlightRecord{kNoteMemo, nearEnd, nearEnd + 5, 0x00FFFF, 100, u""}, false);
  player.AddScrap(HighlightRecord{kNoteHighlight, earlier, earlier + 5, 0x00FF00, 100, u""}, false);
  player.RemoveScrapMark(earlier, earlier + 5);
  player.DrawPage(&dc, RECT{0, 0, 600, 500});
  EXPECT_TRUE(engine.IsPageStale(player.GetPageCount() - 1)) << "the last chapter still waits";

  while (player.ContinueLayout()) {
  }
  ASSERT_EQ(pagePositions(player), expected);
  player.GoTo(kGoPageIndex, lastPage, u"");
  player.DrawPage(&dc, RECT{0, 0, 600, 500});
  ASSERT_EQ(engine.DrawRecords().size(), 1u) << "the note reached, the one taken away not";
  EXPECT_EQ(engine.DrawRecords()[0].first, nearEnd);
  player.GoTo(kGoPageIndex, lastPage - 1, u"");
  player.DrawPage(&dc, RECT{0, 0, 600, 500});
  EXPECT_TRUE(engine.DrawRecords().empty());
}

// After each idle step the window gets the pixels a whole drawing would
// give, the page count no longer an estimate at the end; when the step kept
// the pages drawn last, only the footer band under them is drawn again (a
// pixel planted in the page stays) and reported as the area drawn.  A
// change made after the last drawing without drawing again makes the next
// step draw everything.
TEST_F(RealBooks, ALayoutStepDrawsWhatAWholeDrawingWouldAndOnlyTheFootersWhenThePagesStayed) {
  std::vector<int32_t> expected;
  const auto path = writeChapters(expected);
  notesTemplate.lastRead = expected[expected.size() / 2] + 1;
  constexpr RECT kPage{0, 0, 600, 500};
  constexpr POINT kPlanted{30, 20};
  constexpr uint32_t kPlantedPixel = 0xFF123456;
  struct Case {
    const char* name;
    bool twoPages;
    std::function<void(CEpubPlayer&)> betweenDrawingAndStep;
    bool pagesKept;
  };
  const Case cases[] = {
      {"one page", false, [](CEpubPlayer&) {}, true},
      {"a spread", true, [](CEpubPlayer&) {}, true},
      {"a turn", false, [](CEpubPlayer& player) { player.GoTo(kGoNextPage, 0, u""); }, false},
      {"a background", false, [](CEpubPlayer& player) { player.SetBackground(u"black"); }, false},
      {"a highlight", false,
       [](CEpubPlayer& player) {
         const int32_t shown = player.Engine()->GetMarkablePosition(PageIndex{player.GetShownPage()}).value;
         player.AddScrap(HighlightRecord{kNoteHighlight, shown, shown + 9, 0x00FF00, 100, u""}, false);
       },
       false},
  };
  auto whole = lumeno::Bitmap::create(kWidth, kHeight);
  lumeno::DeviceContext wholeDc;
  wholeDc.selectBitmap(whole.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEpubPlayer player(path.u16string());
    player.SetTwoPageView(c.twoPages);
    ASSERT_TRUE(open(player, 600, 500));
    player.GoTo(kGoLastRead, 0, u"");
    player.DrawPage(&dc, kPage);
    const int32_t bandTop = FooterBand(player.ShownGeometry(), kPage).top;
    const std::vector<uint32_t> bandAtOpen(surface->row(bandTop), surface->row(kPage.bottom));
    c.betweenDrawingAndStep(player);
    int32_t steps = 0;
    while (player.ContinueLayout()) {
      ++steps;
      surface->row(kPlanted.y)[kPlanted.x] = kPlantedPixel;
      const RECT drawn = player.DrawAfterLayoutStep(&dc, kPage);
      player.DrawPage(&wholeDc, kPage);
      const bool onlyFooters = c.pagesKept || steps > 1;
      EXPECT_EQ(surface->pixel(kPlanted.x, kPlanted.y) == kPlantedPixel, onlyFooters) << "step " << steps;
      EXPECT_EQ(drawn.top, onlyFooters ? bandTop : kPage.top) << "the area drawn again, step " << steps;
      EXPECT_EQ(std::tuple(drawn.left, drawn.right, drawn.bottom), std::tuple(kPage.left, kPage.right, kPage.bottom));
      surface->row(kPlanted.y)[kPlanted.x] = whole->pixel(kPlanted.x, kPlanted.y);
      ASSERT_TRUE(std::equal(surface->bits(), surface->row(kHeight), whole->bits())) << "step " << steps;
    }
    EXPECT_GT(steps, 0);
    EXPECT_FALSE(std::equal(bandAtOpen.begin(), bandAtOpen.end(), surface->row(bandTop))) << "the count changed";
  }
  wholeDc.selectBitmap(nullptr);
}

// A pre-paginated book counts its own pages in every view: the blank halves
// of spreads that give a page shown alone its spread, or put a page on the
// side it asks for, take no number; every page is drawn as large as the
// others; a bookmark goes on the page shown, never on a blank half.
TEST_F(RealBooks, APrePaginatedBookCountsItsOwnPagesAndDrawsThemAlike) {
  const std::string fixed = "<meta property=\"rendition:layout\">pre-paginated</meta>";
  const std::string none = fixed + "<meta property=\"rendition:spread\">none</meta>";
  const std::string landscape = fixed + "<meta property=\"rendition:spread\">landscape</meta>";
  const std::vector<lumeno::samples::SpineEntry> four(4), two(2);
  const std::vector<lumeno::samples::SpineEntry> rightFirst = {{"page-spread-right"}, {}, {}};
  const SIZE tall{700, 1000}, wide{kWidth, kHeight};
  struct Case {
    std::string metadata;
    std::vector<lumeno::samples::SpineEntry> spine;
    bool twoPages;
    SIZE window;
    std::vector<std::u16string> spreads;  // the footers of each spread shown, in turn
  };
  const Case cases[] = {
      {none, four, true, tall, {u"1 / 4", u"2 / 4", u"3 / 4", u"4 / 4"}},
      {none, four, false, tall, {u"1 / 4", u"2 / 4", u"3 / 4", u"4 / 4"}},
      {landscape, four, true, tall, {u"1 / 4", u"2 / 4", u"3 / 4", u"4 / 4"}},
      {none, two, true, wide, {u"1 / 2", u"2 / 2"}},
      {fixed, rightFirst, true, tall, {u"1 / 3", u"2 / 3 3 / 3"}},
      {fixed, rightFirst, true, wide, {u"1 / 3", u"2 / 3 3 / 3"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    const auto path = scratch.path() / ("fixed" + std::to_string(i) + ".epub");
    std::ofstream(path, std::ios::binary) << lumeno::samples::makeRenditionEpub(c.metadata, c.spine);
    CEpubPlayer player(path.u16string());
    player.SetTwoPageView(c.twoPages);
    ASSERT_TRUE(openWhole(player, c.window.cx, c.window.cy));
    const RECT area{0, 0, c.window.cx, c.window.cy};
    std::vector<std::u16string> spreads;
    std::set<int32_t> pageWidths;  // of the 600 x 800 pages, as drawn
    for (;;) {
      std::u16string shown;
      for (const FooterText& footer : Footers(player.ShownGeometry(), area, player.ShownFooter()))
        shown += (shown.empty() ? u"" : u" ") + footer.text.substr(0, footer.text.find(u" ("));
      spreads.push_back(shown);
      const std::vector<RECT> boxes = player.ShownGeometry().drawBoxes(area);
      for (size_t box = 0; box < boxes.size(); ++box) {
        const int32_t page = player.GetCurrentPage() + int32_t(box);
        if (page >= player.GetPageCount() || player.Engine()->IsPageBlank(page)) continue;
        const RECT& b = boxes[box];
        pageWidths.insert(std::min(b.right - b.left, (b.bottom - b.top) * 600 / 800));
      }
      if (!player.CanGoForward()) break;
      player.GoTo(kGoNextPage, 0, u"");
    }
    EXPECT_EQ(spreads, c.spreads);
    EXPECT_EQ(pageWidths.size(), 1u);
    // The last spread's bookmark marks its last page.
    ASSERT_TRUE(player.AddBookmark(0));
    const int32_t marked = player.GetBookmarkList().back().page;
    EXPECT_FALSE(player.Engine()->IsPageBlank(marked));
    EXPECT_EQ(player.Engine()->GetMarkablePosition(PageIndex{marked + 1}),
              player.Engine()->GetMarkablePosition(PageIndex{player.GetPageCount()}));
  }
}

// A pre-paginated page is laid out at its own viewport in a window of any
// size, as the page drawing tool draws it: a blue picture sized to fill the
// 600 x 800 page fills the box the page is drawn into, and a caption placed
// by its right and bottom offsets stands at the page's bottom right.
TEST_F(RealBooks, APrePaginatedPageFillsItsBoxWhateverTheWindow) {
  auto picture = lumeno::Bitmap::create(30, 40);
  lumeno::DeviceContext pictureDc;
  pictureDc.selectBitmap(picture.get());
  pictureDc.fillRect(RECT{0, 0, 30, 40}, RGB(0, 0, 255));
  pictureDc.selectBitmap(nullptr);
  ASSERT_TRUE(lumeno::writePng(*picture, scratch.path() / "p.png"));
  std::ifstream pictureFile(scratch.path() / "p.png", std::ios::binary);
  const std::string pictureBytes{std::istreambuf_iterator<char>(pictureFile), {}};
  const std::vector<lumeno::bookpackage::Entry> entries = {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml",
       "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
       "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
       "</rootfiles></container>"},
      {"OEBPS/content.opf",
       "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
       "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:identifier id=\"id\">"
       "fixed</dc:identifier><dc:title>Fixed</dc:title><dc:language>en</dc:language>"
       "<meta property=\"rendition:layout\">pre-paginated</meta></metadata><manifest>"
       "<item id=\"page\" href=\"page.xhtml\" media-type=\"application/xhtml+xml\"/>"
       "<item id=\"pic\" href=\"p.png\" media-type=\"image/png\"/></manifest><spine><itemref idref=\"page\"/>"
       "</spine></package>"},
      {"OEBPS/page.xhtml",
       "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>p</title>"
       "<meta name=\"viewport\" content=\"width=600, height=800\"/><style>body { margin: 0 } "
       "img { position: absolute; top: 0; left: 0; width: 600px; height: 800px } "
       "p { position: absolute; right: 0; bottom: 0; margin: 0; width: 200px; height: 100px; "
       "background-color: #00FF00 }</style></head><body><img src=\"p.png\" alt=\"\"/><p>caption</p></body></html>"},
      {"OEBPS/p.png", pictureBytes},
  };
  const auto path = scratch.path() / "fixed.epub";
  std::ofstream(path, std::ios::binary) << lumeno::bookpackage::makeZipArchive(entries);
  CEpubPlayer player(path.u16string());
  ASSERT_TRUE(openWhole(player));
  const RECT area{0, 0, kWidth, kHeight};
  player.DrawPage(&dc, area);
  // The page as large as fits in its box, centred.
  const RECT box = player.ShownGeometry().drawBoxes(area)[0];
  const int32_t height = std::min<int32_t>(box.bottom - box.top, (box.right - box.left) * 800 / 600);
  const int32_t width = height * 600 / 800;
  const int32_t left = box.left + (box.right - box.left - width) / 2, top = box.top + (box.bottom - box.top - height) / 2;
  auto colour = [&](int32_t x, int32_t y) { return surface->pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(colour(left + 4, top + height - 4), 0x0000FFu) << "the picture reaches the page's bottom";
  EXPECT_EQ(colour(left + width / 2, top + height / 2), 0x0000FFu);
  EXPECT_EQ(colour(left + width - 4, top + height - 4), 0x00FF00u) << "the caption stands at the bottom right";
  EXPECT_EQ(colour(left + width - 4, top + 4), 0x0000FFu);
  player.CloseBook();
}

TEST_F(RealBooks, AKpcBookOpensPaginatesAndDraws) {
  CKpcPlayer player((scratch.path() / "10000000701.kpub").u16string());
  EXPECT_EQ(player.GetTitle(), u"루메노 KPC");
  EXPECT_TRUE(player.IsAdult());
  checkPlayer(player);
}

}  // namespace
}  // namespace Qorin
