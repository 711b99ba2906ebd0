// The contents dialogs; see contents_dlg.h.
#include "reading_dialogs/contents_dlg.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTreeWidget>

#include "ui/interface_font.h"
#include "ui/qt_text.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

namespace {

using lumeno::ui::ToQString;

constexpr int kDataRole = Qt::UserRole;

QFont InterfaceFont(int pixels, int weight) {
  QFont font(lumeno::ui::kInterfaceFontFamily);
  font.setPixelSize(pixels);
  font.setWeight(QFont::Weight(weight));
  return font;
}

// Draws `text` word-wrapped in the rectangle (left, top)-(right, bottom).
// Text the book marks right-to-left comes isolated as right-to-left (a
// leading U+2067) and lines up on the right, as a right-to-left paragraph.
void DrawWrapped(QPainter& painter, int left, int top, int right, int bottom, const QString& text) {
  const Qt::Alignment side = text.startsWith(QChar(0x2067)) ? Qt::AlignRight : Qt::AlignLeft;
  painter.drawText(QRect(left, top, right - left, bottom - top), side | Qt::AlignTop | Qt::TextWordWrap |
                                                                     Qt::TextExpandTabs, text);
}

}  // namespace

ContentsListBase::ContentsListBase(QWidget* owner, ReadingDialogHost& host, const char16_t* column)
    : SkinnedNoteDialog(owner, 207, 326, 626, QPoint(106, 99)), host_(host) {
  setObjectName(QStringLiteral("contents"));  // the name the test driver finds it by
  close_ = AddButton(292, 14, 16, 16, 138, 335, 336, 336);
  details_ = AddButton(3, 593, 320, 30, 209, 210, 235, 235);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("contentsList"));
  list_->setGeometry(3, 117, 318, 473);
  list_->setRootIsDecorated(false);
  list_->setIndentation(0);
  list_->setColumnCount(1);
  list_->setHeaderLabels({ToQString(column)});
  // The dialog's title band already says "목차": a header saying it again
  // above a one-column list only repeats it.  The column keeps its name.
  list_->setHeaderHidden(true);
  list_->setColumnWidth(0, 290);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  StyleList(*list_);
  connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(details_, &QAbstractButton::clicked, this, [this] { ShowDetails(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { DoubleClickRow(list_->indexOfTopLevelItem(item)); });
}

void ContentsListBase::BeginFill() {
  list_->clear();
  empty_ = true;
}

void ContentsListBase::AddRow(const QString& text, const QVariant& data) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setData(0, kDataRole, data);
  list_->addTopLevelItem(item);
  empty_ = false;
}

void ContentsListBase::FinishFill(int shownRow) {
  if (empty_) list_->addTopLevelItem(new QTreeWidgetItem(QStringList{ToQString(kNoContentsText)}));
  if (list_->topLevelItemCount() > 1) {
    QTreeWidgetItem* shown = list_->topLevelItem(std::clamp(shownRow, 0, list_->topLevelItemCount() - 1));
    list_->setCurrentItem(shown);
    list_->scrollToItem(shown);
    list_->setFocus();
  }
}

bool ContentsListBase::IsEntryRow(int row) const { return !empty_ && row >= 0 && row < list_->topLevelItemCount(); }

void ContentsListBase::ShowDetails() {
  CContentsViewDlg card(this, host_.CurrentBookDetails());
  card.exec();
}

void ContentsListBase::paintEvent(QPaintEvent* event) {
  SkinnedNoteDialog::paintEvent(event);
  QPainter painter(this);
  painter.setFont(InterfaceFont(18, 900));
  DrawWrapped(painter, 11, 60, 301, 99, ToQString(host_.CurrentBookDetails().title));
}

void ContentsListBase::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (event->key() == Qt::Key_Escape || (control && event->key() == Qt::Key_M)) {
    reject();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter goes to the chosen entry, as a double-click would.
    if (QTreeWidgetItem* item = list_->currentItem()) DoubleClickRow(list_->indexOfTopLevelItem(item));
  } else {
    SkinnedNoteDialog::keyPressEvent(event);
  }
}

CContentsListDlg::CContentsListDlg(QWidget* owner, ReadingDialogHost& host)
    : ContentsListBase(owner, host, u"목차") {}

void CContentsListDlg::SetEngine(COstraNav* engine) {
  engine_ = engine;
  Fill();
}

