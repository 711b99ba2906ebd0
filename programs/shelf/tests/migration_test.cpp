// The first start's migration over an old-style book tree made with the
// bookpack tool: a complete run records the migration and a second run
// imports nothing again; a run cancelled half-way records nothing, and the
// next run imports every book exactly once.
#include <gtest/gtest.h>
#include <QTest>

#include <fstream>

#include "db/download_dao.h"
#include "db/sort_order.h"
#include "db/vantiro_registry.h"
#include "migration_dlg.h"
#include "platform/known_folders.h"
#include "shelf_fixture.h"

namespace lumeno::shelfapp {
namespace {

namespace fs = std::filesystem;

void bookpack(const fs::path& out, const std::string& title) {
  fs::create_directories(out.parent_path());
  const fs::path body = out.parent_path() / ".body";
  {
    std::ofstream file(body);
    file << "본문 " << title;
  }
  const std::string command = "\"" + (programFolder() / "bookpack").string() + "\" \"" + out.string() +
                              "\" --meta \"title=" + title + "\" --meta author=작가 --meta user_id=1000001" +
                              " \"text.txt=" + body.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  fs::remove(body);
}

// Every book title of the library, once per record.
std::vector<std::u16string> libraryTitles(shelf::VantiroShelf& shelf) {
  std::vector<std::u16string> titles;
  Shelvane* library = shelf.getLibrary();
  const auto shelves = library->selectBookshelfList(0, 1000);
  if (!shelves) return titles;
  for (const auto& bookshelf : *shelves) {
    const auto books = library->selectBookList(bookshelf->getId(), DownloadDAO::kAllBooks, true, sortOptionTable()[0],
                                               sortDirectionTable()[0], 0, 1000);
    if (books)
      for (const auto& book : *books) titles.push_back(book->getTitle());
  }
  std::sort(titles.begin(), titles.end());
  return titles;
}

class MigrationTest : public ::testing::Test {
 protected:
  MigrationTest() {
    const fs::path shelfFolder = documentsFolder() / "Book" / "기본책꽂이" / "소설";
    bookpack(shelfFolder / "10000000101.qzb", "바람의 노래");
    bookpack(shelfFolder / "10000000201.qzb", "별의 노래");
    bookpack(shelfFolder / "10000000401.qzb", "달의 노래");
    bookpack(documentsFolder() / "Book" / "오디오북" / "10000000801.baud", "소리 이야기");
  }

  // Runs the dialog; `cancelAfter` > 0 cancels once that many files are done.
  int runMigration(int cancelAfter) {
    CMigrationDlg dialog(nullptr);
    dialog.setLibrary(shelf_);
    if (cancelAfter > 0) {
      testing::whenShown<CMigrationDlg>(
          [cancelAfter](CMigrationDlg& shown) { return shown.progressBar()->value() >= cancelAfter; },
          [](CMigrationDlg& shown) { QTest::mouseClick(shown.cancelButton(), Qt::LeftButton); });
    }
    return dialog.exec();
  }

  testing::ShelfSurroundings surroundings_;
  FW::RefPtr<shelf::VantiroShelf> shelf_ = shelf::VantiroShelf::create();
};

const std::vector<std::u16string> kAllTitles = {u"달의 노래", u"바람의 노래", u"별의 노래", u"소리 이야기"};

TEST_F(MigrationTest, ImportsOnceAndRecordsTheMigration) {
  EXPECT_EQ(runMigration(0), 1) << "a complete import closes the dialog by itself";
  EXPECT_TRUE(VantiroRegistry::create()->isMigrated());
  EXPECT_EQ(libraryTitles(*shelf_), kAllTitles);
  EXPECT_EQ(runMigration(0), 1);
  EXPECT_EQ(libraryTitles(*shelf_), kAllTitles) << "nothing imported twice";
}

TEST_F(MigrationTest, ACancelledRunIsOfferedAgainAndImportsEverythingOnce) {
  // Each series question takes a while, so the cancel comes half-way.
  ASSERT_TRUE(surroundings_.simulator().setFault("delay", "shelf.series_val", 400));
  EXPECT_EQ(runMigration(1), 2);
  EXPECT_FALSE(VantiroRegistry::create()->isMigrated());
  const auto partial = libraryTitles(*shelf_);
  EXPECT_LT(partial.size(), kAllTitles.size());
  ASSERT_TRUE(surroundings_.simulator().clearFaults());
  EXPECT_EQ(runMigration(0), 1);
  EXPECT_TRUE(VantiroRegistry::create()->isMigrated());
  EXPECT_EQ(libraryTitles(*shelf_), kAllTitles);
}

}  // namespace
}  // namespace lumeno::shelfapp
