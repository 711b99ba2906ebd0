// `CTabListCtrl`: the vertical category strip in the order list's left
// column ("구매", "10년 소장", "대여", "웹소설").  Entries are 220 x 36;
// the selected one is drawn darker and bold, the others lighter in medium
// weight, each with a one-pixel line at its bottom.  It only draws: the
// order list adds the entries and follows the selection.
#pragma once

#include <QListWidget>

namespace lumeno::shelfapp {

class CTabListCtrl : public QListWidget {
  Q_OBJECT
 public:
  static constexpr int kEntryWidth = 220;
  static constexpr int kEntryHeight = 36;
  explicit CTabListCtrl(QWidget* parent);
};

}  // namespace lumeno::shelfapp