void CContentsListDlg::Fill() {
  if (!engine_) return;
  BeginFill();
  // A right-to-left book's entries line up on the right, each read from
  // the right (its number first there), indented from that side.
  list_->setLayoutDirection(engine_->GetToc().RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  for (const CTocItem& entry : engine_->GetToc().Items()) {
    QString text;
    for (int32_t level = 1; level < entry.depth; ++level) text += QStringLiteral("    ");
    AddRow(text + ToQString(entry.label), ToQString(entry.target));
  }
  // The entry shown is the last one that starts before the page drawn last,
  // or the first of those starting on it.  The entries run in reading
  // order, so the walk ends at the first one past that page and lays out no
  // content file beyond the next.
  const PageIndex shownPage = engine_->GetLastDrawnPage();
  int shownRow = 0;
  std::optional<PageIndex> shownRowPage;
  for (int row = 0; IsEntryRow(row); ++row) {
    const std::optional<PageIndex> page = PageOfRow(row);
    if (!page) continue;
    if (*page > shownPage) break;
    if (*page != shownPage || shownRowPage != shownPage) shownRow = row;
    shownRowPage = page;
  }
  FinishFill(shownRow);
}

std::optional<Destination::Link> CContentsListDlg::TargetOfRow(int row) const {
  const std::u16string target = list_->topLevelItem(row)->data(0, kDataRole).toString().toStdU16String();
  if (target.empty()) return std::nullopt;
  const size_t hash = target.find(u'#');
  return Destination::Link{target.substr(0, hash),
                           hash == std::u16string::npos ? std::u16string() : target.substr(hash + 1)};
}

std::optional<PageIndex> CContentsListDlg::PageOfRow(int row) {
  const std::optional<Destination::Link> target = TargetOfRow(row);
  return target ? engine_->GetLink(target->file, target->anchor) : std::nullopt;
}

void CContentsListDlg::DoubleClickRow(int row) {
  if (!engine_ || !IsEntryRow(row)) return;
  // A book laid out by content files is moved to the entry itself, shown by
  // its reading position, so the files after it need not be laid out first.
  // One whose file, or a file before it, still waits is not looked up here:
  // finding its page would lay out every such file on the window's thread,
  // seconds in a huge book, which the window has done in slices instead
  // (COstra::PrepareMove).
  // An entry of a content file the book could not read has no page: the
  // player says why when the move reaches it.
  const std::optional<Destination::Link> target = TargetOfRow(row);
  if (target && (engine_->IsContentPending(target->file) || engine_->IsContentRefused(target->file))) {
    host_.PostNavigate(Destination{*target});
    return;
  }
  const std::optional<PageIndex> page = PageOfRow(row);
  if (!page) return;
  host_.PostNavigate(engine_->HasContent(target->file) ? Destination{*target} : Destination::AtPage(*page));
}

CPopupDlg::CPopupDlg(QWidget* owner, ReadingDialogHost& host) : ContentsListBase(owner, host, u"목차리스트") {}

void CPopupDlg::SetBook(QzxBook* book) { book_ = book; }

void CPopupDlg::showEvent(QShowEvent* event) {
  ContentsListBase::showEvent(event);
  Fill();
}

void CPopupDlg::Fill() {
  BeginFill();
  int shownRow = 0;
  // The contents are the links that start inside the book's contents range.
  if (book_ && book_->tocStart != -1 && book_->tocStart != book_->tocEnd) {
    // The entry shown, as in the other list: the last one whose target lies
    // before the current page (pages count from 1), or the first on it.
    const int32_t page = book_->currentTextPage;
    const bool paged = page >= 1 && page <= book_->PageCount();
    const int64_t pageStart = paged ? int64_t(book_->pageStarts[size_t(page - 1)]) : 0;
    const int64_t pageEnd = !paged ? 0
                            : page < book_->PageCount() ? int64_t(book_->pageStarts[size_t(page)])
                                                        : int64_t(book_->objects.size());
    bool onPage = false;
    int row = 0;
    for (const QzxLink& link : book_->links) {
      if (link.firstObject < book_->tocStart || link.firstObject > book_->tocEnd) continue;
      const int32_t position = book_->FindAnchor(link.target);
      AddRow(ToQString(book_->GetLinkText(link.firstObject)), position);
      if (!onPage && position >= 0 && position < pageEnd) {
        shownRow = row;
        onPage = position >= pageStart;
      }
      ++row;
    }
  }
  FinishFill(shownRow);
}

void CPopupDlg::DoubleClickRow(int row) {
  if (!IsEntryRow(row)) return;
  const int32_t position = list_->topLevelItem(row)->data(0, kDataRole).toInt();
  // An entry whose anchor the book lacks leads nowhere.  A font change
  // still waiting is laid out first.
  if (position >= 0)
    host_.PostNavigate(Destination::AfterChange(Destination::Change::Font, MarkablePosition{position}));
}

CContentsViewDlg::CContentsViewDlg(QWidget* owner, BookDetails details)
    : SkinnedNoteDialog(owner, 212, 366, 446, QPoint(226, 100)), details_(std::move(details)) {
  setObjectName(QStringLiteral("bookDetails"));
  SetDragBand(QRect(QPoint(1, 1), QPoint(329, 45)));
  auto* close = AddButton(332, 14, 16, 16, 138, 335, 336, 336);
  connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
}

void CContentsViewDlg::paintEvent(QPaintEvent* event) {
  SkinnedNoteDialog::paintEvent(event);
  QPainter painter(this);
  painter.setFont(InterfaceFont(14, QFont::Normal));
  DrawWrapped(painter, 38, 120, 330, 296, ToQString(details_.title));
  DrawWrapped(painter, 38, 216, 330, 233, ToQString(details_.author));
  DrawWrapped(painter, 38, 296, 330, 312, ToQString(details_.publisher));
  DrawWrapped(painter, 38, 376, 157, 389, ToQString(details_.isbn));
  DrawWrapped(painter, 207, 376, 296, 391, ToQString(details_.listPrice + u"원"));
}

}  // namespace Qorin
