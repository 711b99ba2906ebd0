// Unattended runs (tests, screenshots, the road's demonstration): with the
// environment variable LUMENO_UNATTENDED set to a non-empty value a program
// shows no modal message box, which nobody would close; the message goes to
// the standard error instead, headed by the box's title.
#pragma once

#include <QMessageBox>
#include <QString>

namespace lumeno::ui {

bool IsUnattendedRun();

// In an unattended run, writes the line "title: text" on the standard error
// (the program's name when there is no title) and answers true; otherwise
// answers false, and the caller shows its own modal window.
bool ReportWhenUnattended(const QString& title, const QString& text);

// A modal message box with `title` over `owner`, or in an unattended run
// the line "title: text" on the standard error (the program's name when the
// box has no title).
void ShowMessageOrReport(QWidget* owner, const QString& title, const QString& text,
                         QMessageBox::Icon icon = QMessageBox::NoIcon);

}  // namespace lumeno::ui
