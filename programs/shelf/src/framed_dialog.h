// The frame the shelf's log-in, settings and popup windows draw themselves:
// a rounded border, an optional dark title band with a white title, close
// and minimise boxes with their normal, hovered and pressed bitmaps, and a
// caption band by which the window is dragged.  Each dialog gives its
// measures; the frame does the painting, the hit testing and the boxes.
#pragma once

#include <QColor>
#include <QDialog>
#include <QRect>
#include <QString>

namespace lumeno::shelfapp {

struct FrameLook {
  QSize size;
  QMargins clientInsets;  // left, top, right, bottom
  QColor borderPen;
  int borderWidth = 1;
  QColor fill;
  QRect titleBand;                     // empty: none
  QRect titleTextRect;                 // where the title is drawn
  QRect minimiseRect;                  // empty: no minimise box
  int minimiseBitmaps[3] = {0, 0, 0};  // normal, hovered, pressed
  QRect closeRect;
  int closeBitmaps[3] = {0, 0, 0};
  QRect captionBand;
  QRect clientBand;
  int closeCode = 0;  // the result the close box ends the dialog with
};

// The three looks the shelf's dialogs use.
FrameLook LoginFrameLook();
FrameLook OptionFrameLook();
FrameLook PopupFrameLook();

enum class FrameHit { Nowhere, Border, Caption, Client, Minimise, Close };

class FramedDialog : public QDialog {
  Q_OBJECT
 public:
  FramedDialog(QWidget* owner, FrameLook look);

  void setFrameTitle(const QString& title);
  // What lies under a point in window coordinates.
  FrameHit frameHit(QPoint point) const;
  // 0 normal, 1 hovered, 2 pressed.
  int closeState() const { return closeState_; }
  int minimiseState() const { return minimiseState_; }
  // A client point in window coordinates.
  QPoint clientOrigin() const { return QPoint(look_.clientInsets.left(), look_.clientInsets.top()); }
  QRect clientRectAt(int left, int top, int right, int bottom) const {
    return QRect(QPoint(left, top) + clientOrigin(), QPoint(right - 1, bottom - 1) + clientOrigin());
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  // Enter is the dialog's OK (1), Esc its cancel (2).
  void keyPressEvent(QKeyEvent*) override;
  void reject() override { done(2); }
  virtual void onEnter() { done(1); }
  // The dialog's own picture inside the client area (painter at the window).
  virtual void paintClient(QPainter&) {}
  // Centres the window on its owner (or the screen) and keeps it inside
  // the screen's work area.
  void placeCentred(bool onOwner);

 private:
  void setStates(int minimise, int close);

  FrameLook look_;
  QString title_;
  int minimiseState_ = 0;
  int closeState_ = 0;
};

}  // namespace lumeno::shelfapp
