// Reading notes exchanged with the store simulator through the entry
// table: uploads with their colours and texts, deletions, the merge of the
// store's notes, the last reading position both ways, and the failures
// that must lose nothing (the store down, a page that is not the store's,
// a release while a request hangs).
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "db/vantiro_registry.h"
#include "shelvane_testing/sync_fixture.h"

namespace shelvane_tests {
namespace {

using namespace std::chrono_literals;

std::string utf8(std::u16string_view text) {
  std::string bytes;
  for (char32_t unit : text) {
    if (unit < 0x80) {
      bytes += char(unit);
    } else if (unit < 0x800) {
      bytes += char(0xC0 | (unit >> 6));
      bytes += char(0x80 | (unit & 0x3F));
    } else {
      bytes += char(0xE0 | (unit >> 12));
      bytes += char(0x80 | ((unit >> 6) & 0x3F));
      bytes += char(0x80 | (unit & 0x3F));
    }
  }
  return bytes;
}

const StoreNote* noteAt(const std::vector<StoreNote>& notes, const std::string& start) {
  for (const auto& note : notes) {
    if (note.value("start_index", "") == start) return &note;
  }
  return nullptr;
}

TEST_F(SyncTest, NotesReachTheStoreWithTheirColoursAndTexts) {
  Shelvane_Tag* table = open();
  const std::u16string memo = u"a & b = c %41 " + std::u16string(500, u'한');
  const struct Case {
    ShelvaneReadInfo note;
    const char* start;
    const char* flag;
    const char* penColor;  // the store keeps "" when none was sent
  } cases[] = {
      {makeNote(1, 10, 0, u"책갈피 & 표시"), "10", "1", ""},
      {makeNote(2, 100, 120, u"밑줄 = 글", u"", 0x657CC576), "100", "2", "2"},
      {makeNote(3, 200, 230, u"메모 글", memo, 0x47FFFF00), "200", "3", "0"},
      {makeNote(2, 300, 310, u"팔레트 밖 색", u"", 0x12345678), "300", "2", ""},
  };
  for (const Case& c : cases) ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &c.note), 1);
  ASSERT_TRUE(eventually([&] { return allUploaded(kBook, 4); }));

  const auto notes = storeNotes(kBook);
  ASSERT_EQ(notes.size(), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const StoreNote* stored = noteAt(notes, c.start);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->value("scrapFlag", ""), c.flag);
    EXPECT_EQ(stored->value("pen_color", ""), c.penColor);
    EXPECT_EQ(stored->value("scrap_title", ""), utf8(c.note.mark_string));
    EXPECT_EQ(stored->value("file_name", ""), "OEBPS/chapter3.xhtml");
  }
  EXPECT_EQ(noteAt(notes, "200")->value("memo", ""), utf8(memo));
  EXPECT_EQ(noteAt(notes, "200")->value("end_index", ""), "230");
  EXPECT_EQ(noteAt(notes, "10")->value("end_index", ""), "0");  // none sent for a bookmark
  EXPECT_EQ(answeredRequests("notes.upload"), 4u);              // each note sent once

  // A colour change is sent again and replaces the store's copy.
  ShelvaneReadInfo recoloured = cases[1].note;
  recoloured.color = 0x650072BC;
  ASSERT_EQ(table->updateColor(table, kBook, kSplit, kType, &recoloured), 1);
  ASSERT_TRUE(eventually([&] { return answeredRequests("notes.upload") == 5 && allUploaded(kBook, 4); }));
  EXPECT_EQ(noteAt(storeNotes(kBook), "100")->value("pen_color", ""), "3");
}

TEST_F(SyncTest, DeletedNotesLeaveTheStoreAndThenTheLibrary) {
  Shelvane_Tag* table = open();
  const ShelvaneReadInfo bookmark = makeNote(1, 10, 0, u"지울 책갈피");
  const ShelvaneReadInfo highlight = makeNote(2, 50, 60, u"남길 밑줄", u"", 0x47EE1C24);
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &bookmark), 1);
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &highlight), 1);
  ASSERT_TRUE(eventually([&] { return allUploaded(kBook, 2); }));

  table->deleteReadInfo(table, kBook, kSplit, kType, &bookmark);
  ASSERT_TRUE(eventually([&] {
    auto left = rows(kBook);
    return left && left->size() == 1;
  }));
  const auto notes = storeNotes(kBook);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].value("start_index", ""), "50");
  EXPECT_EQ(notes[0].value("pen_color", ""), "1");
}

