// Writing a window as it is drawn to a PNG file: the programs' screenshot
// options and their GUI tests use it to look at what a user would see.
#pragma once

class QString;
class QWidget;

namespace lumeno::ui {

// Renders `widget` (grab()) and saves it; false when the file cannot be
// written.
bool SaveWidgetPng(QWidget& widget, const QString& path);

}  // namespace lumeno::ui
