// The reading dialogs' test bench: an offscreen application with the
// interface font, a host that records what the dialogs ask of the main
// window, a way to answer the modal dialog a click opens, and shots.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "reader_testing/fake_player.h"
#include "reading_dialogs/reading_dialog_host.h"
#include "ui_testing/dialog_test_app.h"

namespace Qorin::testing {

inline QApplication& DialogApplication() { return lumeno::ui::testing::OffscreenDialogApplication(); }

class RecordingHost : public ReadingDialogHost {
 public:
  std::vector<std::string> calls;
  BookDetails details;

  void PostNavigate(const Destination& destination) override {
    calls.push_back("navigate " + DescribeDestination(destination));
  }
  void PostHideToolTip() override { calls.push_back("hideToolTip"); }
  void ShowMessageBox(const std::u16string& text) override { calls.push_back("box " + lumeno::utf16ToUtf8(text)); }
  void OpenAddress(const std::u16string& address) override { calls.push_back("open " + lumeno::utf16ToUtf8(address)); }
  BookDetails CurrentBookDetails() override { return details; }
};

// Runs `answer` on the modal dialog that the next event-loop turn shows
// (it must close it).
inline void AnswerNextModal(std::function<void(QWidget* modal)> answer) {
  QTimer::singleShot(0, [answer] { answer(QApplication::activeModalWidget()); });
}

// Saves a dialog's picture for a person to look at.
inline void SaveShot(QWidget& widget, const char* name) {
  EXPECT_TRUE(lumeno::ui::testing::SaveShot(widget, LUMENO_SHOT_DIR, name));
}

// Sends a key press to a widget.
void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace Qorin::testing
