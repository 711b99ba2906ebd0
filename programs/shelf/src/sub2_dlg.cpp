// The shelf's order list; see sub2_dlg.h.
#include "sub2_dlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include "download_dlg.h"
#include "list_buttons.h"
#include "order_list_ctrl.h"
#include "page_btn.h"
#include "shelf_skin.h"
#include "shelfapp/library_writes.h"
#include "shelfapp/order_cards.h"
#include "tab_list_ctrl.h"
#include "toast.h"
#include "ui/store_messages.h"
#include "ui/strip_button.h"
#include "ui/window_tasks.h"

namespace lumeno::shelfapp {

namespace {

// Shows purchases by category, with search, paging, a second list for the files of one row, and
// downloads. A user action builds an `OrderPageRequest`, `startQuery` numbers it and gives it to a
// worker, and the reply returns to `onReply` on the window thread, which fills a list or opens the
// download dialog. `busy_` is set from the request until its reply has been handled, and most
// actions are refused meanwhile. `subMode_` tells which of the two lists is shown: 0 for the main
// one, 1 for the files of a row.
const QString kBusyText = QStringLiteral("목록 조회중입니다.\n잠시만 기다려 주세요.");
const QString kNothingTicked = QStringLiteral("다운로드할 도서를 선택해 주세요.");
const QString kEmptySearch = QStringLiteral("검색어를 입력해 주세요.");
const QString kEmptyList = QStringLiteral("다운받을 도서가 없습니다.");
// One pixel past the dividing lines that `paintEvent` draws at x = 220 and y = 50.
constexpr int kListLeft = 221;
constexpr int kListTop = 51;

QString qt(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

CSub2Dlg::CSub2Dlg(QWidget* parent, FW::RefPtr<shelf::VantiroShelf> shelf, HandOver handOver)
    : QWidget(parent),
      shelf_(std::move(shelf)),
      handOver_(std::move(handOver)),
      queries_([this](OrderPageRequest& request, std::stop_token stop) {
        // This runs on the worker, so it must not touch the widgets; the reply is moved to the
        // window thread, where `onReply` may. A stopped query posts nothing.
        OrderPageReply reply = runOrderPageRequest(request, *shelf_->getLibrary(), stop);
        if (stop.stop_requested()) return;
        ui::RunOnWindowThread(this, [this, reply = std::move(reply)]() mutable { onReply(std::move(reply)); });
      }) {
  runDialog_ = [](CDownloadDlg& dialog) { return dialog.exec(); };
  setFont(ShelfFont(12, false));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(250, 250, 250));
  setPalette(colours);

  tabList_ = new CTabListCtrl(this);
  tabList_->setGeometry(0, 0, 220, 144);
  for (int index = 0; index < kCategoryCount; ++index) tabList_->addItem(qt(std::u16string(categoryName(index))));
  checkAll_ = new ui::StripButton(this, kSkinProgram, kOrderCheckStrip, 2);
  checkAll_->setCheckable(true);
  searchEdit_ = new QLineEdit(this);
  searchEdit_->setFont(ShelfFont(13, false));
  searchEdit_->installEventFilter(this);
  searchButton_ = new ui::StripButton(this, kSkinProgram, kOrderSearchStrip, 3);
  searchButton_->setText(QStringLiteral("검색"));
  downloadButton_ = new ui::StripButton(this, kSkinProgram, kOrderDownloadStrip, 3);
  downloadButton_->setText(QStringLiteral("다운로드"));
  downloadAllButton_ = new ui::StripButton(this, kSkinProgram, kOrderDownloadAllStrip, 3);
  downloadAllButton_->setText(QStringLiteral("전체다운로드"));
  mainList_ = new COrderListCtrl(this);
  mainList_->setObjectName(QStringLiteral("orderList"));
  mainList_->setMoreButton(true);
  subList_ = new COrderListCtrl(this);
  subList_->hide();
  previousButton_ = new ui::StripButton(this, kSkinProgram, kOrderPreviousStrip, 3);
  previousButton_->setText(QStringLiteral("이전"));
  nextButton_ = new ui::StripButton(this, kSkinProgram, kOrderNextStrip, 3);
  nextButton_->setText(QStringLiteral("다음"));
  for (size_t i = 0; i < pageButtons_.size(); ++i) {
    pageButtons_[i] = new CPageBtn(this);
    pageButtons_[i]->setText(QString::number(i + 1));
    pageButtons_[i]->hide();
    // The page is read from the button's text at the time of the click, because
    // `updatePageButtons` renumbers the same buttons for each group of pages.
    connect(pageButtons_[i], &QAbstractButton::clicked, this, [this, i] { goToPage(pageButtons_[i]->text().toInt()); });
  }
  previousButton_->hide();
  nextButton_->hide();
  backButton_ = new CGoListBtn(this);
  backButton_->setText(QStringLiteral("<<"));
  backButton_->hide();
  emptyNotice_ = new CEmptyBtn(this);
  emptyNotice_->setText(kEmptyList);
  emptyNotice_->hide();

  connect(tabList_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means the list has no current row, and a row equal to `tabIndex_` is no change;
    // neither may start a query.
    if (row >= 0 && row != tabIndex_) onCategoryChanged(row);
  });
  connect(checkAll_, &QAbstractButton::clicked, this, [this](bool ticked) { onCheckAll(ticked); });
  connect(searchButton_, &QAbstractButton::clicked, this, &CSub2Dlg::onSearch);
  connect(downloadButton_, &QAbstractButton::clicked, this, &CSub2Dlg::downloadChecked);
  connect(downloadAllButton_, &QAbstractButton::clicked, this, &CSub2Dlg::downloadAll);
  connect(previousButton_, &QAbstractButton::clicked, this, &CSub2Dlg::onPrevious);
  connect(nextButton_, &QAbstractButton::clicked, this, &CSub2Dlg::onNext);
  connect(backButton_, &QAbstractButton::clicked, this, &CSub2Dlg::closeSubList);
  connect(mainList_, &COrderListCtrl::rowClicked, this,
          [this](int row, QPoint inRow) { onListClick(false, row, inRow); });
  connect(subList_, &COrderListCtrl::rowClicked, this,
          [this](int row, QPoint inRow) { onListClick(true, row, inRow); });

