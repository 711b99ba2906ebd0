// Message boxes of unattended runs; see unattended.h.
#include "ui/unattended.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace lumeno::ui {

// Lets a run with nobody at the screen write its messages to stderr instead of waiting in a modal
// box. Any non-empty LUMENO_UNATTENDED switches this on, even "0".
bool IsUnattendedRun() {
  const char* value = std::getenv("LUMENO_UNATTENDED");
  return value && *value;
}

bool ReportWhenUnattended(const QString& title, const QString& text) {
  if (!IsUnattendedRun()) return false;
  const QString heading = title.isEmpty() ? QCoreApplication::applicationName() : title;
  std::fprintf(stderr, "%s: %s\n", heading.toUtf8().constData(), text.toUtf8().constData());
  return true;
}

void ShowMessageOrReport(QWidget* owner, const QString& title, const QString& text, QMessageBox::Icon icon) {
  // A reported message must end here, since exec() blocks until someone answers.
  if (ReportWhenUnattended(title, text)) return;
  QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
  box.exec();
}

}  // namespace lumeno::ui
