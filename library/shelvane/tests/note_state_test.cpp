// What the table's note changes leave for the store exchange: a note the
// store holds is only marked deleted (the store must learn of it), a note it
// never had is removed at once, and a colour or memo change puts the note
// back in line for upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "db/library_files.h"
#include "db/shelvane.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "shelvane/shelvane.h"
#include "testing/scratch.h"

namespace {

constexpr char16_t kBook[] = u"123456789";
constexpr char16_t kSplit[] = u"001";
constexpr char16_t kType[] = u"A";

class NoteState : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the library's own state is looked at here: nothing for the store.
    VantiroRegistry::create()->setUserInfoSync(false);
    library = Shelvane::create();
    table = Shelvane_new();
    ASSERT_NE(table, nullptr);
    highlight.info_type = 2;
    std::u16string_view content = u"OEBPS/ch01.xhtml";
    std::copy(content.begin(), content.end(), highlight.content);
    highlight.mark_position = 10;
    highlight.mark_position_end = 20;
    ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &highlight), 1);
  }
  void TearDown() override { table->release(table); }

  // Rows of the file, live or marked deleted, read past the library's queries.
  int32_t rowsMarkedDeleted(std::u16string_view deleted) {
    auto db = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
    db->open();
    SQLiteStatement* statement =
        db->compileStatement(u"select count(*) from readinfo where deleted_yn = '" + std::u16string(deleted) + u"'");
    const int32_t count = statement->simpleQueryForLong();
    statement->close();
    db->close();
    return count;
  }

  void markUploaded() {
    auto row = library->selectReadInfoByBookFile(kBook, kSplit, kType)->front();
    row->setUploadedYn(u"Y");
    row->setUploadId(77);
    ASSERT_TRUE(library->setReadInfoUploadState(row.get()));
  }

  lumeno::testing::TemporaryHome home;
  FW::RefPtr<Shelvane> library;
  Shelvane_Tag* table = nullptr;
  ShelvaneReadInfo highlight{};
};

TEST_F(NoteState, ColourAndMemoChangesWaitForUploadAgain) {
  using Change = int (*)(Shelvane_Tag*, ShelvaneText, ShelvaneText, ShelvaneText, const ShelvaneReadInfo*);
  const Change changes[] = {table->updateColor, table->updateMemo};
  for (Change change : changes) {
    markUploaded();
    highlight.color = 3;
    highlight.memo[0] = u'메';
    ASSERT_EQ(change(table, kBook, kSplit, kType, &highlight), 1);
    auto row = library->selectReadInfoByBookFile(kBook, kSplit, kType)->front();
    EXPECT_EQ(row->getUploadedYn(), u"N");
    EXPECT_EQ(row->getUploadId(), 77);  // the store's id is kept, so the upload replaces its copy
  }
}

TEST_F(NoteState, DeletingKeepsTheRowOnlyWhileTheStoreHasIt) {
  // Changed after its upload: waiting again, yet the store still has a copy.
  markUploaded();
  ASSERT_EQ(table->updateColor(table, kBook, kSplit, kType, &highlight), 1);
  table->deleteReadInfo(table, kBook, kSplit, kType, &highlight);
  EXPECT_EQ(library->selectReadInfoByBookFile(kBook, kSplit, kType), nullptr);  // no longer live
  EXPECT_EQ(rowsMarkedDeleted(u"Y"), 1);                                        // kept for the store's deletion

  // Never uploaded: nothing to tell the store, so the row goes at once.
  ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &highlight), 1);
  table->deleteReadInfo(table, kBook, kSplit, kType, &highlight);
  EXPECT_EQ(rowsMarkedDeleted(u"N"), 0);
  EXPECT_EQ(rowsMarkedDeleted(u"Y"), 1);
}

}  // namespace
