// `DownloaderPanel`: the content of the bulk downloader's window below its
// title strip.  It shows one view at a time: the log-in, the catalogue's
// tab strip with the product list of the current tab, and the progress of a
// download or device copy with its log, then the finished state.
//
// Store requests (the log-in, a tab's list) run on request threads and
// the jobs on the job's worker; both hand their results to the window's
// thread as posted tasks, and the panel stops and joins them before it
// goes, so nothing they post can reach a panel that no longer exists.  A
// new request (another tab while a list still loads) cancels the one
// before and takes its place without waiting for it; only the newest
// request's answer is shown.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "fetchery/downloader_paths.h"
#include "fetchery/login_settings.h"
#include "fetchery/product_entry.h"
#include "fetchery/product_listing.h"
#include "fetchery/store_access.h"
#include "fetchery/transfer_job.h"
#include "product_list_items.h"
#include "shelf/w618_device.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumeno::fetchery {

class SkinPushButton;

// What the panel needs from outside: message boxes and the web browser
// (tests record them instead).
struct PanelHost {
  std::function<void(const QString& caption, const QString& text)> showError;
  std::function<void(const QString& url)> openUrl;
};
PanelHost DefaultPanelHost(QWidget* owner);

enum class PanelView { Login = 0, List = 1, Downloading = 2, Copying = 3, Finished = 4 };

// Control identifiers.
inline constexpr int kActionButton = 10100;
inline constexpr int kUnfinishedButton = 10101;
inline constexpr int kSelectAllButton = 10102;
inline constexpr int kDeviceCopyButton = 10103;
inline constexpr int kProductList = 10200;
inline constexpr int kFilterAll = 10301;
inline constexpr int kFilterBooks = 10302;
inline constexpr int kFilterSerials = 10303;
inline constexpr int kAdultLink = 10401;

class DownloaderPanel : public QWidget {
  Q_OBJECT

 public:
  DownloaderPanel(const DownloaderPaths& paths, PanelHost host, QWidget* parent = nullptr);
  ~DownloaderPanel() override;

  // Stops a running job and the request thread and waits for both.
  void shutdown();

  PanelView view() const { return view_; }
  // True while a store request runs (the view waits for its answer).
  bool busy() const { return busy_; }
  // The note saying how long the store asked to wait; hidden while none waits.
  QLabel* waitNote() const { return waitNote_; }
  StoreAccess& store() { return store_; }
  int currentTab() const { return currentTab_; }
  QTreeWidget* productList() const { return list_; }
  QString logText() const;

  // The actions behind the controls (also for tests).
  void onAction();
  void login();
  void selectTab(int shown);
  void onFilter(int filter);
  void selectUnfinished();
  void selectAll();
  void startDownload();
  void startCopy();
  void stop();
  void showListView();
  void onListDoubleClick(QTreeWidgetItem* item);
  void sortByColumn(int column);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  class JobReports;

  void createLoginControls();
  void createListControls();
  void createProgressControls();
  void setView(PanelView view);
  void rebuildList();
  void fillList(ProductListing listing, QList<QTreeWidgetItem*> lines);
  void refreshListControls();
  std::u16string currentTabName() const;
  QRect tabRect(int shown) const;
  // Runs work on a request thread and what it answers on the window's
  // thread, unless a newer request was started meanwhile.
  // The work gets the request's stop token and its store ticket
  // (StoreAccess::requestTicket), both ended by a newer request.
  void runRequest(std::function<std::function<void()>(std::stop_token, uint64_t)> work);
  void requestEnded(int number);
  // Shows or hides the wait note by what the store asked for; polled while
  // a request or a job runs.
  void showStoreWait();
  void placeWaitNote();
  // Shows the progress view for a new job.
  TransferJob& beginJob(PanelView view);
  void jobEnded();
  std::vector<ProductEntry> checkedEntries(bool downloadedOnly) const;

  const DownloaderPaths& paths_;
  PanelHost host_;
  PanelView view_ = PanelView::Login;
  LoginSettings settings_;
  StoreAccess store_;
  shelf::W618Device device_;
  int currentTab_ = 0;  // a store tab index
  bool merge_ = true;
  bool busy_ = false;
  bool unfinishedFlag_ = false;
  bool allFlag_ = false;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  std::vector<ProductEntry> entries_;
  int listedProducts_ = 0;  // the store's count behind entries_

  // Log-in view.
  QComboBox* site_ = nullptr;
  QLineEdit* userId_ = nullptr;
  QLineEdit* password_ = nullptr;
  QCheckBox* rememberId_ = nullptr;
  SkinPushButton* loginButton_ = nullptr;
  // List view.
  SkinPushButton* unfinishedButton_ = nullptr;
  SkinPushButton* selectAllButton_ = nullptr;
  SkinPushButton* downloadButton_ = nullptr;
  SkinPushButton* copyButton_ = nullptr;
  QRadioButton* filters_[3] = {};
  QTreeWidget* list_ = nullptr;
  QLabel* adultLink_ = nullptr;
  // Progress views.
  QLabel* bookTitle_ = nullptr;
  QProgressBar* bookBar_ = nullptr;
  QProgressBar* overallBar_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  SkinPushButton* stopButton_ = nullptr;
  SkinPushButton* backButton_ = nullptr;

  // The store's asked-for wait, while a request or a job runs.
  QLabel* waitNote_ = nullptr;
  QTimer* waitPoll_ = nullptr;
  int waitSeconds_ = 0;

  std::unique_ptr<JobReports> reports_;
  std::unique_ptr<TransferJob> job_;
  // Request threads by number; the last is the one whose answer counts.
  std::map<int, std::jthread> requests_;
  int lastRequest_ = 0;
};

}  // namespace lumeno::fetchery