TEST_F(SyncTest, MergeTakesTheStoreNotesAndKeepsLocalWork) {
  // Local rows before the merge: one the store forgot (uploaded, number
  // 9999), one never uploaded, and the store's bookmark 5002 deleted here
  // while the store was out of reach.
  auto row = [&](int32_t type, int32_t start, const char16_t* uploaded, int32_t uploadId, const char16_t* deleted) {
    auto note = ReadInfoDTO::create();
    note->setBookNum(kNotedBook);
    note->setSplitNum(kSplit);
    note->setFileType(kType);
    note->setInfoType(type);
    note->setContent(u"OEBPS/chapter2.xhtml");
    note->setMarkPosition(start);
    note->setMarkTime(1790000000);
    note->setUploadedYn(uploaded);
    note->setUploadId(uploadId);
    note->setDeletedYn(deleted);
    ASSERT_TRUE(library->insertReadInfo(note.get(), library_files::ChangeOrder::now()));
  };
  row(1, 700, u"Y", 9999, u"N");
  row(1, 800, u"N", 0, u"N");
  row(1, 40, u"Y", 5002, u"Y");

  Shelvane_Tag* table = open();
  table->queueSync(table, kNotedBook, kSplit, kType);
  // The store's memo, the local never-uploaded bookmark (pushed first): both
  // up to date; the forgotten and the deleted ones gone.
  ASSERT_TRUE(eventually([&] {
    // The store's memo comes last (rows go by kind), so it ends the merge.
    auto now = rows(kNotedBook);
    return now && now->size() == 2 && now->back()->getInfoType() == 3 && allUploaded(kNotedBook, 2);
  }));
  auto merged = rows(kNotedBook);
  const ReadInfoDTO& pushed = *merged->front();
  const ReadInfoDTO& memo = *merged->back();
  EXPECT_EQ(memo.getInfoType(), 3);
  EXPECT_EQ(memo.getUploadId(), 5003);
  EXPECT_EQ(memo.getColor(), 0x657CC576);  // pen_color 2
  EXPECT_EQ(memo.getMarkPosition(), 50);
  EXPECT_EQ(memo.getMarkPositionEnd(), 58);
  EXPECT_EQ(memo.getMemo(), u"메모 내용");
  EXPECT_EQ(memo.getMarkString(), u"밑줄 친 글");
  EXPECT_GT(memo.getMarkTime(), 0);
  EXPECT_EQ(pushed.getMarkPosition(), 800);

  const auto notes = storeNotes(kNotedBook);
  EXPECT_EQ(noteAt(notes, "40"), nullptr);  // deleted at the store, not brought back
  EXPECT_NE(noteAt(notes, "800"), nullptr);
  EXPECT_NE(noteAt(notes, "120"), nullptr);  // the store's position stays the store's

  // A second synchronisation changes nothing.
  const size_t listed = answeredRequests("notes.list");
  table->queueSync(table, kNotedBook, kSplit, kType);
  ASSERT_TRUE(eventually([&] { return answeredRequests("notes.list") > listed; }));
  release(table);
  EXPECT_TRUE(allUploaded(kNotedBook, 2));
}

TEST_F(SyncTest, PositionsAreQueuedAndFetched) {
  Shelvane_Tag* table = open();
  ShelvaneReadInfo position{};
  ASSERT_EQ(table->fetchServerPosition(table, kNotedBook, kSplit, kType, &position), 1);
  EXPECT_EQ(position.info_type, 0);
  EXPECT_EQ(position.mark_position, 120);
  EXPECT_EQ(std::u16string(position.content), u"OEBPS/chapter1.xhtml");
  EXPECT_EQ(std::u16string(position.mark_progress), u"12.5");
  ShelvaneReadInfo none{};
  EXPECT_EQ(table->fetchServerPosition(table, kBook, kSplit, kType, &none), 0);

  ShelvaneReadInfo mine = makeNote(0, 4096, 0, u"첫 문장");
  table->saveLastPosition(table, kBook, kSplit, kType, &mine);
  ASSERT_TRUE(eventually([&] { return allUploaded(kBook, 1); }));
  mine.mark_position = 5000;
  table->saveLastPosition(table, kBook, kSplit, kType, &mine);  // waits for upload again
  ASSERT_TRUE(eventually([&] { return answeredRequests("notes.upload") == 2 && allUploaded(kBook, 1); }));
  ShelvaneReadInfo fetched{};
  ASSERT_EQ(table->fetchServerPosition(table, kBook, kSplit, kType, &fetched), 1);
  EXPECT_EQ(fetched.mark_position, 5000);
}