  // Started by `startQuery`, so the busy notice appears only for a query that takes longer than
  // the delay.
  busyTimer_.setSingleShot(true);
  connect(&busyTimer_, &QTimer::timeout, this, [this] {
    if (busy_) showBusy(-1);
  });
  layoutControls();
}

CSub2Dlg::~CSub2Dlg() {
  // The query under way is cancelled and its worker joined before the
  // controls go.
  queries_.stop();
  // The toast is opened over `window()` rather than over this widget, so it is removed here
  // explicitly.
  delete toast_;
}

ui::StripButton* CSub2Dlg::control(int id) const {
  switch (id) {
    case kIdCheckAll:
      return checkAll_;
    case kIdSearch:
      return searchButton_;
    case kIdDownload:
      return downloadButton_;
    case kIdDownloadAll:
      return downloadAllButton_;
    case kIdPrevious:
      return previousButton_;
    case kIdNext:
      return nextButton_;
    default:
      return nullptr;
  }
}

std::u16string CSub2Dlg::memberNum() const {
  const FW::RefPtr<shelf::User> user = shelf_->getUser();
  return user ? user->getMemberNum() : std::u16string();
}

// An index of -1 keeps the current tab and only sets one when the list has none. Signals are
// blocked so that moving the row does not run `onCategoryChanged` beside the refresh below. This
// does not ask whether a query is running: the new query gets a higher serial, and the older reply
// is then dropped. An open sub list stays open and is queried again.
void CSub2Dlg::selectTab(int index) {
  if (index != -1) {
    tabIndex_ = index;
    const QSignalBlocker quiet(tabList_);
    tabList_->setCurrentRow(index);
  } else if (tabList_->currentRow() < 0) {
    const QSignalBlocker quiet(tabList_);
    tabList_->setCurrentRow(tabIndex_);
  }
  refreshView(true);
}

// The search box is cleared before the query reads it, so a refresh asks for the unfiltered
// category. Unticking by `setChecked` does not emit `clicked`, so `onCheckAll` does not run and
// the rows keep their ticks.
void CSub2Dlg::refreshView(bool newQuery) {
  checkAll_->setChecked(false);
  searchEdit_->clear();
  updateControls();
  if (newQuery) {
    if (subMode_ == 1) {
      querySubList();
    } else {
      queryPage(1);
    }
  }
}

void CSub2Dlg::updateControls() {
  const bool main = subMode_ == 0;
  searchEdit_->setVisible(main);
  searchButton_->setVisible(main);
  mainList_->setVisible(main);
  subList_->setVisible(!main);
  if (main) {
    backButton_->hide();
    updatePageButtons();
  } else {
    previousButton_->hide();
    nextButton_->hide();
    for (CPageBtn* button : pageButtons_) button->hide();
    backButton_->setText(openTitle_);
    const int width = QFontMetrics(ShelfFont(13, true)).horizontalAdvance(openTitle_) + 15;
    // The title may reach to 4 pixels before the download button. With that button at x = 721 the
    // limit is 721 - 4 - 277 = 440, so a longer title gets a button of 440.
    const int limit = downloadButton_->x() - 4 - 277;
    backButton_->setGeometry(277, 18, std::min(width, limit), 13);
    backButton_->show();
  }
  downloadButton_->show();
  downloadAllButton_->show();
}

// `busy_` stays set until `showPageRows` has handled the reply. The old rows go at once, so they
// cannot be mistaken for the new page. The filter is whatever the search box holds now, on a page
// change as well as on a search.
void CSub2Dlg::queryPage(int page) {
  busy_ = true;
  mainList_->deleteAllItems();
  OrderPageRequest request;
  request.kind = OrderPageRequest::Kind::Page;
  request.item = std::u16string(categoryItemByName(tabList_->item(tabIndex_)->text().toStdU16String()));
  request.search = searchEdit_->text().toStdU16String();
  request.page = page;
  startQuery(std::move(request));
}

// The `open...` members must already describe the chosen row; `onListClick` fills them before it
// switches the mode.
void CSub2Dlg::querySubList() {
  busy_ = true;
  subList_->deleteAllItems();
  OrderPageRequest request;
  request.kind = OrderPageRequest::Kind::SubList;
  request.item = std::u16string(categoryItemByName(tabList_->item(tabIndex_)->text().toStdU16String()));
  request.bookNum = openBookNum_;
  request.serialNum = openSerialNum_;
  request.seriesNum = openSeriesNum_;
  startQuery(std::move(request));
}

void CSub2Dlg::startQuery(OrderPageRequest request) {
  // Each query takes a new number. If query 6 starts while 5 is under way, the reply to 5 no
  // longer matches `querySerial_` and is ignored.
  request.serial = ++querySerial_;
  request.memberNum = memberNum();
  queries_.add({std::move(request)}, [](const OrderPageRequest&, const OrderPageRequest&) { return false; });
  busyTimer_.start(400);
}

void CSub2Dlg::onReply(OrderPageReply reply) {
  // A reply to a query that a later one replaced is dropped.
  if (reply.serial != querySerial_) return;
  // A dropped reply must leave the timer and `busy_` alone, since both belong to the newer query;
  // only the matching reply gets here.
  busyTimer_.stop();
  switch (reply.kind) {
    case OrderPageRequest::Kind::Page:
      showPageRows(reply);
      break;
    case OrderPageRequest::Kind::SubList:
      showSubRows(reply);
      break;
    case OrderPageRequest::Kind::All:
      // The waiting notice is taken down first, or it would hide the refusal shown next.
      hideToast();
      if (reply.storeUnreached) showToast(ui::StoreUnreachableText(), CToast::kRefusalDuration);
      // `busy_` is still set while the dialog runs, so clicks that reach this page meanwhile start
      // no second query.
      if (reply.count > 0 && reply.rows) {
        runListQuery(std::move(*reply.rows), true, std::u16string(categoryItem(tabIndex_, ItemUse::All)), false);
      }
      busy_ = false;
      break;
  }
}

// A count of zero and an unreached store end alike, with a notice, no pages and a list of no
// height. Otherwise the page numbers are stored before `updatePageButtons` reads them.
void CSub2Dlg::showPageRows(OrderPageReply& reply) {
  totalCount_ = reply.count;
  if (reply.count <= 0 || reply.storeUnreached) {
    showListNotice(reply.storeUnreached);
    pageCount_ = 0;
    currentPage_ = 0;
    updatePageButtons();
    mainList_->deleteAllItems();
    layoutList(mainList_, QRect(kListLeft, kListTop, width() - kListLeft, 0));
  } else {
    emptyNotice_->hide();
    pageCount_ = pageCountFor(reply.count);
    currentPage_ = reply.page;
    if (!reply.rows) {
      mainList_->hide();
    } else {
      mainList_->setRows(std::move(*reply.rows));
      if (subMode_ == 0) mainList_->show();
      // Comes after `setRows`, because `layoutList` takes the list's height from its row count.
      layoutControls();
    }
    updatePageButtons();
  }
  hideToast();
  // Must follow `hideToast`, which would otherwise remove this message at once.
  tellLibraryUnread(reply);
  busy_ = false;
}

// Here missing rows, not the count, bring up the notice; the paging state of the main list is left
// as it was.
void CSub2Dlg::showSubRows(OrderPageReply& reply) {
  if (!reply.rows) {
    showListNotice(reply.storeUnreached);
    subList_->hide();
  } else {
    emptyNotice_->hide();
    subList_->setRows(std::move(*reply.rows));
    layoutControls();
  }
  hideToast();
  tellLibraryUnread(reply);
  busy_ = false;
}

void CSub2Dlg::tellLibraryUnread(const OrderPageReply& reply) {
  if (reply.libraryUnread != SQLiteFailure::None)
    showToast(QString::fromStdU16String(LibraryReadFailureText(reply.libraryUnread)), CToast::kRefusalDuration);
}

void CSub2Dlg::showListNotice(bool storeUnreached) {
  // The text is set before the layout, which sizes the notice by its size hint.
  emptyNotice_->setText(storeUnreached ? ui::StoreUnreachableText() : kEmptyList);
  layoutControls();
  emptyNotice_->show();
}

// `row.first` is exclusive and `row.last` inclusive: 10 and 20 stand for pages 11 to 20. The
// widths are added up first so that the whole row can be centred right of the tabs. Three 23-pixel
// buttons make 3 * 25 - 2 = 73, and in a 900-pixel window they start at 221 + (679 - 73) / 2 =
// 524.
void CSub2Dlg::updatePageButtons() {
  const PageRow row = pageRowFor(currentPage_, pageCount_);
  if (subMode_ != 0 || row.last <= row.first) {
    previousButton_->hide();
    nextButton_->hide();
    for (CPageBtn* button : pageButtons_) button->hide();
    return;
  }
  const QFontMetrics metrics(font());
  std::vector<int> widths;
  int total = 0;
  for (int page = row.first + 1; page <= row.last; ++page) {
    widths.push_back(std::max(23, metrics.horizontalAdvance(QString::number(page)) + 8));
    total += widths.back() + 2;
  }
  // Takes off the gap counted after the last number, where no further number follows.
  total -= 2;
  if (row.previous) total += 41 + 5;
  if (row.next) total += 41 + 5;
  const int top = height() - 42;
  int x = kListLeft + (width() - kListLeft - total) / 2;
  previousButton_->setVisible(row.previous);
  if (row.previous) {
    previousButton_->setGeometry(x, top, 41, 23);
    x += 41 + 5;
  }
  for (size_t i = 0; i < pageButtons_.size(); ++i) {
    CPageBtn* button = pageButtons_[i];
    const int page = row.first + 1 + static_cast<int>(i);
    // Buttons beyond the group's last page are hidden; `widths` has no entry for them, so this
    // test must come before it is read.
    if (page > row.last) {
      button->hide();
      continue;
    }
    button->setText(QString::number(page));
    button->setSelected(page == currentPage_, false);
    button->setGeometry(x, top, widths[i], 23);
    button->show();
    button->update();
    x += widths[i] + 2;
  }
  nextButton_->setVisible(row.next);
  // `x` already includes the 2-pixel gap after the last number, which is swapped for the 5-pixel
  // gap used beside the previous button.
  if (row.next) nextButton_->setGeometry(x - 2 + 5, top, 41, 23);
}

// A list that fits is made only as high as its rows, and a longer one gets the area and scrolls.
// In an area of 488 pixels, 3 rows give a height of 303, while 5 rows need 505 and get 488. It has
// to run again whenever the row count changes.
void CSub2Dlg::layoutList(COrderListCtrl* list, const QRect& area) {
  const int rowsHeight = list->rowCount() * COrderListCtrl::kRowHeight;
  const QRect place = rowsHeight > area.height() ? area : QRect(area.left(), area.top(), area.width(), rowsHeight);
  if (list->geometry() != place) list->setGeometry(place);
}

void CSub2Dlg::layoutControls() {
  const int w = width();
  const int h = height();
  checkAll_->setGeometry(236, 16, 18, 18);
  searchEdit_->setGeometry(267, 10, 185, 30);
  searchButton_->setGeometry(452, 10, 42, 30);
  downloadButton_->setGeometry(w - 114 - 65, 10, 65, 30);
  downloadAllButton_->setGeometry(w - 15 - 92, 10, 92, 30);
  // The bottom 61 pixels are left for the paging row; the sub list has no paging and runs to the
  // bottom edge. At a height of 600 the areas are 488 and 549 high. The clamp keeps a very low
  // window from giving a negative height.
  const QRect mainArea(kListLeft, kListTop, w - kListLeft, std::max(0, h - 61 - kListTop));
  const QRect subArea(kListLeft, kListTop, w - kListLeft, std::max(0, h - kListTop));
  layoutList(mainList_, mainArea);
  layoutList(subList_, subArea);
  // The empty list's one line has its box of 221 x 21; a longer notice
  // grows it to its lines.
  const QSize notice = emptyNotice_->sizeHint().expandedTo(QSize(221, 21));
  emptyNotice_->setGeometry(mainArea.left() + (mainArea.width() - notice.width()) / 2,
                            mainArea.top() + (mainArea.height() - notice.height()) / 2, notice.width(),
                            notice.height());
  if (subMode_ == 0) updatePageButtons();
}

void CSub2Dlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() > 0 && height() > 0) layoutControls();
}

