// `CProgressBar`, the player's bitmap track bar (the seek bar and the volume
// bar): a played part, the rest of the track and a knob, over the control
// area's colour.  A press on the track starts a drag (`clicked`), moving
// along it reports each new position (`dragged`), and letting go or leaving
// the track ends the drag once (`released`).  The bar does not capture the
// pointer.
#pragma once

#include <QWidget>

namespace lumeno::sonaro {

class CProgressBar : public QWidget {
  Q_OBJECT
 public:
  explicit CProgressBar(QWidget* parent);

  void SetBitmaps(int playedId, int restId, int knobId);
  void SetMargins(int x, int y);
  void SetPos(int position);
  int GetPos() const { return position_; }
  void SetMax(int maximum);
  int GetMax() const { return maximum_; }
  bool IsDragging() const { return dragging_; }
  // The track: client width less the margins, as high as the knob.
  QRect TrackRect() const;

 signals:
  void clicked();
  void dragged(int position);
  void released();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void follow(int x);

  int playedId_ = 0, restId_ = 0, knobId_ = 0;
  int marginX_ = 0, marginY_ = 0;
  int position_ = 0;
  int maximum_ = 0;
  bool dragging_ = false;
};

}  // namespace lumeno::sonaro
