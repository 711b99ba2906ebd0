// The reading-note operations of the library facade and its data-access
// object called as their callers write them: a record or an id and its
// value, without a change order, each such write taking this machine's
// next order as it is made; the two look-ups answer their first row.
#include <gtest/gtest.h>

#include <string>

#include "db/library_files.h"
#include "db/readinfo.h"
#include "db/shelvane.h"
#include "testing/scratch.h"

namespace {

constexpr char16_t kBook[] = u"523456789";
constexpr char16_t kSplit[] = u"001";
constexpr char16_t kType[] = u"A";
constexpr char16_t kChapter[] = u"OEBPS/ch01.xhtml";

FW::RefPtr<ReadInfoDTO> note(int32_t infoType, int32_t position, int32_t end = 0, std::u16string content = kChapter) {
  auto record = ReadInfoDTO::create();
  record->setBookNum(kBook);
  record->setSplitNum(kSplit);
  record->setFileType(kType);
  record->setInfoType(infoType);
  record->setMarkPosition(position);
  record->setMarkPositionEnd(end);
  record->setContent(std::move(content));
  return record;
}

class ReadInfoCalls : public ::testing::Test {
 protected:
  // Inserted as the facade's callers insert a note.
  FW::RefPtr<ReadInfoDTO> stored(FW::RefPtr<ReadInfoDTO> record) {
    EXPECT_TRUE(library->insertReadInfo(record.get()));
    EXPECT_GT(record->getId(), 0);
    return record;
  }
  static int32_t idOf(const FW::RefPtr<ReadInfoDTO>& found) { return found ? found->getId() : 0; }
  int64_t orderOf(int32_t id) {
    auto row = library->selectReadInfo(id);
    return row ? row->getChangeOrder() : -1;
  }

