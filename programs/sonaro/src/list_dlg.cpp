// The series window; see list_dlg.h.
#include "list_dlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

#include "skin.h"
#include "ui/interface_font.h"

namespace lumeno::sonaro {
namespace {
constexpr int kIdList = 1023;
constexpr int kMargin = 13;

// The player's own colours: the list on the top area's light grey in the
// title's grey, framed by the control area, the heading on the subtitle
// band, the chosen volume in the position's orange.
const char kListStyle[] =
    "QTreeWidget { background: #EFEFEF; color: #5B5B65; border: 1px solid #474446; outline: 0;"
    " font-size: 13px; }"
    "QTreeWidget::item { min-height: 26px; padding-left: 4px; border-bottom: 1px solid #DCDCE0; }"
    "QTreeWidget::item:hover:!selected { background: #E2E2E6; }"
    "QTreeWidget::item:selected { background: #F16530; color: #FFFFFF; }"
    "QHeaderView::section { background: #3D3C42; color: #FFFFFF; border: none; padding: 5px 8px;"
    " font-size: 12px; font-weight: bold; }"
    "QScrollBar:vertical { background: #E2E2E6; width: 10px; margin: 0; }"
    "QScrollBar::handle:vertical { background: #8E8E98; min-height: 24px; margin: 2px; border-radius: 3px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";
}  // namespace

CListDlg::CListDlg(QWidget* owner, const std::vector<ListedVolume>& volumes, std::function<void(size_t row)> open)
    : QWidget(nullptr, Qt::Window), owner_(owner), open_(std::move(open)) {
  setWindowTitle(QStringLiteral("목록"));
  setWindowIcon(QIcon(SkinBitmap(128, true)));
  setAttribute(Qt::WA_DeleteOnClose);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x5B, 0x5B, 0x65));
  setPalette(palette);
  setAutoFillBackground(true);
  list_ = new QTreeWidget(this);
  setFixedSize(300, 463);
  QFont font(QString::fromLatin1(ui::kInterfaceFontFamily));
  font.setPixelSize(13);
  setFont(font);
  setStyleSheet(QString::fromLatin1(kListStyle));
  list_->setObjectName(QString::number(kIdList));
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("제목")});
  // One column as wide as the list: a long title is cut with "…" and
  // shown whole as the row's tip, never scrolled sideways.
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setTextElideMode(Qt::ElideRight);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const ListedVolume& volume : volumes) {
    const QString name = QString::fromStdU16String(volume.name);
    auto* item = new QTreeWidgetItem({name});
    item->setToolTip(0, name);
    list_->addTopLevelItem(item);
  }
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const int row = list_->indexOfTopLevelItem(item);
    if (row >= 0 && open_) open_(size_t(row));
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

void CListDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The list fills the window inside its frame, whatever height the owner gives it.
  list_->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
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