void CSub2Dlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(250, 250, 250));
  painter.fillRect(QRect(220, 0, 1, height()), QColor(181, 181, 180));
  painter.fillRect(QRect(kListLeft, 50, width() - kListLeft, 1), QColor(180, 180, 180));
  // Lies directly under the main list's area; a sub list long enough to reach it covers it.
  painter.fillRect(QRect(kListLeft, height() - 61, width() - kListLeft, 1), QColor(180, 180, 180));
}

bool CSub2Dlg::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the search box searches, when there is something to search.
  if (watched == searchEdit_ && event->type() == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && searchEdit_->isVisible() && !searchEdit_->text().isEmpty()) {
      onSearch();
      // Returning true keeps the key from the edit box. With an empty box Enter passes on as
      // usual, so the notice about a missing search word comes only from the button.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// True means the notice has been shown and the caller must return without changing anything.
bool CSub2Dlg::refuseWhenBusy() {
  if (!busy_) return false;
  showBusy(1000);
  return true;
}

// The tab list has already moved when this is called, so a refused change has to be undone, with
// signals blocked to avoid a second call. Otherwise the marked tab would differ from `tabIndex_`,
// which the queries use. An accepted change also leaves the sub list.
void CSub2Dlg::onCategoryChanged(int index) {
  if (busy_) {
    showBusy(1000);
    const QSignalBlocker quiet(tabList_);
    tabList_->setCurrentRow(tabIndex_);
    return;
  }
  tabIndex_ = index;
  subMode_ = 0;
  refreshView(true);
}

void CSub2Dlg::onSearch() {
  if (refuseWhenBusy()) return;
  if (searchEdit_->text().isEmpty()) {
    showToast(kEmptySearch, 1000);
    return;
  }
  queryPage(1);
}

void CSub2Dlg::goToPage(int page) {
  if (refuseWhenBusy()) return;
  queryPage(page);
}

void CSub2Dlg::onPrevious() { goToPage(previousGroupPage(currentPage_)); }

void CSub2Dlg::onNext() { goToPage(nextGroupPage(currentPage_)); }

// The check box covers x 15 to 32 and y 41 to 58 of the row and is tested first, in both lists.
// The "more" button counts only in the main list and only for a row with a file list address.
void CSub2Dlg::onListClick(bool subList, int row, QPoint inRow) {
  if (refuseWhenBusy()) return;
  COrderListCtrl* list = subList ? subList_ : mainList_;
  if (row < 0 || row >= list->rowCount()) return;
  // The tick is kept in the order object itself, which is where `downloadChecked` looks for it.
  OrderDTO& order = *list->rows()[size_t(row)];
  if (QRect(15, 41, 18, 18).contains(inRow)) {
    order.setChecked(!order.isChecked());
    list->redrawRow(row);
    return;
  }
  if (subList) return;
  const QRect rowBox(0, 0, list->rowRect(row).width(), COrderListCtrl::kRowHeight);
  if (COrderListCtrl::moreRect(rowBox).contains(inRow) && !order.getFileListUrl().empty()) {
    // These are copied before `refreshView`, which puts the title on the back button and sends the
    // numbers with the query.
    openTitle_ = qt(order.getTitle());
    openBookNum_ = order.getBookNum();
    openSeriesNum_ = order.getSeriesNum();
    openSerialNum_ = order.getSerialNum();
    subMode_ = 1;
    refreshView(true);
  }
}

void CSub2Dlg::closeSubList() {
  subMode_ = 0;
  // No query is needed: the main list kept its rows while it was hidden.
  refreshView(false);
}

// Reaches only the rows loaded in the visible list, not the other pages of the category.
void CSub2Dlg::onCheckAll(bool ticked) {
  COrderListCtrl* list = subMode_ == 1 ? subList_ : mainList_;
  for (const auto& row : list->rows()) row->setChecked(ticked);
  list->viewport()->update();
}

void CSub2Dlg::downloadChecked() {
  if (refuseWhenBusy()) return;
  busy_ = true;
  const std::u16string item(categoryItem(tabIndex_, ItemUse::Checked));
  DTOList<OrderDTO> ticked;
  // Ticks do not carry over from page to page, because `queryPage` empties the list before loading
  // the next one.
  for (const auto& row : (subMode_ == 1 ? subList_ : mainList_)->rows()) {
    if (row->isChecked()) ticked.push_back(row);
  }
  if (ticked.empty()) {
    showToast(kNothingTicked, 1000);
    busy_ = false;
    return;
  }
  // Unlike the other downloads, this one calls `handOver_` even when the dialog collected nothing.
  runListQuery(std::move(ticked), subMode_ == 0, item, true);
  busy_ = false;
}

// In the sub list the rows are already here, so the dialog runs directly and `busy_` is cleared on
// return. For a category `busy_` stays set on return and is cleared in `onReply`.
void CSub2Dlg::downloadAll() {
  if (refuseWhenBusy()) return;
  if (subMode_ == 1) {
    busy_ = true;
    if (subList_->rowCount() > 0) runListQuery(subList_->rows(), false, {}, false);
    busy_ = false;
    return;
  }
  // The count and the whole category come from the store on the worker;
  // the reply runs the list query dialog.
  busy_ = true;
  OrderPageRequest request;
  request.kind = OrderPageRequest::Kind::All;
  request.item = std::u16string(categoryItem(tabIndex_, ItemUse::All));
  request.search = searchEdit_->text().toStdU16String();
  startQuery(std::move(request));
}

// Blocks until the dialog ends. `collected` refers to a list owned by the dialog, so it is handed
// over while the dialog still exists. Books collected before some could not be written are still
// handed over, and the message about the failure comes last.
void CSub2Dlg::runListQuery(DTOList<OrderDTO> rows, bool expand, std::u16string item, bool handOverEmpty) {
  CDownloadDlg dialog(window());
  dialog.setRows(shelf_, std::move(rows), expand, std::move(item));
  runDialog_(dialog);
  const DTOList<BookDTO>& collected = dialog.getCollected();
  if ((handOverEmpty || !collected.empty()) && handOver_) handOver_(collected);
  if (const std::u16string notWritten = dialog.notWrittenText(); !notWritten.empty())
    showToast(QString::fromStdU16String(notWritten), CToast::kRefusalDuration);
}

void CSub2Dlg::showToast(const QString& text, int milliseconds) {
  CToast::showNotice(toast_, window(), text, milliseconds);
}

// A toast already in view is left alone, so repeated clicks do not restart it and a refusal is not
// replaced by the busy text.
void CSub2Dlg::showBusy(int milliseconds) {
  if (toast_ && toast_->isVisible()) return;
  showToast(kBusyText, milliseconds);
}

void CSub2Dlg::hideToast() {
  if (toast_) toast_->hide();
}

}  // namespace lumeno::shelfapp