  lumeno::testing::TemporaryHome home;
  FW::RefPtr<Shelvane> library = Shelvane::create();
};

TEST_F(ReadInfoCalls, TheLookUpsAnswerTheFirstBookmarkAtAPlaceOrInARangeAndTheFirstHighlightOverARange) {
  const int32_t at100 = stored(note(ReadInfoDTO::kBookmark, 100))->getId();
  const int32_t at150 = stored(note(ReadInfoDTO::kBookmark, 150))->getId();
  stored(note(ReadInfoDTO::kBookmark, 100, 0, u"OEBPS/ch02.xhtml"));
  // Two highlights overlapping each other, as another device's notes come.
  const int32_t from500 = stored(note(ReadInfoDTO::kHighlight, 500, 520))->getId();
  const int32_t from510 = stored(note(ReadInfoDTO::kMemo, 510, 530))->getId();

  struct Case {
    FW::RefPtr<ReadInfoDTO> asked;
    int32_t expected;
  } const marks[] = {
      {note(ReadInfoDTO::kBookmark, 100), at100},          // at a place
      {note(ReadInfoDTO::kBookmark, 120), 0},              // no bookmark there
      {note(ReadInfoDTO::kBookmark, 120, 200), at150},     // in a range
      {note(ReadInfoDTO::kBookmark, 90, 200), at100},      // the first of two in it
      {note(ReadInfoDTO::kBookmark, 100, 150), at100},     // the end not included
      {note(ReadInfoDTO::kBookmark, 150, 0, u""), at150},  // any content file
  };
  for (const Case& c : marks) {
    EXPECT_EQ(idOf(library->findMarkAt(c.asked.get())), c.expected)
        << c.asked->getMarkPosition() << ".." << c.asked->getMarkPositionEnd();
  }
  const Case highlights[] = {
      {note(ReadInfoDTO::kHighlight, 505, 508), from500},  // inside the first
      {note(ReadInfoDTO::kHighlight, 525, 540), from510},  // holding the second's end
      {note(ReadInfoDTO::kHighlight, 515, 516), from500},  // in both: the first row
      {note(ReadInfoDTO::kHighlight, 510, 530), from500},  // the second's range, yet the first row
      {note(ReadInfoDTO::kHighlight, 530, 540), 0},        // starting where the second ends
      {note(ReadInfoDTO::kHighlight, 505, 508, u"OEBPS/ch02.xhtml"), 0},
  };
  for (const Case& c : highlights) {
    EXPECT_EQ(idOf(library->findOverlappingHighlight(c.asked.get())), c.expected)
        << c.asked->getMarkPosition() << ".." << c.asked->getMarkPositionEnd();
  }
}

// Each write called without an order takes the next one as it is made: a
// later call's row stands after an earlier call's.
TEST_F(ReadInfoCalls, WritesCalledWithoutAnOrderTakeTheNextAsTheyAreMade) {
  auto highlight = stored(note(ReadInfoDTO::kHighlight, 500, 520));
  auto bookmark = stored(note(ReadInfoDTO::kBookmark, 100));
  auto place = stored(note(ReadInfoDTO::kPosition, 40));
  int64_t last = orderOf(place->getId());
  EXPECT_GT(orderOf(highlight->getId()), 0);
  EXPECT_GT(last, orderOf(bookmark->getId()));
  EXPECT_GT(orderOf(bookmark->getId()), orderOf(highlight->getId()));

  const auto laterThanTheLast = [&](int32_t id) {
    const int64_t order = orderOf(id);
    const bool later = order > last;
    last = order;
    return later;
  };
  EXPECT_TRUE(library->updateMemo(highlight->getId(), u"메모"));
  EXPECT_TRUE(laterThanTheLast(highlight->getId()));
  EXPECT_TRUE(library->updateColor(highlight->getId(), 5));
  EXPECT_TRUE(laterThanTheLast(highlight->getId()));
  place->setMarkPosition(80);
  EXPECT_TRUE(library->updatePosition(place.get()));
  EXPECT_TRUE(laterThanTheLast(place->getId()));
  place->setMarkPosition(90);
  EXPECT_TRUE(ReadInfoDAO::create(library_files::libraryFile(library_files::kReadInfoFile))->updateMark(place.get()));
  EXPECT_TRUE(laterThanTheLast(place->getId()));
  bookmark->setDeletedYn(u"Y");
  EXPECT_TRUE(library->markReadInfoDeleted(bookmark.get()));
  EXPECT_TRUE(laterThanTheLast(bookmark->getId()));

  auto row = library->selectReadInfo(highlight->getId());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->getMemo(), u"메모");
  EXPECT_EQ(row->getColor(), 5);
  EXPECT_EQ(library->selectPositionByBookFile(kBook, kSplit, kType)->getMarkPosition(), 90);
  EXPECT_FALSE(library->findMarkAt(note(ReadInfoDTO::kBookmark, 100).get())) << "marked deleted";
  EXPECT_FALSE(library->findMarkAt(nullptr));
  EXPECT_EQ(idOf(library->findOverlappingHighlight(*note(ReadInfoDTO::kHighlight, 505, 506))), highlight->getId());

  // The data-access object's own forms, on the same file.
  auto dao = ReadInfoDAO::create(library_files::libraryFile(library_files::kReadInfoFile));
  auto another = note(ReadInfoDTO::kBookmark, 300);
  EXPECT_TRUE(dao->insertReadInfo(another.get()));
  EXPECT_TRUE(laterThanTheLast(another->getId()));
  EXPECT_TRUE(dao->updateMemo(another->getId(), u"책갈피"));
  EXPECT_TRUE(dao->updateColor(another->getId(), 2));
  EXPECT_TRUE(laterThanTheLast(another->getId()));
  another->setDeletedYn(u"Y");
  EXPECT_TRUE(dao->markDeleted(another.get()));
  EXPECT_TRUE(laterThanTheLast(another->getId()));
  EXPECT_FALSE(dao->findMarkAt(note(ReadInfoDTO::kBookmark, 300).get()));
  EXPECT_EQ(idOf(dao->findOverlappingHighlight(note(ReadInfoDTO::kHighlight, 510, 511).get())), highlight->getId());
  auto places = dao->selectBookmarksByBookFile(kBook, kSplit, kType);
  ASSERT_TRUE(places);
  EXPECT_EQ(places->front()->getMarkPosition(), 90);
}

}  // namespace
