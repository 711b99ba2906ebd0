// `NoticeBand`, a notice the player shows inside its window instead of in a
// message box: an icon and a wrapped text, white on the subtitle band's
// colour, laid over the foot of the picture.  The player goes on under it;
// a click puts it away.
#pragma once

#include <QStyle>
#include <QWidget>

class QLabel;

namespace lumeno::sonaro {

class NoticeBand : public QWidget {
  Q_OBJECT
 public:
  explicit NoticeBand(QWidget* parent);

  // Shows `text` with the style's `icon`, the band's foot on `bottom` of
  // the parent, as wide as `width` from `left`.
  void Show(QStyle::StandardPixmap icon, const QString& text, int left, int bottom, int width);
  QString text() const;
  // How many times it was shown.
  int shownCount() const { return shownCount_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  QLabel* icon_ = nullptr;
  QLabel* text_ = nullptr;
  int shownCount_ = 0;
};

}  // namespace lumeno::sonaro
