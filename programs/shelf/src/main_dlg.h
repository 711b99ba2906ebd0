// `CMainDlg`: the one top-level window of the shelf, "Vantiro 내서재".  It
// owns the shelf data object for the run and shows a top bar with the
// logo, a tab strip with the library and order-list tabs and the settings
// and portal menus, and below them the area of the current view.  It
// serves the messages other programs send it by its caption: a command
// line, whose `url` downloads a store list into the library or completes a
// web log-in; a request to come to the front.
//
// Every command line is read on its own: keys of an earlier one never act
// again.  List downloads run on workers the window joins when it closes.
#pragma once

#include <QStackedWidget>
#include <QWidget>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "db/library_records.h"
#include "db/ref_count.h"
#include "links/store_links.h"
#include "shelf/auto_free_task.h"
#include "shelf/vantiro_shelf.h"
#include "shelfapp/launcher.h"
#include "shelfapp/shelf_links.h"

namespace lumeno::ui {
class StripButton;
class WindowMessageRelay;
}  // namespace lumeno::ui

namespace lumeno::shelfapp {

class CLoginDlg;
class CToast;
class CSub1Dlg;
class CSub2Dlg;

enum MainControl : int {
  kIdLibraryTab = 1023,
  kIdOrderTab = 1024,
  kIdSettings = 1025,
  kIdPortal = 1026,
};

// The Config menu's and the Portal menu's commands.
enum MenuCommand : int {
  kCmdSettings = 32795,
  kCmdGuide = 32796,
  kCmdFreeBooks = 32797,
  kCmdOpenFile = 32798,
  kCmdLogout = 32799,
  kCmdLogin = 32800,
  kCmdStore = 32805,
  kCmdWebNovel = 32806,
  kCmdWebtoon = 32807,
  kCmdLibrary = 32808,
};

inline constexpr int kLibraryView = 0;
inline constexpr int kOrderView = 1;

class CMainDlg : public QWidget {
  Q_OBJECT
 public:
  // Runs a log-in dialog modally; its result.  The window's own unless a
  // test replaces it.
  using LoginRunner = std::function<int(CLoginDlg&)>;

  CMainDlg();
  ~CMainDlg() override;

  void setCommandLine(std::u16string_view commandLine) { startCommandLine_ = commandLine; }
  // Makes the data object, migrates on the first start, lays the window
  // out, starts serving messages and acts on the start command line; false
  // when the data object could not be made.
  bool onInitDialog(bool serveMessages = true, bool migrate = true);

  FW::RefPtr<shelf::VantiroShelf> getShelf() const { return shelf_; }
  bool openBookFile(std::u16string_view path) { return launcher_.startReaderWithFile(path); }
  bool openAudioBookFile(std::u16string_view path) { return launcher_.startAudioBookWithFile(path); }
  bool openBookUrl(std::u16string_view address) { return launcher_.startReaderWithOpen(address); }
  bool openAudioBookUrl(std::u16string_view address) { return launcher_.startAudioBookWithOpen(address); }
  // Opens a store page ("/mRoute.asp?…") in the web browser.
  void openWebPage(std::u16string_view path);
  void switchView(int view, int listIndex);
  // Shows the library view and queues the records handed over by the
  // order list for download.
  void switchView(int view, int listIndex, const DTOList<BookDTO>& records);
  int currentView() const { return currentView_; }

  // A command line another program handed over.
  void onCopyData(std::u16string_view commandLine);
  bool runLogin(std::u16string_view returnAddress);
  void setLoginRunner(LoginRunner runner) { runLoginDialog_ = std::move(runner); }
  void logout();
  void showToast(const QString& text, int milliseconds);
  void onConfigCommand(int command);
  void onPortalCommand(int command);
  // Adds an EPUB file to the library (the "파일 열어보기" entry's step after
  // the file was chosen); any other file does nothing.
  void importLocalFile(std::u16string_view path);
  // The entries of the Config (1) or Portal (2) menu, as they would show.
  std::vector<int> menuCommands(int menuKind) const;

  LoginTokens& loginTokens() { return loginTokens_; }
  CToast* toast() const { return toast_; }
  CSub1Dlg* libraryView() const { return libraryView_; }
  CSub2Dlg* orderView() const { return orderView_; }
  ui::StripButton* tabButton(int view) const { return view == kOrderView ? orderTab_ : libraryTab_; }
  ui::StripButton* settingsButton() const { return settingsButton_; }
  ui::StripButton* portalButton() const { return portalButton_; }
  // Waits until every list download started so far has ended (tests).
  void waitForListDownloads();
  // The rows the list downloads added, not yet handed to the library view.
  size_t pendingDownloadCount();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void reportDamagedLibrary();
  void actOnUrl(std::u16string_view url);
  void applyLoginResult(std::u16string_view url);
  void startListDownload(std::u16string address);
  void listDownloadThread(const std::u16string& address);
  // `refusedPreviews`: the list's previews not opened for being on no
  // store host; `notWritten`: why the list's books were not merged, told
  // before the previews.
  void onListReady(int refusedPreviews, const QString& notWritten);
  void onTabButton(int id);
  void showMenu(int menuKind, QPoint clientPoint);
  void getFreeBooks();
  void openLocalFile();
  void updateTabImages();
  void layoutControls();

  std::u16string startCommandLine_;
  FW::RefPtr<shelf::VantiroShelf> shelf_;
  Launcher launcher_;
  StoreHosts storeHosts_;
  LoginTokens loginTokens_;
  std::unique_ptr<ui::WindowMessageRelay> relay_;
  std::unique_ptr<CLoginDlg> loginDialog_;
  LoginRunner runLoginDialog_;
  // Every free-book task of the run: each is joined when the window goes,
  // never on a later menu use, so the window never waits on the store.
  std::vector<std::unique_ptr<shelf::AutoFreeTask>> freeBookTasks_;
  CToast* toast_ = nullptr;
  ui::StripButton* libraryTab_ = nullptr;
  ui::StripButton* orderTab_ = nullptr;
  ui::StripButton* settingsButton_ = nullptr;
  ui::StripButton* portalButton_ = nullptr;
  QStackedWidget* content_ = nullptr;
  CSub1Dlg* libraryView_ = nullptr;
  CSub2Dlg* orderView_ = nullptr;
  int currentView_ = kLibraryView;

  // Stopped when the window closes: ends the list downloads' requests.
  std::stop_source closing_;
  std::mutex listMutex_;
  std::vector<std::thread> listThreads_;
  // What the list downloads merged, for the library view to download.
  DTOList<BookDTO> pendingDownloads_;
};

}  // namespace lumeno::shelfapp
