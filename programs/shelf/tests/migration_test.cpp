// The first start's migration over an old-style book tree made with the
// bookpack tool: a complete run records the migration and a second run
// imports nothing again; a run cancelled half-way records nothing, and the
// next run imports every book exactly once.  An unattended start that finds
// the library's list damaged says so on the standard error and rebuilds the
// list, the shelf's own downloads included.  Another program's hold of the
// library ends the import aloud within the wait every writer makes.
#include <gtest/gtest.h>
#include <QTest>

#include <chrono>
#include <fstream>

#include "db/download_dao.h"
#include "db/library_files.h"
#include "db/sort_order.h"
#include "db/vantiro_registry.h"
#include "db_testing/damaged_database.h"
#include "db_testing/memo_rows.h"
#include "main_dlg.h"
#include "migration_dlg.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "popup_dlg.h"
#include "shelf_fixture.h"
#include "testing/full_disk.h"
#include "testing/held_sqlite_file.h"
#include "testing/read_only_folder.h"
#include "testing/scoped_environment.h"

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

// A disk too full for the library's writes stops the import with a notice
// that says what to do; once there is room again the next start brings
// every book in.
TEST_F(MigrationTest, AFullDiskStopsTheImportAloudAndTheNextRunBringsEveryBook) {
  auto notice = std::make_shared<QString>();
  testing::whenShown<CPopupDlg>([](CPopupDlg&) { return true; },
                                [notice](CPopupDlg& popup) {
                                  *notice = popup.message();
                                  popup.done(1);
                                });
  {
    lumeno::testing::FullDisk full;
    EXPECT_EQ(runMigration(0), 2);
  }
  EXPECT_TRUE(notice->contains(QStringLiteral("디스크 공간을 확보한 뒤 내서재를 다시 시작하면")))
      << notice->toStdString();
  EXPECT_FALSE(VantiroRegistry::create()->isMigrated());
  EXPECT_EQ(runMigration(0), 1);
  EXPECT_TRUE(VantiroRegistry::create()->isMigrated());
  EXPECT_EQ(libraryTitles(*shelf_), kAllTitles);
}

