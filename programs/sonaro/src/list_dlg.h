// `CListDlg`, the "목록" window: the volumes of the book's series (on disk
// and in the store's list), in a one-column list beside the player window,
// as tall as the window.  A double click on a row asks the player to open
// that volume.  The player places it and moves it along;
// the window keeps the place its owner gave it, and restoring it from the
// minimised state restores the player too.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "sonaro/volume_list.h"

class QTreeWidget;

namespace lumeno::sonaro {

class CListDlg : public QWidget {
  Q_OBJECT
 public:
  // `open` receives the index of a double-clicked row.
  CListDlg(QWidget* owner, const std::vector<ListedVolume>& volumes, std::function<void(size_t row)> open);

  // The place its owner gives it (the window's frame position).
  void SetPlace(const QPoint& place);
  void Select(int index);
  int selection() const { return selection_; }
  QTreeWidget* list() const { return list_; }

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPointer<QWidget> owner_;
  QTreeWidget* list_ = nullptr;
  std::function<void(size_t row)> open_;
  QPoint place_;
  int selection_ = 0;
};

}  // namespace lumeno::sonaro
