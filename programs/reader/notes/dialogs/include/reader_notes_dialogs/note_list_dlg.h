// The note list dialogs: `CScrapDlg` lists the bookmarks, highlights and
// memos of an EPUB or KPC book with four kind filters; `CScrapPdfDlg`
// lists a PDF book's bookmarks.  Both list the current player's notes
// sorted by their percent text (as text), move the book on a double-click
// and, in edit mode, delete the checked notes through the book's note
// context.  Each row shows a copy of its note, so a reload of the player's
// list never leaves a row pointing at a freed entry.
#pragma once

#include <vector>

#include "reader/costra_nav.h"
#include "reader/read_info_context.h"
#include "reader_notes_dialogs/note_dialog_host.h"
#include "reader_notes_dialogs/skinned_note_dialog.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace Qorin {

// The fields the player sets before running a list.
struct NoteListSetup {
  COstraNav* engine = nullptr;  // turns a note's start into a page
  bool twoPage = false;
  int32_t currentPage = 0;
  ReadInfoContext* notes = nullptr;  // deletes notes; none: deleting does nothing
};

class NoteListDlg : public SkinnedNoteDialog {
 public:
  QTreeWidget* List() const { return list_; }
  lumeno::ui::CBitmapButtonTrans* EditButton() const { return edit_; }
  lumeno::ui::CBitmapButtonTrans* SelectAllButton() const { return selectAll_; }
  lumeno::ui::CBitmapButtonTrans* DeleteButton() const { return delete_; }
  lumeno::ui::CBitmapButtonTrans* EndEditButton() const { return endEdit_; }
  bool InEditMode() const { return editing_; }
  int32_t CurrentPage() const { return setup_.currentPage; }
  // The note a row shows.
  const CScrap& NoteOfRow(int row) const;

  void SetEditMode(bool editing);
  void CheckAll();
  void DeleteChecked();
  virtual void DoubleClickRow(int row) = 0;
  // Lists the current player's notes again.
  void Fill() { FillFrom(host_.ScrapList()); }
  virtual void FillFrom(const std::vector<CScrap>& notes) = 0;

 protected:
  NoteListDlg(QWidget* owner, NoteDialogHost& host, const NoteListSetup& setup, int background,
              const char16_t* emptyMessage);
  // Empties the list and keeps `notes` as the rows' notes; the rows added
  // after it are shown by EndFill.
  void BeginFill(const std::vector<CScrap>& notes);
  void AddRow(size_t note, const QStringList& columns, int image);
  void EndFill();
  // Where the list's notes come from after a deletion.
  virtual const std::vector<CScrap>& NotesAfterDeletion() = 0;
  virtual bool RefillOnModeChange() const = 0;

  NoteDialogHost& host_;
  NoteListSetup setup_;
  QTreeWidget* list_ = nullptr;
  std::vector<CScrap> shown_;
  std::vector<QTreeWidgetItem*> rows_;  // added since BeginFill
  lumeno::ui::CBitmapButtonTrans* close_;
  lumeno::ui::CBitmapButtonTrans* edit_ = nullptr;  // placed by each list
  lumeno::ui::CBitmapButtonTrans* selectAll_;
  lumeno::ui::CBitmapButtonTrans* delete_;
  lumeno::ui::CBitmapButtonTrans* endEdit_;

 private:
  const char16_t* emptyMessage_;
  bool editing_ = false;
};

class CScrapDlg : public NoteListDlg {
 public:
  CScrapDlg(QWidget* owner, NoteDialogHost& host, const NoteListSetup& setup);

  // 0 all kinds, else kNoteBookmark, kNoteHighlight or kNoteMemo.
  void SetFilter(int32_t filter);
  int32_t Filter() const { return filter_; }
  lumeno::ui::CBitmapButtonTrans* FilterButton(int32_t filter) const { return filters_[size_t(filter)]; }
  void DoubleClickRow(int row) override;
  void FillFrom(const std::vector<CScrap>& notes) override;

 protected:
  const std::vector<CScrap>& NotesAfterDeletion() override { return host_.ScrapList(); }
  bool RefillOnModeChange() const override { return true; }

 private:
  void ShowFilterLooks();

  int32_t filter_ = 0;
  lumeno::ui::CBitmapButtonTrans* filters_[4];
};

class CScrapPdfDlg : public NoteListDlg {
 public:
  CScrapPdfDlg(QWidget* owner, NoteDialogHost& host, const NoteListSetup& setup);

  void DoubleClickRow(int row) override;
  void FillFrom(const std::vector<CScrap>& notes) override;

 protected:
  void showEvent(QShowEvent* event) override;
  // The PDF player keeps no reloadable list: the library is read again.
  const std::vector<CScrap>& NotesAfterDeletion() override { return setup_.notes->LoadScraps(); }
  bool RefillOnModeChange() const override { return false; }
};

}  // namespace Qorin