TEST_F(SyncTest, NothingIsSentWithSynchronisationOff) {
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* table = open();
  const ShelvaneReadInfo note = makeNote(1, 10, 0, u"책갈피");
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &note), 1);
  table->queueSync(table, kNotedBook, kSplit, kType);
  ShelvaneReadInfo position{};
  EXPECT_EQ(table->fetchServerPosition(table, kNotedBook, kSplit, kType, &position), 0);
  release(table);
  EXPECT_TRUE(store.logLines().empty());
}

// A book opened from a file the store did not sell ("sample.epub", or a
// number-like name without a store type letter) keeps its notes locally and
// asks the store nothing.
TEST_F(SyncTest, NothingIsSentForABookFileWithoutTheStoresKeys) {
  const struct Keys {
    const char16_t* book;
    const char16_t* split;
    const char16_t* type;
  } cases[] = {{u"", u"", u""}, {u"100000005", u"01", u""}, {u"", u"", u"A"}};
  for (const Keys& keys : cases) {
    SCOPED_TRACE(std::string(keys.book, keys.book + std::char_traits<char16_t>::length(keys.book)));
    Shelvane_Tag* table = open();
    table->queueSync(table, keys.book, keys.split, keys.type);
    const ShelvaneReadInfo note = makeNote(1, 10, 0, u"책갈피");
    ASSERT_EQ(table->addReadInfo(table, keys.book, keys.split, keys.type, &note), 1);
    ShelvaneReadInfo mine = makeNote(0, 4096, 0, u"첫 문장");
    table->saveLastPosition(table, keys.book, keys.split, keys.type, &mine);
    ShelvaneReadInfo fetched{};
    EXPECT_EQ(table->fetchServerPosition(table, keys.book, keys.split, keys.type, &fetched), 0);
    ShelvaneReadInfo stored{};
    EXPECT_EQ(table->getLastPosition(table, keys.book, keys.split, keys.type, &stored), 1);
    EXPECT_EQ(stored.mark_position, 4096);
    const auto kept = library->selectAllReadInfoByBookFile(keys.book, keys.split, keys.type);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 2u);
    release(table);
  }
  EXPECT_TRUE(store.logLines().empty());
}

TEST_F(SyncTest, StoreDownThenBackLosesNothingAndSendsEachNoteOnce) {
  ASSERT_TRUE(store.setFault("status_500", "notes"));
  Shelvane_Tag* table = open();
  for (int32_t start : {10, 20, 30, 40}) {
    const ShelvaneReadInfo note = makeNote(1, start, 0, u"책갈피");
    ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &note), 1);
  }
  // Every note tried and refused; none taken as uploaded.
  ASSERT_TRUE(eventually([&] { return requests("notes.upload").size() >= 4; }));
  const auto refused = rows(kBook);
  for (const auto& row : *refused) EXPECT_EQ(row->getUploadedYn(), u"N");

  ASSERT_TRUE(store.clearFaults());
  table->queueSync(table, kBook, kSplit, kType);  // the reader does this when a book opens
  ASSERT_TRUE(eventually([&] { return allUploaded(kBook, 4); }));
  EXPECT_EQ(storeNotes(kBook).size(), 4u);
  EXPECT_EQ(answeredRequests("notes.upload"), 4u);
}

TEST_F(SyncTest, PageThatIsNotTheStoresMarksNothingUploaded) {
  const struct Case {
    const char* fault;
    const char* route;
  } cases[] = {{"html_page", "notes.upload"}, {"html_page", "notes.delete"}, {"error_row", "notes.upload"}};
  Shelvane_Tag* table = open();
  int32_t start = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " on " + c.route);
    ASSERT_TRUE(store.clearFaults());
    const ShelvaneReadInfo note = makeNote(1, start += 10, 0, u"책갈피");
    ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &note), 1);
    ASSERT_TRUE(eventually([&] { return allUploaded(kBook, 1); }));
    ASSERT_TRUE(store.setFault(c.fault, c.route));
    const size_t before = requests(c.route).size();
    ShelvaneReadInfo changed = note;
    changed.color = 0x47EE1C24;
    if (std::string(c.route) == "notes.upload") {
      ASSERT_EQ(table->updateColor(table, kBook, kSplit, kType, &changed), 1);
    } else {
      table->deleteReadInfo(table, kBook, kSplit, kType, &note);
    }
    ASSERT_TRUE(eventually([&] { return requests(c.route).size() > before; }));
    release(table);
    auto left = rows(kBook);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_TRUE(left->front()->getUploadedYn() == u"N" || left->front()->getDeletedYn() == u"Y");
    // Back in order, the next synchronisation finishes the job.
    ASSERT_TRUE(store.clearFaults());
    table = open();
    table->queueSync(table, kBook, kSplit, kType);
    ASSERT_TRUE(eventually([&] {
      auto now = rows(kBook);
      return std::string(c.route) == "notes.upload" ? allUploaded(kBook, 1) : !now;
    }));
    table->deleteReadInfo(table, kBook, kSplit, kType, &note);
    ASSERT_TRUE(eventually([&] { return !rows(kBook); }));
  }
}

