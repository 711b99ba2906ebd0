// Notes made in a real EPUB book, as the reader makes them (the EPUB player
// over the real package reader and layout engine, its note context over the
// library module loaded from the program folder), reach the store simulator
// through the library's synchronisation: each note once, and notes made
// while the store is down are kept and sent when the book is opened again
// with the store back.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "db/vantiro_registry.h"
#include "laid_out_player.h"
#include "library_player_test.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/text.h"
#include "reader/reader_host.h"
#include "reader_epub/epub_player.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "reader_notes_testing/program_shelvane.h"
#include "sample_books/sample_epub.h"
#include "shelvane_testing/sync_fixture.h"
#include "storebook/progress_text.h"
#include "webbit/webbit.h"

namespace Qorin {
namespace {

using shelvane_tests::kBook;
using shelvane_tests::kMember;
using shelvane_tests::kSplit;
using shelvane_tests::kType;

class ReaderNotesSyncTest : public shelvane_tests::SyncTest {
 protected:
  void SetUp() override {
    newTable = fakes::ProgramFolderShelvane();
    ASSERT_NE(newTable, nullptr);
    // The store's book file "100000001", volume "01", type "A", read by the
    // fixture member.
    services.readInfo = [this](COstraNav& engine, std::u16string_view path, std::u16string_view) {
      return std::make_unique<ShelvaneReadInfoContext>(newTable(), engine, path, kMember);
    };
    std::ofstream(bookPath, std::ios::binary) << lumeno::samples::makeSampleEpub();
    surface = lumeno::Bitmap::create(1024, 755);
    dc.selectBitmap(surface.get());
  }
  void TearDown() override { dc.selectBitmap(nullptr); }

  std::unique_ptr<CEpubPlayer> Open(int32_t width, int32_t height) {
    auto player = std::make_unique<CEpubPlayer>(bookPath.u16string());
    EXPECT_TRUE(fakes::LayOutBook(*player, services, dc, SIZE{width, height}));
    return player;
  }

  const CScrap* NoteOfKind(CEpubPlayer& player, int32_t kind) {
    for (const CScrap& note : player.GetScrapList())
      if (note.kind == kind) return &note;
    return nullptr;
  }

