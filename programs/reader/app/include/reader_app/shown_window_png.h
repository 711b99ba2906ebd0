// The reader's "/screenshot:" picture: the window's pixels as the paint that
// just reached it left them, written as a page renderer writes its pages.
#pragma once

class QString;
class QWidget;

namespace Qorin {

// Saves the pixels a shown window last put on the screen, as they stand in
// its backing store, without painting the window again.  A window whose
// backing store holds no opaque picture of its size is rendered and saved
// as the other programs' screenshots are (lumeno::ui::SaveWidgetPng).
// False when the file cannot be written.
bool SaveShownWindowPng(QWidget& window, const QString& path);

}  // namespace Qorin
