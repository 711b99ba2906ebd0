// The owner-drawn buttons of the shelf's views: `CGoListBtn`, the
// back-to-list button (an arrow icon and a bold label, with hover and
// pressed looks), `CTextBtn`, a black bold notice, and `CEmptyBtn`, the grey
// notice of an empty list.  Labels too wide for the button are cut with
// "..." by ellipsizeText.
#pragma once

#include <QAbstractButton>
#include <QFont>

namespace lumeno::shelfapp {

// Draws `text` into `box` left and top aligned, cut with "..." when it is
// too wide, in the painter's font.
void DrawEllipsizedText(QPainter& painter, const QRect& box, const QString& text);

class CGoListBtn : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Look { Normal, Hover, Pressed, Disabled };
  explicit CGoListBtn(QWidget* parent);
  Look currentLook() const;
  bool isHovering() const { return hovering_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool hovering_ = false;
  QFont font_;
};

// A notice drawn as a button: the label on RGB(250, 250, 250), a line
// each line of its text.
class CLabelBtn : public QAbstractButton {
  Q_OBJECT
 public:
  CLabelBtn(QWidget* parent, int pixelSize, QColor colour);
  // The box the text takes in the label's font: its widest line, and a
  // line spacing per line.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont font_;
  QColor colour_;
};

class CTextBtn : public CLabelBtn {
  Q_OBJECT
 public:
  explicit CTextBtn(QWidget* parent) : CLabelBtn(parent, 13, Qt::black) {}
};

class CEmptyBtn : public CLabelBtn {
  Q_OBJECT
 public:
  explicit CEmptyBtn(QWidget* parent) : CLabelBtn(parent, 14, QColor(153, 153, 153)) {}
};

}  // namespace lumeno::shelfapp