  // The place last read on another device, as the store keeps it.
  // A stored place: the content file and the position in it.
  using StoredPlace = std::pair<std::u16string, int32_t>;
  struct PlaceElsewhere {
    StoredPlace stored;
    int32_t page = 0;
  };
  // The book's last page reaches the store, then this device's library goes
  // back to the first page, as when the book was read on
  // elsewhere after its last open here.
  PlaceElsewhere ReadToTheEndElsewhere() {
    auto player = Open(1024, 755);
    player->Show(Destination::First());
    player->SaveReadPosition();
    EXPECT_TRUE(shelvane_tests::eventually([&] { return allUploaded(kBook, 1); }));
    const auto firstPage = library->selectPositionByBookFile(kBook, kSplit, kType);
    player->Show(Destination::Last());
    player->SaveReadPosition();
    EXPECT_TRUE(
        shelvane_tests::eventually([&] { return answeredRequests("notes.upload") == 2 && allUploaded(kBook, 1); }));
    const PlaceElsewhere elsewhere{LocalPlace(), player->GetShownPage()};
    EXPECT_TRUE(library->updatePosition(firstPage.get(), library_files::ChangeOrder::now()));
    player->CloseBook();
    return elsewhere;
  }
  StoredPlace LocalPlace() {
    const auto row = library->selectPositionByBookFile(kBook, kSplit, kType);
    return {row->getContent(), row->getMarkPosition()};
  }
  // The place the store keeps, as another device asks for it.
  std::optional<StoredPlace> StorePlace() {
    for (const shelvane_tests::StoreNote& note : storeNotes(kBook)) {
      if (note.value("scrapFlag", "") != "0") continue;
      return StoredPlace{lumeno::utf8ToUtf16(note.value("file_name", "")), std::stoi(note.value("start_index", "0"))};
    }
    return std::nullopt;
  }
  // Another device reads the book at a place at a time (seconds since 1970):
  // the store keeps it.
  void ReadElsewhere(const StoredPlace& place, int64_t time) {
    // After what this device's last close sent.
    fakes::EndProgramFolderCloseUploads();
    const std::time_t seconds = time;
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::u16string url = store.url16("/xml/member_book_file_input.asp");
    QuvoWebbitHandle* handle = QuvoWebbit_new(url.c_str(), u"UTF-8", 0);
    const std::u16string offset = lumeno::utf8ToUtf16(std::to_string(place.second));
    const std::u16string when = lumeno::utf8ToUtf16(date);
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const char16_t*, const char16_t*>>{{u"scrapFlag", u"0"},
                                                                            {u"member_num", kMember},
                                                                            {u"book_num", kBook},
                                                                            {u"split_num", kSplit},
                                                                            {u"file_type", kType},
                                                                            {u"file_name", place.first.c_str()},
                                                                            {u"start_index", offset.c_str()},
                                                                            {u"scrap_date", when.c_str()}})
      QuvoWebbit_setParam(handle, name, value);
    EXPECT_TRUE(QuvoWebbit_connect(handle));
    QuvoWebbit_free(&handle);
  }
  // This device read the book at a place at a time, and the place waits to
  // be sent to the store.
  void ReadHereWaiting(const StoredPlace& place, int64_t time, std::u16string_view uploaded = u"N") {
    fakes::EndProgramFolderCloseUploads();
    const auto row = library->selectPositionByBookFile(kBook, kSplit, kType);
    row->setContent(place.first);
    row->setMarkPosition(place.second);
    row->setMarkTime(time);
    ASSERT_TRUE(library->updatePosition(row.get(), library_files::ChangeOrder::now()));
    row->setUploadedYn(std::u16string(uploaded));
    ASSERT_TRUE(library->setReadInfoUploadState(row.get()));
  }
  // Synchronisations of the whole book file the store answered: each one
  // sent what waited here before it asked for the list.
  size_t BookSynchronisations() const {
    size_t lists = 0;
    for (const auto& request : requests("notes.list"))
      lists += !request["params"].contains("scrapFlag") && request.value("status", 0) == 200;
    return lists;
  }
  // Opens the book at its last-read place once its synchronisation ended.
  std::unique_ptr<CEpubPlayer> OpenSynchronised() {
    const size_t synchronised = BookSynchronisations();
    auto player = Open(1024, 755);
    EXPECT_TRUE(shelvane_tests::eventually([&] { return BookSynchronisations() > synchronised; }));
    EXPECT_TRUE(player->Show(Destination::LastReadPlace()));
    return player;
  }
  // Whether the window would offer the store's place: the question answers
  // yes and the place lies on another page.
  static bool Offered(CEpubPlayer& player) { return player.HasServerReadPage() && player.ServerReadPageDiffers(); }

