// The series window; see list_dlg.h.
#include "list_dlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

namespace lumeno::sonaro {
namespace {
constexpr int kIdList = 1023;
}

CListDlg::CListDlg(QWidget* owner, const std::vector<SeriesVolume>& volumes, std::function<void(std::u16string)> open)
    : QWidget(nullptr, Qt::Window), owner_(owner), open_(std::move(open)), volumes_(volumes) {
  setWindowTitle(QStringLiteral("목록"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(300, 463);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QString::number(kIdList));
  list_->setGeometry(13, 13, 274, 437);
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("제목")});
  list_->setColumnWidth(0, 300);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const SeriesVolume& volume : volumes_)
    list_->addTopLevelItem(new QTreeWidgetItem({QString::fromStdU16String(volume.name)}));
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const int row = list_->indexOfTopLevelItem(item);
    if (row >= 0 && size_t(row) < volumes_.size() && open_) open_(volumes_[size_t(row)].lendinfoPath);
  });
}

void CListDlg::SetPlace(const QPoint& place) {
  place_ = place;
  move(place);
}

void CListDlg::Select(int index) {
  if (index < 0 || index >= list_->topLevelItemCount()) return;
  list_->clearSelection();
  list_->setCurrentItem(list_->topLevelItem(index));
  list_->topLevelItem(index)->setSelected(true);
  selection_ = index;
}

void CListDlg::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Only the owner moves it: a drag elsewhere is taken back.
  if (pos() != place_) QTimer::singleShot(0, this, [this] { move(place_); });
}

void CListDlg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized) && owner_ &&
      (owner_->windowState() & Qt::WindowMinimized))
    owner_->setWindowState(owner_->windowState() & ~Qt::WindowMinimized);
}

void CListDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape)
    close();
  else
    QWidget::keyPressEvent(event);
}

}  // namespace lumeno::sonaro
