// `CImgDlg`: the main window's viewer of a page's picture at its full size.
// The picture is decoded and drawn once, on the first paint after the main
// window hands it a new one; the window then takes the picture's size (at
// most the screen's), the left mouse button drags a picture larger than the
// window, resizing shows it from its top-left corner again, and the right
// button closes the viewer.  Created once and hidden, never destroyed, when
// closed.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

namespace Qorin {

class CImgDlg : public QDialog {
 public:
  explicit CImgDlg(QWidget* owner);

  // The next picture: `bytes` when given, else the file at `path`.
  void SetPicture(std::u16string path, std::vector<uint8_t> bytes);
  // The largest client area the viewer may take (the screen's, by default).
  void SetScreenLimit(QSize limit) { screenLimit_ = limit; }

  // Decodes and draws the picture when a new one was given (on paint).
  void LoadPicture();

  bool Loaded() const { return loaded_; }
  QSize ImageSize() const { return picture_.size(); }
  QSize ViewSize() const { return view_; }
  QPoint ScrollPosition() const { return scroll_; }
  int DragState() const { return dragState_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void UpdateCursor();

  std::u16string path_;
  std::vector<uint8_t> bytes_;
  QImage picture_;  // drawn at full size, alpha flattened onto white
  QSize screenLimit_;
  QSize view_;
  QPoint scroll_;
  bool loaded_ = false;
  int dragState_ = 0;  // 0 idle, 1 button pressed, 2 dragging
  QPoint lastPoint_;
};

}  // namespace Qorin
