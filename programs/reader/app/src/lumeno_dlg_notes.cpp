// The main window's notes and store gates (lumeno_dlg.h): the logged-in flag
// that gates note-taking and the saving of reading positions, the refresh
// after notes changed, and the hint at the end of a book whose next volume
// can be read.  Highlights themselves and the next-volume flow are the notes'
// and the store's modules, reached through ReaderDialogs.
#include <QLabel>

#include "reader_app/lumeno_dlg.h"
#include "reader_app/tool_tip_dlg.h"

namespace Qorin {

bool CLumenoDlg::RequireLogin() {
  if (loggedIn_) return true;
  ShowAlert(u"웹에서 로그인 및 책파일 재실행 후 이용 가능합니다.");
  return false;
}

void CLumenoDlg::SaveReadPosition() {
  if (!loggedIn_) return;
  if (COstra* player = host_.CurrentPlayer()) player->SaveReadPosition();
}

void CLumenoDlg::AddHighlight() {
  if (!loggedIn_) {
    ShowAlert(u"로그인 후 이용 가능한 기능입니다.");
    return;
  }
  toolTip_->hide();
  dialogs_.AddHighlight(*this);
}

void CLumenoDlg::OnNotesChanged(bool reapply) {
  if (!host_.CurrentPlayer() || host_.IsOpening()) return;
  if (reapply) dialogs_.ReapplyHighlightMarks(*this);
  toolTip_->hide();
  host_.ApplySettings();
  ShowMarkForPage();
  update();
}

void CLumenoDlg::ShowEndOfBookHint() {
  if (!nextVolumeAvailable_ || !host_.CurrentPlayer()) return;
  const ReaderConfig& config = host_.Config();
  const HintState state{
      pageCount_, currentPage_, host_.GetViewKind(), config.view.imageTwoPageView, config.view.twoPageView, reversed_};
  if (EndOfBookHintDue(state)) ShowAlert(u"다음페이지 클릭 시 이어보기가 가능합니다.");
}

}  // namespace Qorin
