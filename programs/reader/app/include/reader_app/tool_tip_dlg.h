// `CToolTipDlg`: the small panel of three skinned buttons (highlight, memo,
// search) the main window shows beside a text selection or a highlight in an
// EPUB or KPC book.  The main window gives it its place (beside the
// selection, never over it) and the selection.  Keys and the wheel that
// reach it go to the main window.
#pragma once

#include <QWidget>
#include <cstdint>

namespace lumeno::ui {
class CBitmapButtonTrans;
}

namespace Qorin {

class CLumenoDlg;

class CToolTipDlg : public QWidget {
 public:
  explicit CToolTipDlg(CLumenoDlg& main);

  // The top-left corner it shows at.
  void SetPoint(QPoint point) { point_ = point; }
  void SetSelection(int32_t start, int32_t end) {
    start_ = start;
    end_ = end;
  }
  int32_t SelectionStart() const { return start_; }
  int32_t SelectionEnd() const { return end_; }
  lumeno::ui::CBitmapButtonTrans* HighlightButton() const { return highlight_; }
  lumeno::ui::CBitmapButtonTrans* MemoButton() const { return memo_; }
  lumeno::ui::CBitmapButtonTrans* SearchButton() const { return search_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnHighlight();
  void OnMemo();
  void OnSearch();

  CLumenoDlg& main_;
  QPoint point_{500, 500};
  int32_t start_ = 0, end_ = 0;
  lumeno::ui::CBitmapButtonTrans* highlight_;
  lumeno::ui::CBitmapButtonTrans* memo_;
  lumeno::ui::CBitmapButtonTrans* search_;
};

}  // namespace Qorin
