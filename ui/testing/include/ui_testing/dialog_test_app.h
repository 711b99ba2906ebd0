// What the Qt dialog tests share: one offscreen application with the
// interface font for the whole test program, and shots of a widget saved
// for a person to look at.
#pragma once

#include <QApplication>
#include <QString>

namespace lumeno::ui::testing {

// The test program's application, made on first use (before any widget).
QApplication& OffscreenDialogApplication();

// Writes `widget` as the PNG `name` into `folder` (made when missing);
// false when it could not be written.
bool SaveShot(QWidget& widget, const QString& folder, const QString& name);

}  // namespace lumeno::ui::testing
