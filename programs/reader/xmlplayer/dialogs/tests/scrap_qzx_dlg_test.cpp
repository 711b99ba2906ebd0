// The own-format bookmark list over a real sample book: rows by position
// with the bookmark's text (or "Page n" in the image view), a double-click
// sending the bookmark to the main window and the player going there, and
// edit mode deleting the ticked bookmarks from the reading-position file
// with the list filled again, and a delete the disk cannot take reported by
// its cause.
#include "reader_xml_dialogs/scrap_qzx_dlg.h"

#include <QTreeWidget>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "player_fixture.h"
#include "reader/save_failure_messages.h"
#include "reader_notes_dialogs_testing/recording_host.h"
#include "testing/full_disk.h"
#include "testing/read_only_folder.h"

namespace Qorin {
namespace {

using testing::RecordingHost;

std::vector<std::u16string> Column(const CScrapQzxDlg& dialog, int column) {
  std::vector<std::u16string> texts;
  for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
    texts.push_back(dialog.List()->topLevelItem(row)->text(column).toStdU16String());
  return texts;
}

class ScrapQzxDlgTest : public testing::QzxPlayerTest {
 protected:
  void SetUp() override {
    QzxPlayerTest::SetUp();
    owner.resize(800, 700);
    path = Book();
    player = Open(path);
    ASSERT_NE(player, nullptr);
    // Bookmarks on pages 5, 1 and 3, in that order.
    for (const int32_t page : {5, 1, 3}) {
      ASSERT_TRUE(player->GoTo(kGoPageIndexToo, page, u""));
      ASSERT_TRUE(player->AddBookmark(0));
    }
  }
  std::u16string SavedData() const {
    return lumeno::getPrivateProfileString(u"BookMark", u"Data", u"", lumeno::toNativePath(path + u".bri"));
  }

  QApplication& application = testing::DialogApplication();  // before any widget
  RecordingHost host;
  QWidget owner;
  std::u16string path;
  std::unique_ptr<CQzxPlayer> player;
};

TEST_F(ScrapQzxDlgTest, ListsByPositionAndGoesToTheDoubleClickedBookmark) {
  CScrapQzxDlg dialog(&owner, host, player->Bookmarks(), 0, false);
  dialog.show();
  const std::vector<QzxBookmark>& bookmarks = player->Bookmarks().Bookmarks();
  ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);
  EXPECT_EQ(Column(dialog, 0).front(), u"0%");
  // The rows follow the pages, each with its page's text.
  EXPECT_EQ(Column(dialog, 1), (std::vector<std::u16string>{bookmarks[1].text, bookmarks[2].text, bookmarks[0].text}));
  EXPECT_FALSE(bookmarks[0].text.empty());
  EXPECT_EQ(dialog.List()->currentItem(), dialog.List()->topLevelItem(0));
  testing::SaveShot(dialog, "scrap_qzx_list.png");

  dialog.DoubleClickRow(2);  // page 5's bookmark, first in the file
  EXPECT_EQ(host.calls, (std::vector<std::string>{"navigate bookmark 0"}));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // What the main window does with it.
  ASSERT_TRUE(player->GoTo(kGoPosition, 0, u""));
  EXPECT_EQ(player->Book()->currentTextPage, 5);

  // The image view names pages: page 11 of a 40-image book is 25% in.
  CScrapQzxDlg images(&owner, host, player->Bookmarks(), 40, true);
  images.show();
  EXPECT_EQ(Column(images, 1), (std::vector<std::u16string>{u"Page 1", u"Page 3", u"Page 5"}));
}

TEST_F(ScrapQzxDlgTest, EditModeDeletesTheTickedBookmarksAndFillsTheListAgain) {
  CScrapQzxDlg dialog(&owner, host, player->Bookmarks(), 0, false);
  dialog.show();
  dialog.EditButton()->click();
  EXPECT_TRUE(dialog.InEditMode());
  EXPECT_FALSE(dialog.EditButton()->isVisible());
  EXPECT_TRUE(dialog.DeleteButton()->isVisible());
  // Nothing ticked: nothing goes, the list is filled again all the same.
  dialog.DeleteButton()->click();
  EXPECT_EQ(player->Bookmarks().Count(), 3);
  dialog.List()->topLevelItem(1)->setCheckState(0, Qt::Checked);  // page 3
  testing::SaveShot(dialog, "scrap_qzx_edit.png");
  dialog.DeleteButton()->click();
  EXPECT_EQ(player->Bookmarks().Count(), 2);
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 2);
  EXPECT_TRUE(dialog.InEditMode());
  EXPECT_EQ(SavedData().find(u",3,"), std::u16string::npos);

  dialog.SelectAllButton()->click();
  dialog.DeleteButton()->click();
  EXPECT_EQ(player->Bookmarks().Count(), 0);
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
  EXPECT_EQ(SavedData(), u"");
  // An empty list has nothing to delete.
  dialog.DeleteButton()->click();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"notesChanged 0", "notesChanged 0", "notesChanged 0",
                                                  "box 삭제하려는 북마크를 선택한 후 북마크 삭제를 해주세요. (MID:18)"}));
  dialog.CancelButton()->click();
  EXPECT_FALSE(dialog.InEditMode());
  EXPECT_TRUE(dialog.EditButton()->isVisible());
}

// A delete the reading-position file does not take is told by what stopped
// it, a full disk or a folder that cannot be written, and the file keeps
// the bookmarks it had.
TEST_F(ScrapQzxDlgTest, ADeleteNotSavedIsToldByWhatStoppedItAndTheFileKept) {
  enum class Cause { FullDisk, ReadOnlyFolder };
  struct Case {
    const char* name;
    Cause cause;
    int32_t message;
  };
  const Case cases[] = {
      {"full disk", Cause::FullDisk, kMessageBookmarksNotSaved},
      {"read-only folder", Cause::ReadOnlyFolder, kMessageBookmarksNotWritable},
  };
  const std::filesystem::path folder = lumeno::toNativePath(path).parent_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    CScrapQzxDlg dialog(&owner, host, player->Bookmarks(), 0, false);
    dialog.show();
    dialog.EditButton()->click();
    const std::u16string kept = SavedData();
    dialog.List()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    if (c.cause == Cause::FullDisk) {
      const lumeno::testing::FullDisk full;
      dialog.DeleteButton()->click();
    } else {
      const lumeno::testing::ReadOnlyFolder readOnly(folder);
      if (!readOnly.active()) GTEST_SKIP() << "this test needs the right to mount a folder read-only";
      dialog.DeleteButton()->click();
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"notesChanged 0", "message " + std::to_string(c.message)}));
    EXPECT_EQ(SavedData(), kept);
    // Nothing ticked afterwards saves nothing, so there is nothing to report.
    host.calls.clear();
    dialog.DeleteButton()->click();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"notesChanged 0"}));
  }
}

}  // namespace
}  // namespace Qorin
