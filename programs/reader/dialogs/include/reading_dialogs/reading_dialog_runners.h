// The functions the program installs for the players' contents and search
// commands (reader/reading_dialog_runners.h): each makes its dialog over
// the main window, gives it the player's engine wrapper or book model and
// runs it modally.
#pragma once

#include "reader/reading_dialog_runners.h"
#include "reading_dialogs/reading_dialog_host.h"

class QWidget;

namespace Qorin {

// `mainWindow` and `host` must outlive the runners' use.
ReadingDialogRunners MakeReadingDialogRunners(QWidget* mainWindow, ReadingDialogHost& host);

}  // namespace Qorin
