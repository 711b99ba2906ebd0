// The players' dialog runners; see reading_dialogs/reading_dialog_runners.h.
#include "reading_dialogs/reading_dialog_runners.h"

#include "reader_epub/iepub_reader.h"
#include "reading_dialogs/contents_dlg.h"
#include "reading_dialogs/search_qzx_dlg.h"
#include "ui/qt_text.h"

namespace Qorin {

// Builds the four callbacks through which the players open their contents and search dialogs. Each
// call makes a new dialog, hands it the book or engine, and blocks in exec until it ends, so no
// search state passes from one call to the next. The callbacks keep the window pointer and a
// reference to the host, which must both outlive them.
ReadingDialogRunners MakeReadingDialogRunners(QWidget* mainWindow, ReadingDialogHost& host) {
  ReadingDialogRunners runners;
  runners.contents = [mainWindow, &host](COstraNav& engine) {
    CContentsListDlg dialog(mainWindow, host);
    dialog.SetEngine(&engine);
    dialog.exec();
  };
  runners.search = [mainWindow, &host](IEpubReader& engine, std::u16string_view word) {
    CSearchDlg dialog(mainWindow, host);
    dialog.SetEngine(&engine);
    // Must come before exec, as the first show event reads the word and searches for it.
    dialog.SetWord(lumeno::ui::ToQString(word));
    dialog.exec();
  };
  runners.qzxContents = [mainWindow, &host](QzxBook& book) {
    CPopupDlg dialog(mainWindow, host);
    dialog.SetBook(&book);
    dialog.exec();
  };
  runners.qzxSearch = [mainWindow, &host](QzxBook& book) {
    CSearchQzxDlg dialog(mainWindow, host);
    dialog.SetBook(&book);
    dialog.exec();
  };
  return runners;
}

}  // namespace Qorin
