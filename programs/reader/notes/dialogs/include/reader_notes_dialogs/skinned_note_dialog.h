// The frame the reader's skinned dialogs share (the memo dialog, the note
// lists, the settings, reading and purchase dialogs): a frameless modal
// dialog placed at an offset from its owner's top-left corner (206 right and
// 99 down unless told; moved in where that would pass the owner's or the
// screen's side), painted with a background bitmap of the reader's
// skin, dragged by its top band (1..287 × 1..45 unless set otherwise), with
// skinned image buttons.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <optional>

#include "ui/bitmap_button_trans.h"

class QTreeWidget;

namespace Qorin {

class SkinnedNoteDialog : public QDialog {
 public:
  // The contents dialogs and the details card sit at another `offset`.
  SkinnedNoteDialog(QWidget* owner, int background, int width, int height, QPoint offset = QPoint(206, 99));
  // Another background bitmap (and size) for the same dialog.
  void SetBackground(int background, int width, int height);

  // Gives a list the look every list of the reader's dialogs shares: the
  // interface font at 12 pixels whatever the screen's resolution, rows 24
  // pixels high, the chosen row tinted with the skin's blue.
  static void StyleList(QTreeWidget& list);

  // A skinned button at (x, y) of the given size: normal, pressed and
  // focused images, then the hover image.
  lumeno::ui::CBitmapButtonTrans* AddButton(int x, int y, int width, int height, int normal, int pressed,
                                            int focused, int hover);
  // The band (inclusive corners) by which the dialog is dragged.
  void SetDragBand(QRect band) { dragBand_ = band; }
  // A frame of `width` pixels along the window's edge, over the background.
  void SetEdgeFrame(QColor colour, int width) { edgeFrame_ = {colour, width}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int background_;
  QRect dragBand_{QPoint(1, 1), QPoint(287, 45)};
  std::optional<std::pair<QColor, int>> edgeFrame_;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace Qorin