TEST_F(SyncTest, ReleaseDuringASlowRequestDoesNotWaitForIt) {
  // The client would wait a day for this store, and the store answers after
  // ten minutes: a release that waited for the request would never end
  // within the test's time.  The request goes on without the object (the
  // process's end cancels it).  (How fast it is: bench/release_bench.cpp.)
  setenv("LUMENO_HTTP_STALL_MS", "86400000", 1);
  setenv("LUMENO_HTTP_DEADLINE_MS", "86400000", 1);
  ASSERT_TRUE(store.setFault("delay", "notes.upload", 600000));
  Shelvane_Tag* table = open();
  const ShelvaneReadInfo note = makeNote(1, 10, 0, u"책갈피");
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &note), 1);
  std::this_thread::sleep_for(300ms);  // most likely the request now waits at the store
  release(table);
  unsetenv("LUMENO_HTTP_STALL_MS");
  unsetenv("LUMENO_HTTP_DEADLINE_MS");
  const auto left = rows(kBook);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->front()->getUploadedYn(), u"N");  // still waiting for the store
}

TEST_F(SyncTest, TwoModuleObjectsDoNotStopEachOther) {
  Shelvane_Tag* first = open();
  Shelvane_Tag* second = open();
  const ShelvaneReadInfo one = makeNote(1, 10, 0, u"하나");
  const ShelvaneReadInfo two = makeNote(1, 20, 0, u"둘");
  ASSERT_EQ(first->addReadInfo(first, kBook, kSplit, kType, &one), 1);
  ASSERT_TRUE(eventually([&] { return allUploaded(kBook, 1); }));
  release(first);  // stops only the first object's worker
  ASSERT_EQ(second->addReadInfo(second, kBook, kSplit, kType, &two), 1);
  ASSERT_TRUE(eventually([&] { return allUploaded(kBook, 2); }));
  EXPECT_EQ(storeNotes(kBook).size(), 2u);
}

TEST_F(SyncTest, TwoModuleObjectsSynchronisingOneBookSendItsWaitingNoteOnce) {
  // A memo written while synchronisation was off (or whose upload a close
  // cut short) waits in the library; the reader's notes and its store page
  // each hold a module object, and both synchronise the book as it opens.
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* writer = open();
  const ShelvaneReadInfo memo = makeNote(3, 200, 230, u"메모 글", u"다시 읽을 곳");
  ASSERT_EQ(writer->addReadInfo(writer, kBook, kSplit, kType, &memo), 1);
  release(writer);
  VantiroRegistry::create()->setUserInfoSync(true);
  // The first upload takes a moment at the store, so the other object's
  // synchronisation comes while it is under way.
  ASSERT_TRUE(store.setFault("delay", "notes.upload", 1000, 1));
  Shelvane_Tag* notes = open();
  Shelvane_Tag* storePage = open();
  notes->queueSync(notes, kBook, kSplit, kType);
  storePage->queueSync(storePage, kBook, kSplit, kType);
  ASSERT_TRUE(eventually([&] { return allUploaded(kBook, 1) && requests("notes.list").size() == 2; }));
  EXPECT_EQ(requests("notes.upload").size(), 1u);
  EXPECT_EQ(storeNotes(kBook).size(), 1u);
}

TEST_F(SyncTest, AReleaseDoesNotWaitForAnotherObjectsTransfer) {
  // As above, a release that waited for the hanging request would never end.
  setenv("LUMENO_HTTP_STALL_MS", "86400000", 1);
  setenv("LUMENO_HTTP_DEADLINE_MS", "86400000", 1);
  ASSERT_TRUE(store.setFault("delay", "notes.upload", 600000, 1));
  Shelvane_Tag* slow = open();
  Shelvane_Tag* waiting = open();
  const ShelvaneReadInfo note = makeNote(1, 10, 0, u"책갈피");
  ASSERT_EQ(slow->addReadInfo(slow, kBook, kSplit, kType, &note), 1);
  std::this_thread::sleep_for(300ms);  // most likely the upload now waits at the store
  waiting->queueSync(waiting, kBook, kSplit, kType);
  release(waiting);
  release(slow);
  unsetenv("LUMENO_HTTP_STALL_MS");
  unsetenv("LUMENO_HTTP_DEADLINE_MS");
  EXPECT_EQ(rows(kBook)->front()->getUploadedYn(), u"N");
}

}  // namespace
}  // namespace shelvane_tests