  std::filesystem::path bookPath = LibraryBookPath("10000000101.bpub");
  ShelvaneNewFunction newTable = nullptr;
  ReaderServices services;
  std::unique_ptr<lumeno::Bitmap> surface;
  lumeno::DeviceContext dc;
};

TEST_F(ReaderNotesSyncTest, ABookmarkAHighlightAndAMemoReachTheStoreOnceAndComeBackAtTheSameText) {
  const std::u16string memo = u"생각 & 느낌 = 좋음";
  std::u16string highlighted, memoText;
  {
    auto player = Open(1024, 755);
    player->GoTo(kGoPageIndex, 1, u"");
    ASSERT_TRUE(player->AddBookmark(0));
    const int32_t from = player->Engine()->GetMarkablePosition(PageIndex{player->GetShownPage()}).value;
    player->AddScrap(HighlightRecord{kNoteHighlight, from + 2, from + 12, kHighlightColour, 100, u""}, true);
    player->AddScrap(HighlightRecord{kNoteMemo, from + 20, from + 30, kMemoColour, 100, memo}, true);
    highlighted = player->Engine()->GetScrapText(from + 2, from + 12);
    memoText = player->Engine()->GetScrapText(from + 20, from + 30);
    ASSERT_FALSE(highlighted.empty());
    // The book's module object sends them while the book is open.
    ASSERT_TRUE(shelvane_tests::eventually([&] { return allUploaded(kBook, 3); }));
    player->CloseBook();
  }
  EXPECT_EQ(storeNotes(kBook).size(), 3u);

  // Reopened in a smaller window: the notes are drawn at the same text.
  const size_t listsBefore = answeredRequests("notes.list");
  auto player = Open(600, 500);
  EXPECT_EQ(player->GetBookmarkList().size(), 1u);
  // The notes of chapters the open left for later are placed as they are
  // laid out.
  while (player->ContinueLayout()) {
  }
  const CScrap* highlight = NoteOfKind(*player, kNoteHighlight);
  const CScrap* memoNote = NoteOfKind(*player, kNoteMemo);
  ASSERT_NE(highlight, nullptr);
  ASSERT_NE(memoNote, nullptr);
  EXPECT_EQ(player->Engine()->GetScrapText(highlight->start.value, highlight->end.value), highlighted);
  EXPECT_EQ(player->Engine()->GetScrapText(memoNote->start.value, memoNote->end.value), memoText);
  EXPECT_EQ(memoNote->memo, memo);
  // Opening the book again synchronised it (pending notes first, then the
  // store's list): nothing was sent twice.
  ASSERT_TRUE(shelvane_tests::eventually([&] { return answeredRequests("notes.list") > listsBefore; }));
  EXPECT_EQ(answeredRequests("notes.upload"), 3u);
  EXPECT_EQ(storeNotes(kBook).size(), 3u);
}

TEST_F(ReaderNotesSyncTest, ANoteMadeWhileTheStoreIsDownIsKeptAndSentWhenTheBookOpensWithTheStoreBack) {
  ASSERT_TRUE(store.setFault("status_500", "notes"));
  {
    auto player = Open(1024, 755);
    const int32_t from = player->Engine()->GetMarkablePosition(PageIndex{0}).value;
    player->AddScrap(HighlightRecord{kNoteHighlight, from + 2, from + 12, kHighlightColour, 100, u""}, true);
    ASSERT_TRUE(shelvane_tests::eventually([&] { return !requests("notes.upload").empty(); }));
    player->CloseBook();
  }
  const auto kept = rows(kBook);
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ(kept->front()->getUploadedYn(), u"N");

  ASSERT_TRUE(store.clearFaults());
  auto player = Open(1024, 755);
  ASSERT_TRUE(shelvane_tests::eventually([&] { return allUploaded(kBook, 1); }));
  EXPECT_EQ(answeredRequests("notes.upload"), 1u);
  EXPECT_EQ(storeNotes(kBook).size(), 1u);
  EXPECT_NE(NoteOfKind(*player, kNoteHighlight), nullptr);
}

TEST_F(ReaderNotesSyncTest, ThePlaceReadOnAnotherDeviceIsOfferedOnceAndTakenOver) {
  const PlaceElsewhere elsewhere = ReadToTheEndElsewhere();
  ASSERT_NE(LocalPlace(), elsewhere.stored);
  auto player = Open(1024, 755);
  ASSERT_TRUE(player->Show(Destination::LastReadPlace()));
  EXPECT_NE(player->GetShownPage(), elsewhere.page);

  ASSERT_TRUE(player->HasServerReadPage());
  EXPECT_TRUE(player->ServerReadPageDiffers());
  player->SaveServerReadPage();
  EXPECT_EQ(LocalPlace(), elsewhere.stored);
  ASSERT_TRUE(player->Show(Destination::LastReadPlace()));
  EXPECT_EQ(player->GetShownPage(), elsewhere.page);
  // Both devices now keep the same place: nothing more to offer.
  EXPECT_FALSE(player->HasServerReadPage());
}

TEST_F(ReaderNotesSyncTest, AnOlderPlaceAtTheStoreIsNotOffered) {
  ReadToTheEndElsewhere();
  // This device read on after the store's place was written, and its place
  // has not reached the store yet.
  const auto row = library->selectPositionByBookFile(kBook, kSplit, kType);
  row->setMarkTime(row->getMarkTime() + 60);
  ASSERT_TRUE(library->updatePosition(row.get(), library_files::ChangeOrder::now()));
  EXPECT_FALSE(Open(1024, 755)->HasServerReadPage());
}

TEST_F(ReaderNotesSyncTest, AnotherPlaceOnTheLastReadPageIsNoOtherPage) {
  {
    auto player = Open(1024, 755);
    player->Show(Destination::First());
    player->SaveReadPosition();
    ASSERT_TRUE(shelvane_tests::eventually([&] { return allUploaded(kBook, 1); }));
    player->CloseBook();
  }
  // This device read a word further, still on the first page.
  const auto row = library->selectPositionByBookFile(kBook, kSplit, kType);
  row->setMarkPosition(row->getMarkPosition() + 3);
  ASSERT_TRUE(library->updatePosition(row.get(), library_files::ChangeOrder::now()));

  auto player = Open(1024, 755);
  ASSERT_TRUE(player->Show(Destination::LastReadPlace()));
  EXPECT_TRUE(player->HasServerReadPage());
  EXPECT_FALSE(player->ServerReadPageDiffers());
}

// A place waiting here to be sent and the place another device stored, in
// both orders of their times: the store keeps the newer one, and the
// store's place is offered only when it is the newer.
TEST_F(ReaderNotesSyncTest, TheStoreKeepsTheNewerPlaceAndOffersItOnlyWhenItIsNewer) {
  const PlaceElsewhere elsewhere = ReadToTheEndElsewhere();
  const StoredPlace here = LocalPlace();
  ASSERT_NE(here, elsewhere.stored);
  const int64_t now = int64_t(std::time(nullptr));
  const int64_t readElsewhere = now - 3600;
  const struct Case {
    const char* name;
    int64_t readHere;
    const char16_t* uploaded;
    StoredPlace kept;
    bool offered;
  } cases[] = {
      {"read here later", readElsewhere + 60, u"N", here, false},
      {"read elsewhere later", readElsewhere - 60, u"N", elsewhere.stored, true},
      // Saved while this device's clock ran nine hours ahead, and the clock
      // set right since: the date proves nothing, the person is asked.
      {"dated ahead of this device's clock", now + 9 * 3600, u"N", elsewhere.stored, true},
      // An answer kept before answers named the store place they settled:
      // it settles none, the dates decide.
      {"an unnamed answer, read elsewhere later", readElsewhere - 60, u"A", elsewhere.stored, true},
      {"an unnamed answer, read here later", readElsewhere + 60, u"A", here, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadElsewhere(elsewhere.stored, readElsewhere);
    ReadHereWaiting(here, c.readHere, c.uploaded);
    auto player = OpenSynchronised();
    // The book opened at this device's place, before the store's chapter:
    // telling the pages apart lays nothing out up to the store's place.
    ASSERT_TRUE(player->Engine()->IsContentPending(elsewhere.stored.first));
    EXPECT_EQ(Offered(*player), c.offered);
    EXPECT_TRUE(player->Engine()->IsContentPending(elsewhere.stored.first));
    EXPECT_EQ(StorePlace(), c.kept);
    player->CloseBook();
  }
}

// Places at the store the book cannot show are neither offered nor taken;
// one past the end of a file it has is that file's end.
TEST_F(ReaderNotesSyncTest, AStorePlaceTheBookCannotShowIsNotOffered) {
  const PlaceElsewhere elsewhere = ReadToTheEndElsewhere();
  const StoredPlace here = LocalPlace();
  const std::u16string& lastFile = elsewhere.stored.first;
  const struct Case {
    const char* name;
    StoredPlace atStore;
    bool offered;
  } cases[] = {
      {"a place of the book", elsewhere.stored, true},
      {"a negative offset", {lastFile, -5}, false},
      {"past the file's end", {lastFile, 50000000}, true},
      {"a file the book does not have", {u"OEBPS/nochapter.xhtml", 0}, false},
      {"a path outside the book", {u"../../../../etc/passwd", 0}, false},
      {"an empty name", {u"", 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadElsewhere(c.atStore, 1790000000);
    ReadHereWaiting(here, 1790000000 - 60);
    auto player = OpenSynchronised();
    const int32_t shownBefore = player->GetShownPage();
    EXPECT_EQ(Offered(*player), c.offered);
    // Yes, as far as it goes: only a place the book shows is taken.
    player->SaveServerReadPage();
    ASSERT_TRUE(player->Show(Destination::LastReadPlace()));
    EXPECT_EQ(player->GetShownPage(), c.offered ? elsewhere.page : shownBefore);
    EXPECT_EQ(LocalPlace(), c.offered ? c.atStore : here);
    player->CloseBook();
  }
}

// Another device's clock runs ahead: its place at the store is dated in
// 2099.  Once the person answered the offer, Yes or No, that place is not
// offered again, and what this device reads next reaches the store at the
// close whatever date the store's place carries.
TEST_F(ReaderNotesSyncTest, AStorePlaceDatedAheadIsOfferedOnceAndThisDevicesLaterReadingReachesTheStore) {
  const PlaceElsewhere elsewhere = ReadToTheEndElsewhere();
  const StoredPlace here = LocalPlace();
  const int64_t year2099 = 4070908800;
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "Yes" : "No");
    ReadElsewhere(elsewhere.stored, year2099);
    ReadHereWaiting(here, int64_t(std::time(nullptr)) - 60);
    {
      auto player = OpenSynchronised();
      ASSERT_TRUE(Offered(*player));
      if (taken) {
        player->SaveServerReadPage();
      } else {
        player->SaveReadPosition();
        player->DeclineServerReadPage();
      }
      EXPECT_FALSE(Offered(*player));
      EXPECT_TRUE(shelvane_tests::eventually([&] { return allUploaded(kBook, 1); }));
      player->CloseBook();
    }
    EXPECT_EQ(LocalPlace(), taken ? elsewhere.stored : here);
    {
      auto player = OpenSynchronised();
      EXPECT_FALSE(Offered(*player));
      // Read on here: the place waits, and the store takes it.
      ASSERT_TRUE(player->GoTo(kGoPageIndex, 1, u""));
      player->SaveReadPosition();
      EXPECT_TRUE(shelvane_tests::eventually([&] { return allUploaded(kBook, 1) && StorePlace() == LocalPlace(); }));
      player->CloseBook();
    }
    EXPECT_NE(LocalPlace(), elsewhere.stored);
    EXPECT_FALSE(Offered(*OpenSynchronised()));
  }
}

// The question is up when the reader closes over it: the close saves the
// place shown, but nobody answered.  Nothing goes over the store's place,
// and the next open asks again; so for a book never read here before.
TEST_F(ReaderNotesSyncTest, AnOfferEndedByACloseSettlesNothingAndIsMadeAgain) {
  const PlaceElsewhere elsewhere = ReadToTheEndElsewhere();
  const StoredPlace here = LocalPlace();
  const int64_t now = int64_t(std::time(nullptr));
  for (const bool readHereBefore : {true, false}) {
    SCOPED_TRACE(readHereBefore ? "read here before" : "never read here");
    ReadElsewhere(elsewhere.stored, now - 3600);
    ReadHereWaiting(here, now - 7200);
    if (!readHereBefore) {
      ASSERT_TRUE(library->deleteReadInfo(library->selectPositionByBookFile(kBook, kSplit, kType)->getId()));
    }
    {
      auto player = OpenSynchronised();
      ASSERT_TRUE(Offered(*player));
      player->SaveReadPosition();
      player->CloseBook();
    }
    ASSERT_NE(LocalPlace(), elsewhere.stored);
    auto player = OpenSynchronised();
    EXPECT_EQ(StorePlace(), elsewhere.stored);
    EXPECT_TRUE(Offered(*player));
    player->CloseBook();
  }
}

// A laptop declined the phone's place, and its answer could not reach the
// store; the phone read on for a week.  The answer settled the phone's
// place of then only: the week's place is offered, and the laptop's place
// does not replace it.
TEST_F(ReaderNotesSyncTest, AnAnswerSettlesOnlyTheStorePlaceAnswered) {
  const PlaceElsewhere elsewhere = ReadToTheEndElsewhere();
  const StoredPlace here = LocalPlace();
  const int64_t now = int64_t(std::time(nullptr));
  const int64_t week = 7 * 24 * 3600;
  ReadElsewhere(elsewhere.stored, now - week - 3600);
  ReadHereWaiting(here, now - week - 7200);
  {
    auto player = OpenSynchronised();
    ASSERT_TRUE(Offered(*player));
    ASSERT_TRUE(store.setFault("status_500", "notes"));
    player->SaveReadPosition();
    player->DeclineServerReadPage();
    player->CloseBook();
  }
  // Declined a week ago; kept waiting under its answer since.
  const auto declined = library->selectPositionByBookFile(kBook, kSplit, kType);
  ASSERT_NE(declined->getUploadedYn(), u"Y");
  declined->setMarkTime(now - week);
  ASSERT_TRUE(library->updatePosition(declined.get(), library_files::ChangeOrder::now()));
  const StoredPlace weekLater{elsewhere.stored.first, 0};
  ASSERT_TRUE(store.clearFaults());
  ReadElsewhere(weekLater, now - 3600);

  auto player = OpenSynchronised();
  EXPECT_EQ(StorePlace(), weekLater);
  EXPECT_TRUE(Offered(*player));
}

// Read on and closed: the place reaches the store after the close, without
// the book being opened again, though the store takes its time to answer
// and the close did not wait for it.
TEST_F(ReaderNotesSyncTest, ThePlaceReadHereReachesTheStoreAfterTheClose) {
  {
    auto player = OpenSynchronised();
    player->SaveReadPosition();
    ASSERT_TRUE(shelvane_tests::eventually([&] { return allUploaded(kBook, 1); }));
    player->CloseBook();
  }
  const StoredPlace first = LocalPlace();
  ASSERT_TRUE(store.setFault("delay", "notes.upload", 1500));
  auto player = OpenSynchronised();
  ASSERT_TRUE(player->Show(Destination::Last()));
  player->SaveReadPosition();
  player->CloseBook();
  player.reset();
  ASSERT_NE(LocalPlace(), first);
  EXPECT_TRUE(shelvane_tests::eventually([&] { return StorePlace() == LocalPlace(); }));
}

// Memos on the pages of one chapter, each listed with the figure the footer
// shows on its page rather than one figure for the chapter.
TEST_F(ReaderNotesSyncTest, MemosOfOneChapterKeepTheFigureTheFooterShowsOnTheirPages) {
  auto player = Open(600, 500);
  while (player->ContinueLayout()) {
  }
  // The pages of the chapter with the most of them.
  std::vector<int32_t> pages;
  for (int32_t page = 0, first = 0; page < player->GetPageCount(); ++page) {
    if (player->Engine()->GetContentByPage(PageIndex{page}) != player->Engine()->GetContentByPage(PageIndex{first}))
      first = page;
    if (page - first + 1 > int32_t(pages.size())) {
      pages.clear();
      for (int32_t in = first; in <= page; ++in) pages.push_back(in);
    }
  }
  ASSERT_GE(pages.size(), 3u);
  std::vector<std::u16string> footer;
  for (const int32_t page : pages) {
    ASSERT_TRUE(player->GoTo(kGoPageIndex, page, u""));
    footer.push_back(lumeno::progressText(player->ShownFooter().percent));
    const int32_t from = player->Engine()->GetMarkablePosition(PageIndex{page}).value;
    player->AddScrap(HighlightRecord{kNoteMemo, from + 1, from + 3, kMemoColour, 100, u"메모"}, true);
  }
  player->ReloadScrapList();
  std::vector<std::u16string> listed;
  for (const CScrap& note : player->GetScrapList())
    if (note.kind == kNoteMemo) listed.push_back(note.percent);
  EXPECT_EQ(listed, footer);
}

// A book first opened on this device: the store's notes of it arrive after
// the open read the library's, and the wait for them tells the reader they
// came, so it reads them again at once; an open that brings nothing new
// tells nothing.
TEST_F(ReaderNotesSyncTest, TheStoresNotesOfABookFirstOpenedHereAreToldWhenTheyArrive) {
  {
    auto player = Open(1024, 755);
    const int32_t from = player->Engine()->GetMarkablePosition(PageIndex{0}).value;
    player->AddScrap(HighlightRecord{kNoteHighlight, from + 2, from + 12, kHighlightColour, 100, u""}, true);
    ASSERT_TRUE(shelvane_tests::eventually([&] { return allUploaded(kBook, 1); }));
    player->CloseBook();
  }
  // What the closed book's synchronisation still did is done.
  fakes::EndProgramFolderCloseUploads();
  // This device never held the book's notes.
  const auto held = rows(kBook);
  for (const auto& row : *held) ASSERT_TRUE(library->deleteReadInfo(row->getId()));

  auto player = Open(1024, 755);
  const std::function<bool()> arrival = player->StoreNotesArrival();
  ASSERT_TRUE(arrival);
  EXPECT_TRUE(arrival());
  player->ReloadScrapList();
  EXPECT_NE(NoteOfKind(*player, kNoteHighlight), nullptr);
  player->CloseBook();

  auto again = Open(1024, 755);
  EXPECT_NE(NoteOfKind(*again, kNoteHighlight), nullptr);
  const std::function<bool()> nothingNew = again->StoreNotesArrival();
  ASSERT_TRUE(nothingNew);
  EXPECT_FALSE(nothingNew());
}

TEST_F(ReaderNotesSyncTest, ThePlaceReadOnAnotherDeviceIsOfferedOnlyWithSynchronisationOn) {
  ReadToTheEndElsewhere();
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync);
    VantiroRegistry::create()->setUserInfoSync(sync);
    EXPECT_EQ(Open(1024, 755)->HasServerReadPage(), sync);
  }
}

}  // namespace
}  // namespace Qorin
