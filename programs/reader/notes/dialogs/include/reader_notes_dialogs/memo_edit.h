// The memo dialog's edit box: it takes no more text than the memo record
// keeps (`capacity` UTF-16 units), however the text comes: typed, composed
// by an input method, pasted or dropped.  A paste or drop is cut before it
// is inserted, so a text of megabytes costs no more than what fits; a
// surrogate pair is never split.  Whenever text offered is cut, `onCut` is
// called, for the dialog to say so.
#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace Qorin {

class MemoEdit : public QPlainTextEdit {
 public:
  MemoEdit(QWidget* parent, int capacity, std::function<void()> onCut);

  // The text's length in UTF-16 units, as the record counts it.
  int Length() const;

 protected:
  bool event(QEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // What may still go in in place of the selection.
  int Room() const;
  // Takes back what the last edit put past the capacity, as part of that
  // edit (one undo step undoes both).
  void CutExcess();

  int capacity_;
  std::function<void()> onCut_;
  int lastInsertEnd_ = 0;  // where the document's last insertion ended
};

}  // namespace Qorin
