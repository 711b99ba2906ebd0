// `CSub2Dlg`: the shelf's order list, the main window's second page.  It
// lists what the signed-in member bought, owns for ten years, rents or
// follows as web novels, fifty items a page, straight from the store, and
// locks the items whose files are all in the library already.  The user
// ticks items, opens an item that groups several files to tick among its
// files, searches, pages, and downloads the ticked items or the whole
// category: the list query dialog merges them into the library, and the
// main window hands the new records to the library view for download.
//
// Store queries run on the view's query worker (the count and the
// whole-category list too), each request carrying the category, search
// text, page and opened item it is for; replies come back as tasks on the
// window thread.  While a query or a download runs the view is busy: any
// command then only shows the busy notice.  Destroying the view cancels
// the query under way and joins the worker.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <stop_token>

#include "db/dto_list.h"
#include "db/order_record.h"
#include "shelf/vantiro_shelf.h"
#include "shelf/worker_queue.h"
#include "shelfapp/order_page_query.h"

class QLineEdit;

namespace lumeno::ui {
class StripButton;
}

namespace lumeno::shelfapp {

class CDownloadDlg;
class CEmptyBtn;
class CGoListBtn;
class COrderListCtrl;
class CPageBtn;
class CTabListCtrl;
class CToast;

inline constexpr int kOrderSearchStrip = 293;
inline constexpr int kOrderDownloadStrip = 294;
inline constexpr int kOrderDownloadAllStrip = 295;
inline constexpr int kOrderPreviousStrip = 296;
inline constexpr int kOrderNextStrip = 297;

class CSub2Dlg : public QWidget {
  Q_OBJECT
 public:
  enum Control : int {
    kIdTabList = 1060,
    kIdCheckAll = 1054,
    kIdSearchEdit = 1055,
    kIdSearch = 1056,
    kIdDownload = 1057,
    kIdDownloadAll = 1058,
    kIdMainList = 1059,
    kIdSubList = 1079,
    kIdPrevious = 1066,
    kIdFirstPage = 1067,
    kIdNext = 1077,
    kIdBack = 1080,
    kIdEmpty = 1109,
  };
  // Hands collected records on (the main window's switch to the library
  // view); runs a list query dialog modally (tests replace it).
  using HandOver = std::function<void(const DTOList<BookDTO>& records)>;
  using DialogRunner = std::function<int(CDownloadDlg&)>;

  CSub2Dlg(QWidget* parent, FW::RefPtr<shelf::VantiroShelf> shelf, HandOver handOver);
  ~CSub2Dlg() override;

  // Selects a category (-1 keeps the current one) and queries again.
  void selectTab(int index);
  void setDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }

  // The commands, as the controls run them.
  void onCategoryChanged(int index);
  void onSearch();
  void goToPage(int page);
  void onPrevious();
  void onNext();
  void onListClick(bool subList, int row, QPoint inRow);
  void closeSubList();
  void onCheckAll(bool ticked);
  void downloadChecked();
  void downloadAll();

  bool isBusy() const { return busy_; }
  int tabIndex() const { return tabIndex_; }
  int subMode() const { return subMode_; }
  int currentPage() const { return currentPage_; }
  int pageCount() const { return pageCount_; }
  int totalCount() const { return totalCount_; }
  COrderListCtrl* mainList() const { return mainList_; }
  COrderListCtrl* subList() const { return subList_; }
  CTabListCtrl* tabList() const { return tabList_; }
  QLineEdit* searchEdit() const { return searchEdit_; }
  CPageBtn* pageButton(int index) const { return pageButtons_[size_t(index)]; }
  ui::StripButton* control(int id) const;
  CEmptyBtn* emptyNotice() const { return emptyNotice_; }
  CGoListBtn* backButton() const { return backButton_; }
  CToast* toast() const { return toast_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshView(bool newQuery);
  void updateControls();
  void queryPage(int page);
  void querySubList();
  void startQuery(OrderPageRequest request);
  void onReply(OrderPageReply reply);
  void showPageRows(OrderPageReply& reply);
  void showSubRows(OrderPageReply& reply);
  // Tells that the library could not be read to mark the rows (they show
  // locked then).
  void tellLibraryUnread(const OrderPageReply& reply);
  // The notice in place of a list with no rows: an empty list, or a store
  // that could not be reached.
  void showListNotice(bool storeUnreached);
  void runListQuery(DTOList<OrderDTO> rows, bool expand, std::u16string item, bool handOverEmpty);
  void updatePageButtons();
  void layoutControls();
  void layoutList(COrderListCtrl* list, const QRect& area);
  std::u16string memberNum() const;
  void showToast(const QString& text, int milliseconds);
  void showBusy(int milliseconds);
  void hideToast();
  // The busy notice instead of a command; true when busy.
  bool refuseWhenBusy();

  FW::RefPtr<shelf::VantiroShelf> shelf_;
  HandOver handOver_;
  DialogRunner runDialog_;
  CTabListCtrl* tabList_ = nullptr;
  ui::StripButton* checkAll_ = nullptr;
  QLineEdit* searchEdit_ = nullptr;
  ui::StripButton* searchButton_ = nullptr;
  ui::StripButton* downloadButton_ = nullptr;
  ui::StripButton* downloadAllButton_ = nullptr;
  COrderListCtrl* mainList_ = nullptr;
  COrderListCtrl* subList_ = nullptr;
  ui::StripButton* previousButton_ = nullptr;
  std::array<CPageBtn*, 10> pageButtons_{};
  ui::StripButton* nextButton_ = nullptr;
  CGoListBtn* backButton_ = nullptr;
  CEmptyBtn* emptyNotice_ = nullptr;
  CToast* toast_ = nullptr;
  QTimer busyTimer_;

  int tabIndex_ = 0;
  int subMode_ = 0;
  bool busy_ = false;
  int pageCount_ = 0;
  int currentPage_ = 0;
  int totalCount_ = 0;
  std::u16string openBookNum_;
  std::u16string openSerialNum_;
  std::u16string openSeriesNum_;
  QString openTitle_;
  uint64_t querySerial_ = 0;
  // Last: its worker is stopped (its request cancelled) and joined first.
  shelf::WorkerQueue<OrderPageRequest> queries_;
};

}  // namespace lumeno::shelfapp
