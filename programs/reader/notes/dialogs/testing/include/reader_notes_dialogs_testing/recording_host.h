// The note dialogs' test bench: an offscreen application with the
// interface font, a host that records what the dialogs ask of the main
// window and the player, and notes made in one line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "reader_notes_dialogs/note_dialog_host.h"
#include "reader_testing/fake_player.h"
#include "ui_testing/dialog_test_app.h"

namespace Qorin::testing {

// Qt needs its application object before the first QWidget is constructed, so a fixture calls this
// from a member declared ahead of its widgets.
inline QApplication& DialogApplication() { return lumeno::ui::testing::OffscreenDialogApplication(); }

// The time text is fixed so that a test can expect it, whole or cut to its first ten characters,
// "2026-12-12".
inline CScrap Note(int32_t kind, int32_t start, int32_t end, std::u16string percent, std::u16string text = {},
                   std::u16string memo = {}) {
  CScrap note;
  note.kind = kind;
  note.start = {start};
  note.end = {end};
  note.percent = std::move(percent);
  note.timeText = u"2026-12-12 10:00:00";
  note.text = std::move(text);
  note.memo = std::move(memo);
  return note;
}

// Requests are kept as text in the order they came, so comparing `calls` with a whole vector also
// checks order and that nothing else was asked. No method here changes `scraps`; a test that needs
// a reloaded list assigns it itself.
class RecordingHost : public NoteDialogHost {
 public:
  std::vector<CScrap> scraps;
  std::vector<std::string> calls;
  std::u16string lastMemo;

  const std::vector<CScrap>& ScrapList() override { return scraps; }
  void ModifyScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view memo) override {
    lastMemo = memo;
    calls.push_back("modify " + Numbers({kind, start, end}));
  }
  void AddScrap(int32_t kind, int32_t start, int32_t end, COLORREF colour, std::u16string_view memo,
                bool save) override {
    lastMemo = memo;
    // The memo is kept apart in `lastMemo`, and `save` counts as 0 or 1: "add 3 120 139 11523069
    // 1".
    calls.push_back("add " + Numbers({kind, start, end, int32_t(colour), save}));
  }
  void ReapplyHighlightMarks() override { calls.push_back("reapply"); }
  void PostNavigate(const Destination& destination) override {
    calls.push_back("navigate " + DescribeDestination(destination));
  }
  void PostNotesChanged(bool reapply) override { calls.push_back("notesChanged " + Numbers({reapply})); }
  void ShowMessageBox(const std::u16string& text) override { calls.push_back("box " + lumeno::utf16ToUtf8(text)); }
  void ShowMessage(int32_t id) override { calls.push_back("message " + Numbers({id})); }

 private:
  // The space goes before each value but the first, so {3, 200, 230} gives "3 200 230".
  static std::string Numbers(std::initializer_list<int32_t> values) {
    std::string text;
    for (int32_t value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
    return text;
  }
};

// Saves a dialog's picture for a person to look at.
inline void SaveShot(QWidget& widget, const char* name) {
  EXPECT_TRUE(lumeno::ui::testing::SaveShot(widget, LUMENO_SHOT_DIR, name));
}

}  // namespace Qorin::testing
