// The note lists' edit mode (list_edit_mode.h).
#include "reader_notes_dialogs/list_edit_mode.h"

#include <QTreeWidget>

namespace Qorin {

namespace {

// What a check box needs beside a row's image.
constexpr int kCheckRoom = 28;

}  // namespace

void ShowListEditMode(QTreeWidget& list, const ListEditButtons& buttons, bool wasEditing, bool editing) {
  // Entering gives +28 and leaving -28, so the two undo each other: widths of 40 and 200 are set
  // to 68 and 172, then back.
  const int room = editing == wasEditing ? 0 : editing ? kCheckRoom : -kCheckRoom;
  const int last = list.columnCount() - 1;
  list.setColumnWidth(0, list.columnWidth(0) + room);
  // The width is read after column 0 was set, so in a list of one column the two changes cancel
  // out.
  list.setColumnWidth(last, list.columnWidth(last) - room);
  list.setSelectionMode(editing ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
  buttons.edit->setVisible(!editing);
  buttons.selectAll->setVisible(editing);
  buttons.remove->setVisible(editing);
  buttons.endEdit->setVisible(editing);
}

void SetRowChecks(QTreeWidget& list, bool editing) {
  for (int row = 0; row < list.topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list.topLevelItem(row);
    // Qt draws a check box for any value in this role, even Unchecked; only an empty QVariant
    // takes the box away.
    if (editing)
      item->setCheckState(0, Qt::Unchecked);
    else
      item->setData(0, Qt::CheckStateRole, QVariant());
  }
}

// Setting the state also gives a box to a row that has none, so call this only in edit mode.
void CheckAllRows(QTreeWidget& list) {
  for (int row = 0; row < list.topLevelItemCount(); ++row) list.topLevelItem(row)->setCheckState(0, Qt::Checked);
}

}  // namespace Qorin