// Another program holding a library file for the whole first start: the
// import ends within the wait every writer makes, not when the hold ends,
// says that another program holds the library, records no migration, and
// the next start once the file is free brings every book in.
TEST_F(MigrationTest, AHoldOfTheLibraryEndsTheImportAloudWithoutWaitingItOut) {
  for (const std::u16string_view file : {library_files::kBookshelfFile, library_files::kDownloadFile}) {
    SCOPED_TRACE(utf16ToUtf8(std::u16string(file)));
    auto notice = std::make_shared<QString>();
    testing::whenShown<CPopupDlg>([](CPopupDlg&) { return true; },
                                  [notice](CPopupDlg& popup) {
                                    *notice = popup.message();
                                    popup.done(1);
                                  });
    {
      lumeno::testing::HeldSqliteFile holder(toNativePath(library_files::libraryFile(file)),
                                             lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      const auto started = std::chrono::steady_clock::now();
      EXPECT_EQ(runMigration(0), 2);
      // The hold lasts until released below: an import that waited it out
      // would never end here.  A generous bound over the writer's wait.
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the hold was waited out";
    }
    EXPECT_TRUE(notice->contains(QStringLiteral("다른 프로그램이 서재 파일을 쓰고 있어"))) << notice->toStdString();
    EXPECT_FALSE(VantiroRegistry::create()->isMigrated());
  }
  EXPECT_EQ(runMigration(0), 1);
  EXPECT_TRUE(VantiroRegistry::create()->isMigrated());
  EXPECT_EQ(libraryTitles(*shelf_), kAllTitles);
}

TEST_F(MigrationTest, AnUnattendedStartReportsADamagedListAndRebuildsItFromEveryBookFolder) {
  surroundings_.markMigrated();
  bookpack(documentsFolder() / "Book" / "Vantiro내서재" / "10000000501.bpub", "겨울 숲");
  lumeno::testing::writeFile(toNativePath(library_files::libraryFile(library_files::kDownloadFile)), "garbage");
  lumeno::testing::ScopedEnvironment unattended("LUMENO_UNATTENDED", "1");
  // A notice shown on the screen is closed, so the test fails rather than waits.
  auto shownOnScreen = std::make_shared<bool>(false);
  testing::whenShown<CPopupDlg>([](CPopupDlg&) { return true; },
                                [shownOnScreen](CPopupDlg& popup) {
                                  *shownOnScreen = true;
                                  popup.done(2);
                                });

  ::testing::internal::CaptureStderr();
  CMainDlg window;
  ASSERT_TRUE(window.onInitDialog(false, true));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(*shownOnScreen);
  EXPECT_NE(said.find("내서재 복구: 내서재 파일이 손상되어 다른 이름으로 보관했습니다.\ndownload.db.damaged-"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("\n책 폴더의 책 파일로 내서재를 다시 만듭니다.\n"), std::string::npos) << said;
  EXPECT_TRUE(VantiroRegistry::create()->isMigrated());
  std::vector<std::u16string> titles = kAllTitles;
  titles.push_back(u"겨울 숲");
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(libraryTitles(*window.getShelf()), titles);
}

// A damaged notes file (one table page zeroed) or shelves file found by the
// shelf: the start says what was damaged, how many notes or shelves came
// back and where the file was kept, and promises nothing from the book
// files, which cannot bring them back.
TEST_F(MigrationTest, AnUnattendedStartSaysWhatCameBackOfADamagedNotesOrShelvesFile) {
  surroundings_.markMigrated();
  Shelvane& library = *shelf_->getLibrary();
  ASSERT_TRUE(library.insertReadInfoList(dbtest::memosOfOneBook(60)));
  for (int i = 0; i < 300; ++i) {
    auto named = BookshelfDTO::create();
    named->setName(u16format(u"책꽂이 %03d — 오래 모아 온 소설과 시집", i));
    ASSERT_TRUE(library.insertBookshelf(named.get()));
  }
  const fs::path folder = library_files::libraryFolder();
  const struct Case {
    std::u16string_view file;
    const char* table;
    std::u16string told;
  } cases[] = {
      {library_files::kReadInfoFile, "readinfo",
       u"내서재 복구: 독서 기록 파일이 손상되어 다른 이름으로 보관했습니다.\nreadinfo.db.damaged-"},
      {library_files::kBookshelfFile, "bookshelf",
       u"내서재 복구: 책꽂이 파일이 손상되어 다른 이름으로 보관했습니다.\nbookshelf.db.damaged-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.file));
    const fs::path file = toNativePath(library_files::libraryFile(c.file));
    const dbtest::DamageDone done = dbtest::damageDatabase(file, dbtest::Damage::ZeroedTablePage, c.table);
    lumeno::testing::ScopedEnvironment unattended("LUMENO_UNATTENDED", "1");
    ::testing::internal::CaptureStderr();
    {
      CMainDlg window;
      ASSERT_TRUE(window.onInitDialog(false, true));
    }
    const std::u16string said = utf8ToUtf16(::testing::internal::GetCapturedStderr());
    EXPECT_NE(said.find(c.told), std::u16string::npos) << utf16ToUtf8(said);
    EXPECT_NE(said.find(u16format(u" %d개를 되살렸습니다.\n보관한 폴더: %s\n", int(done.rowsLeft),
                                  fromNativePath(folder).c_str())),
              std::u16string::npos)
        << utf16ToUtf8(said);
    EXPECT_EQ(said.find(u"책 파일로"), std::u16string::npos) << utf16ToUtf8(said);
  }
}

// A damaged file that cannot be moved aside (its folder takes no writes) is
// not passed over in silence: the start names it and what to look at.
TEST_F(MigrationTest, AnUnattendedStartNamesADamagedFileItCannotMoveAside) {
  surroundings_.markMigrated();
  const fs::path file = toNativePath(library_files::libraryFile(library_files::kReadInfoFile));
  lumeno::testing::writeFile(file, std::string(8192, 'g'));
  lumeno::testing::ScopedEnvironment unattended("LUMENO_UNATTENDED", "1");
  std::string said;
  {
    const lumeno::testing::ReadOnlyFolder readOnly(library_files::libraryFolder());
    if (!readOnly.active()) GTEST_SKIP() << "no right to mount a read-only folder";
    ::testing::internal::CaptureStderr();
    CMainDlg window;
    window.onInitDialog(false, true);
    said = ::testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(lumeno::testing::readFile(file), std::string(8192, 'g'));
  EXPECT_NE(said.find("내서재 복구: 독서 기록 파일이 손상되었지만 다른 이름으로 옮기지 못했습니다.\n" + file.string() +
                      "\n이 폴더에 쓸 수 있는지"),
            std::string::npos)
      << said;
}

}  // namespace
}  // namespace lumeno::shelfapp
