// `CAnnotateDlg`: the window that shows a footnote or annotation of an
// own-format book page by page ("주석").  The player lays the annotation out
// in an AnnotationLayout and runs this window modally over it; the buttons,
// the page keys and a click in the left or right half turn its pages, which
// count from 1.
#pragma once

#include <QDialog>
#include <cstdint>

#include "reader/annotation_layout.h"

class QPushButton;

namespace Qorin {

class CAnnotateDlg : public QDialog {
 public:
  CAnnotateDlg(AnnotationLayout& layout, QWidget* parent);

  int32_t CurrentPage() const { return currentPage_; }
  QPushButton* FirstButton() const { return first_; }
  QPushButton* PreviousButton() const { return previous_; }
  QPushButton* NextButton() const { return next_; }
  QPushButton* LastButton() const { return last_; }
  QPushButton* CloseButton() const { return close_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SetPage(int32_t page);
  void PlaceLayout();

  AnnotationLayout& layout_;
  int32_t currentPage_ = 1;
  QPushButton* first_;
  QPushButton* previous_;
  QPushButton* next_;
  QPushButton* last_;
  QPushButton* close_;
};

// The runner that shows annotations in this window over `owner`
// (annotation_layout.h).
AnnotationWindowRunner AnnotationWindowOver(QWidget* owner);

}  // namespace Qorin
