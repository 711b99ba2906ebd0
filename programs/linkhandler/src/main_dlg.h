// CMainDlg: the link handler's one window.  It is never shown in the normal
// case: the link is handled on a worker thread while the window stays
// hidden, the messages the outcome carries are shown, and the program ends.
// Only a debug request ("op=debug" in the link) leaves the window open,
// with the report in its edit control, until OK or close.
#pragma once

#include <QDialog>
#include <QEvent>

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "linkhandler/link_dispatcher.h"

class QPlainTextEdit;
class QPushButton;

namespace lumeno::linkhandler {

class CMainDlg : public QDialog {
 public:
  // Control identifiers.
  static constexpr int IDOK = 1;
  static constexpr int IDCANCEL = 2;
  static constexpr int IDC_REPORT = 1000;
  // Posted to itself to handle the link (the window's "dispatch" message).
  static constexpr QEvent::Type kDispatchLinkEvent = QEvent::Type(1025);
  // Posted by the worker once the link has been handled.
  static constexpr QEvent::Type kLinkHandledEvent = QEvent::Type(1026);

  // Shows one message to the user and returns once it has been seen.
  using MessagePresenter = std::function<void(QWidget* owner, const QString& text)>;

  CMainDlg(std::u16string link, LinkHandlerHost& host, StoreHosts hosts, MessagePresenter showMessage = {});
  ~CMainDlg() override;

  // Starts handling the link.  The application's event loop then ends with
  // 0 when the window closed without being shown, else with the identifier
  // of the button that closed it.
  void start();

  QPlainTextEdit* reportControl() const { return report_; }

 protected:
  bool event(QEvent* event) override;
  void done(int result) override;

 private:
  void dispatchLink();
  void finishLink(const LinkOutcome& outcome);

  std::u16string link_;
  LinkHandlerHost& host_;
  StoreHosts hosts_;
  MessagePresenter showMessage_;
  QPushButton* okButton_ = nullptr;
  QPlainTextEdit* report_ = nullptr;
  std::thread worker_;
  std::optional<LinkOutcome> outcome_;  // written by the worker, read after its event
};

}  // namespace lumeno::linkhandler
