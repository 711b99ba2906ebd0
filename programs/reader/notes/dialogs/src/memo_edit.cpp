// The memo dialog's edit box; see memo_edit.h.
#include "reader_notes_dialogs/memo_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace Qorin {
namespace {

// The first `room` units of `text` as the document stores them (a line
// break of "\r\n" or "\r" is one unit, as the box makes it "\n"), without
// ending inside a surrogate pair; `cut` tells whether any of `text` is
// left out.  Reads no further than it takes.
QString TakeFitting(const QString& text, int room, bool& cut) {
  QString taken;
  taken.reserve(std::min<qsizetype>(text.size(), std::max(room, 0)));
  qsizetype i = 0;
  while (i < text.size() && taken.size() < room) {
    QChar c = text[i++];
    if (c == u'\r') {
      if (i < text.size() && text[i] == u'\n') ++i;
      c = u'\n';
    }
    taken.append(c);
  }
  if (!taken.isEmpty() && taken.back().isHighSurrogate() && i < text.size()) {
    taken.chop(1);
    --i;
  }
  cut = i < text.size();
  return taken;
}

}  // namespace

MemoEdit::MemoEdit(QWidget* parent, int capacity, std::function<void()> onCut)
    : QPlainTextEdit(parent), capacity_(capacity), onCut_(std::move(onCut)) {
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int position, int, int added) { lastInsertEnd_ = position + added; });
}

int MemoEdit::Length() const { return document()->characterCount() - 1; }

int MemoEdit::Room() const {
  const QTextCursor cursor = textCursor();
  return capacity_ - (Length() - (cursor.selectionEnd() - cursor.selectionStart()));
}

// Typed and composed text is cut before it goes in, so that an undo never
// brings back more than fits; whatever else went past the capacity is
// taken back afterwards.
bool MemoEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && !isReadOnly()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool newLine = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                         !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = newLine ? QStringLiteral("\n") : key->text();
    const bool inserts = newLine || (!text.isEmpty() && (text.front().isPrint() || text.front() == u'\t') &&
                                     !(key->modifiers() & Qt::ControlModifier));
    if (inserts && text.size() > Room()) {
      bool cut = false;
      const QString taken = TakeFitting(text, Room(), cut);
      if (!taken.isEmpty()) textCursor().insertText(taken);
      if (onCut_) onCut_();
      return true;
    }
  } else if (event->type() == QEvent::InputMethod && !isReadOnly()) {
    auto* input = static_cast<QInputMethodEvent*>(event);
    const int room = Room() + input->replacementLength();
    if (input->commitString().size() > room) {
      bool cut = false;
      QInputMethodEvent fitting(input->preeditString(), input->attributes());
      fitting.setCommitString(TakeFitting(input->commitString(), room, cut), input->replacementStart(),
                              input->replacementLength());
      const bool handled = QPlainTextEdit::event(&fitting);
      if (onCut_) onCut_();
      return handled;
    }
  }
  const bool handled = QPlainTextEdit::event(event);
  if (Length() > capacity_) CutExcess();
  return handled;
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || !source || !source->hasText()) return;
  QTextCursor cursor = textCursor();
  bool cut = false;
  const QString taken = TakeFitting(source->text(), Room(), cut);
  cursor.insertText(taken);
  setTextCursor(cursor);
  ensureCursorVisible();
  if (cut && onCut_) onCut_();
}

void MemoEdit::CutExcess() {
  const int excess = Length() - capacity_;
  const int end = std::clamp(lastInsertEnd_, excess, Length());
  int start = end - excess;
  // Not between the halves of a surrogate pair.
  if (start > 0 && document()->characterAt(start).isLowSurrogate()) --start;
  QTextCursor cursor(document());
  cursor.joinPreviousEditBlock();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.endEditBlock();
  if (onCut_) onCut_();
}

}  // namespace Qorin
