// The frame the reader's small dialogs share (the memo dialog, the note
// lists, the contents and search dialogs): a frameless modal dialog placed
// 206 pixels right of and 99 down from its owner's top-left corner (or by
// another offset), painted with a background bitmap of the reader's skin,
// dragged by its top band (1..287 × 1..45, or up to another right edge),
// optionally edged with a 3-pixel frame, with skinned image buttons.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>

#include "ui/bitmap_button_trans.h"

namespace Qorin {

class SkinnedNoteDialog : public QDialog {
 public:
  SkinnedNoteDialog(QWidget* owner, int background, int width, int height, QPoint offset = QPoint(206, 99),
                    int dragRight = 287);

  // Draws a 3-pixel frame of `colour` around the background.
  void SetFrameColour(QColor colour) { frame_ = colour; }

  // A skinned button at (x, y) of the given size: normal, pressed and
  // focused images, then the hover image.
  lumeno::ui::CBitmapButtonTrans* AddButton(int x, int y, int width, int height, int normal, int pressed,
                                            int focused, int hover);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int background_;
  int dragRight_;
  QColor frame_;  // invalid: no frame
  bool dragging_ = false;
  QPoint dragOffset_;
};

// Converts between the notes' texts and Qt's.
inline QString ToQString(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

}  // namespace Qorin
