// `CPageBtn`: a numbered button of the order list's paging row.  Drawn by
// itself: white with a grey border, a darker border under the mouse, and
// filled orange with white text while pressed or when it shows the
// current page.  Quick clicks each count (a double click is a second
// press).
#pragma once

#include <QAbstractButton>
#include <QFont>

namespace lumeno::shelfapp {

class CPageBtn : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Look { Normal, Hover, Pressed, Disabled };
  explicit CPageBtn(QWidget* parent);

  void setSelected(bool selected, bool redraw);
  bool isSelected() const { return selected_; }
  Look currentLook() const;
  // Where the number starts: 4 pixels in on a button wider than 23,
  // else centred in 23.
  int textLeft() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool hovering_ = false;
  bool selected_ = false;
  QFont font_;
};

}  // namespace lumeno::shelfapp
