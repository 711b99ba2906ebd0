// The edit mode the reader's note lists share (the bookmark, highlight and
// memo lists and the own-format bookmark list).  Outside it a row is picked
// and opened; inside it every row carries a check box, which takes its room
// from the last column, no row is selected, and the edit button gives way
// to the select-all, delete and end-edit buttons.
#pragma once

class QTreeWidget;
class QWidget;

namespace Qorin {

struct ListEditButtons {
  QWidget* edit;
  QWidget* selectAll;
  QWidget* remove;
  QWidget* endEdit;
};

// Puts `list` and `buttons` into the edit mode or out of it.  `wasEditing`
// is the mode before, so the columns move only when the mode changes.  The
// rows' check boxes are SetRowChecks' (a list that is filled again sets
// them as it adds its rows).
void ShowListEditMode(QTreeWidget& list, const ListEditButtons& buttons, bool wasEditing, bool editing);

// Every row unchecked (`editing`) or without a check box.
void SetRowChecks(QTreeWidget& list, bool editing);

// Every row checked.
void CheckAllRows(QTreeWidget& list);

}  // namespace Qorin
