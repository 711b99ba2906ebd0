// `CChildDlg`: the toolbar panel across the top of the reader's main window
// with the window buttons, the book commands (library or device copy,
// contents, search, scraps, single page, settings, bookmark, wide view), the
// logo and, in the wide view, the book's title.  It turns clicks and its
// shortcut keys into calls on the main window (ToolbarOwner), the reading
// host and the current player, passes other keys and the wheel to the main
// window, and drags the window when pressed elsewhere.  Where everything
// sits and shows comes from toolbar_layout.h.
#pragma once

#include <QWidget>
#include <map>
#include <memory>

#include "reader_toolbar/device_copy.h"
#include "reader_toolbar/toolbar_layout.h"
#include "reader_toolbar/toolbar_owner.h"

class QLabel;

namespace lumeno::ui {
class CBitmapButtonTrans;
}

namespace Qorin {

class CChildDlg : public QWidget {
 public:
  explicit CChildDlg(ToolbarOwner& owner);
  ~CChildDlg() override;

  // Places the toolbar at the top of the main window and lays it out.
  void OnInitDialog();
  // Adapts the buttons to the book that has just opened.
  void UpdateForPlayer();
  void SetMaximisedLook(bool maximised);
  void SetCompact(bool compact);
  // Places the toolbar for the main window's client width.
  void PlaceInWindow(int clientWidth);
  // Runs one of the toolbar's commands, as a click on its button does.
  void OnCommand(int id);

  int32_t SinglePageState() const { return singlePageState_; }
  bool IsWide() const { return wide_; }
  bool IsCompact() const { return compact_; }
  lumeno::ui::CBitmapButtonTrans* Button(int id) const;
  QLabel* TitleLabel() const { return title_; }
  // The device library's path; tests point it elsewhere.
  void SetDeviceLibraryPath(std::function<std::u16string()> path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool PreTranslateMessage(QEvent* event);
  void LayoutButtons();
  void ShowSinglePageLook(bool twoPageView);
  void OnLibrary();
  void OnSinglePage();
  void OnWideView();
  void OnDeviceCopy();
  bool TwoPageViewFor(int32_t viewKind) const;

  ToolbarOwner& owner_;
  std::map<int, lumeno::ui::CBitmapButtonTrans*> buttons_;
  QLabel* logo_ = nullptr;
  QLabel* title_ = nullptr;
  int32_t singlePageState_ = 1;
  bool twoPageLook_ = false;
  bool wide_ = false;
  bool compact_ = false;
  bool maximisedLook_ = false;
  std::function<std::u16string()> deviceLibraryPath_;
  std::unique_ptr<DeviceBookCopier> deviceCopier_;  // made on first use
};

}  // namespace Qorin
