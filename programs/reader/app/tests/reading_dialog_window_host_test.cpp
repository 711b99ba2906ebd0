// The main window's side of the reading dialogs: their posted messages move
// the book (to the first page too) and hide the tool-tip, and their message
// boxes and web look-ups go through the program's dialogs.
#include "reader_app/reading_dialog_window_host.h"

#include "reader_app/tool_tip_dlg.h"
#include "window_fixture.h"

namespace Qorin {
namespace {

using testing::WindowTest;

TEST_F(WindowTest, ReadingDialogsReachTheWindowAndTheFirstPage) {
  UseOnePageView();
  StartWindow("dialogs.epub", 20);
  ReadingDialogWindowHost reading(*window, dialogs);
  window->LastPage();
  ASSERT_EQ(Shown(), 19);
  reading.PostNavigate(Destination::AtPage(PageIndex{0}));
  QApplication::processEvents();
  EXPECT_EQ(Shown(), 0);
  reading.PostNavigate(Destination::AtPage(PageIndex{7}));
  QApplication::processEvents();
  EXPECT_EQ(Shown(), 7);

  window->ToolTip()->show();
  reading.PostHideToolTip();
  QApplication::processEvents();
  EXPECT_FALSE(window->ToolTip()->isVisible());

  reading.ShowMessageBox(u"검색에 실패했습니다. (MID:67)");
  reading.OpenAddress(u"https://ko.wikipedia.org/w/index.php?search=%EB%B4%84");
  EXPECT_TRUE(dialogs.Has("Box 검색에 실패했습니다. (MID:67)"));
  EXPECT_TRUE(dialogs.Has("Web https://ko.wikipedia.org/w/index.php?search=%EB%B4%84"));
}

}  // namespace
}  // namespace Qorin
