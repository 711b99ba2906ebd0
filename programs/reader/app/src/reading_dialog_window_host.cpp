// The main window's side of the reading dialogs; see
// reading_dialog_window_host.h.
#include "reader_app/reading_dialog_window_host.h"

#include "reader_app/lumeno_dlg.h"
#include "reader_app/reader_dialogs.h"
#include "reader_app/reader_events.h"

namespace Qorin {

void ReadingDialogWindowHost::PostNavigate(const Destination& destination) { PostNavigateEvent(&window_, destination); }

void ReadingDialogWindowHost::PostHideToolTip() { PostReaderMessage(&window_, WM_HIDE_TOOLTIP); }

void ReadingDialogWindowHost::ShowMessageBox(const std::u16string& text) { dialogs_.ShowMessageBox(text); }

void ReadingDialogWindowHost::OpenAddress(const std::u16string& address) { dialogs_.OpenWebLink(address); }

BookDetails ReadingDialogWindowHost::CurrentBookDetails() {
  COstra* player = window_.Host().CurrentPlayer();
  if (!player) return {};
  // The details list holds title, description, author, contributor,
  // publisher, a further text, ISBN and list price.  The title is the one
  // the toolbar and the shelf show (a store book's own, not its EPUB
  // metadata's).
  std::u16string title = player->GetTitle();
  if (title.empty()) title = player->GetBookDetail(0);
  return BookDetails{title, player->GetBookDetail(2), player->GetBookDetail(4), player->GetBookDetail(6),
                     player->GetBookDetail(7)};
}

}  // namespace Qorin
