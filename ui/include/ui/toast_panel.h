// The look of the reader's short notices: a translucent, rounded dark panel
// with one or two lines of white text in the interface font, drawn over
// whatever lies beneath it and never taking the mouse or the focus.  The
// main window's toast and the notices inside the reader's dialogs are such
// panels; each places and times its own.
#pragma once

#include <QWidget>

class QLabel;

namespace lumeno::ui {

class ToastPanel : public QWidget {
 public:
  explicit ToastPanel(QWidget* parent);

  void SetText(const QString& text);
  QString Text() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QLabel* label_;
};

}  // namespace lumeno::ui
