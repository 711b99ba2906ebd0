// What the player window's tests share: a temporary home, a three-volume
// audio book made at test time (sweeps, a cover, timed pictures and
// subtitles, a companion with the title), a host that records messages and
// hands out fake sound devices, and ways to drive the engine's device and
// the Qt event loop.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>
#include <functional>

#include "fake_pcm_sink.h"
#include "main_dlg.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno::sonaro::testing {

struct RecordedHost {
  std::vector<std::pair<QString, QString>> messages;  // title, text
  std::vector<std::shared_ptr<audio::testing::FakeDevice>> devices;
  int shelfRequests = 0;
  std::vector<int> exitCodes;
  PlayerHost host();
};

// A temporary home with "<home>/books/1000009900N.baud" (N = 1..3), each
// 1.6 s long, with its ".hsc" companion.
class PlayerFixture {
 public:
  PlayerFixture();
  const std::filesystem::path& books() const { return books_; }
  std::u16string volume(int number) const;
  const std::filesystem::path& sweep() const { return sweep_; }
  // Runs the event loop until `ready` holds (a guard of 20 s against a hung
  // engine); false when it never did.
  template <typename Ready>
  bool pumpUntil(Ready ready);
  // Plays the current device's queued blocks one by one until `ready`,
  // letting `window` show each block's position before the next is played:
  // the engine reports only its latest position, so a busy machine would
  // otherwise skip the short spans a test looks for.
  template <typename Ready>
  bool playUntil(RecordedHost& recorded, CMainDlg& window, Ready ready);

 private:
  lumeno::testing::TemporaryHome home_;
  std::filesystem::path books_;
  std::filesystem::path sweep_;
};

// Runs the event loop until `ready` holds or `guard` passes; false when it
// never held.
bool pumpEventsUntil(const std::function<bool()>& ready,
                     std::chrono::milliseconds guard = ::lumeno::testing::kStateWaitLimit);
// Whether the window shows the engine's current position (or cannot, being
// between volumes).
bool positionShown(CMainDlg& window);
// A control of the window by its identifier.
template <typename Control>
Control* findChild(QWidget& window, int id) {
  return window.findChild<Control*>(QString::number(id));
}
// The tests' one QApplication, on the offscreen platform.
void ensureApplication();
// Writes the widget's picture as a PNG under the build's scratch folder
// ("sonaro-screens/<name>.png") for the developer to look at.
void saveScreenshot(QWidget& widget, const std::string& name);

template <typename Ready>
bool PlayerFixture::pumpUntil(Ready ready) {
  return pumpEventsUntil(ready);
}

template <typename Ready>
bool PlayerFixture::playUntil(RecordedHost& recorded, CMainDlg& window, Ready ready) {
  return pumpEventsUntil([&] {
    if (ready()) return true;
    auto& device = *recorded.devices.back();
    // A pacing step, not a state that must come: the window may show no
    // position for a while (between volumes, at the end), and the loop goes
    // on with the next buffer.
    if (device.queuedCount() > 0 && device.completeOne())
      pumpEventsUntil([&] { return positionShown(window); }, std::chrono::seconds(2));
    return false;
  });
}

}  // namespace lumeno::sonaro::testing
