// `CMainDlg`: the bulk downloader's one window, 564 x 459 pixels with a
// title strip of its own drawn along the top (drag it to move the window;
// its two boxes minimise and close it) and the `DownloaderPanel` below.
// Closing the window stops a running job and waits for it.
#pragma once

#include <QWidget>

#include "downloader_panel.h"
#include "fetchery/downloader_paths.h"

namespace lumeno::fetchery {

inline constexpr int kWindowWidth = 564;
inline constexpr int kWindowHeight = 459;
inline constexpr int kTitleStripHeight = 26;
inline constexpr std::u16string_view kWindowCaption = u"Fetchery";

class CMainDlg : public QWidget {
 public:
  explicit CMainDlg(PanelHost host = {});
  ~CMainDlg() override;

  DownloaderPanel& panel() { return *panel_; }
  const DownloaderPaths& paths() const { return paths_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Whether a point of the window is over the title strip's close box.
  bool OverCloseBox(QPoint at) const;

  DownloaderPaths paths_;
  DownloaderPanel* panel_;
  QPoint dragOffset_;
  bool dragging_ = false;
};

}  // namespace lumeno::fetchery
