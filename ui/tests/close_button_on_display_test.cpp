// The main window's close button while a modal dialog blocks the window, on
// a real X display (Xvfb) with input sent through the X server as a person's
// mouse sends it: a wheel turn or a right click over the button is no click,
// and a left click is one click, however many ways the server tells it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "testing/scoped_environment.h"
#include "testing/state_wait.h"
#include "testing/virtual_display.h"
#include "ui/close_over_dialogs.h"

namespace lumeno::ui {
namespace {

// A key that follows the clicks: once the program sees it, it has seen
// every event the server sent before it.
constexpr uint8_t kMarkerKey = 38;

class MarkerSeen final : public QAbstractNativeEventFilter {
 public:
  int seen = 0;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (type == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_KEY_PRESS &&
        reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == kMarkerKey)
      ++seen;
    return false;
  }
};

// Presses and releases each button at a point of the screen, then the
// marker key, through XTest.
void PressButtonsAt(QPoint at, std::initializer_list<uint8_t> buttons) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()), XCB_NONE);
  for (uint8_t button : buttons) {
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, XCB_NONE);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, XCB_NONE);
  }
  xcb_test_fake_input(c, XCB_KEY_PRESS, kMarkerKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, XCB_NONE);
  xcb_test_fake_input(c, XCB_KEY_RELEASE, kMarkerKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, XCB_NONE);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

bool WaitFor(const std::function<bool()>& reached) {
  return lumeno::testing::waitForState(reached, [] { QApplication::processEvents(QEventLoop::AllEvents, 10); });
}

TEST(CloseButtonOnDisplay, UnderADialogOnlyALeftClickClicksItAndOnce) {
  const lumeno::testing::VirtualDisplay xvfb("800x600x24");
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const lumeno::testing::ScopedEnvironment display("DISPLAY", xvfb.display());
  const lumeno::testing::ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "ui_display_tests";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  MarkerSeen marker;
  application.installNativeEventFilter(&marker);

  QWidget window;
  window.setGeometry(0, 0, 400, 300);
  auto* close = new QPushButton(QStringLiteral("X"), &window);
  close->setGeometry(350, 10, 40, 30);
  int clicks = 0;
  QObject::connect(close, &QPushButton::clicked, [&] { ++clicks; });
  window.show();
  HonourCloseUnderDialogs(&window, close);
  QDialog dialog(&window);
  dialog.setGeometry(50, 150, 200, 100);

  struct Step {
    const char* what;
    std::initializer_list<uint8_t> buttons;
    int clicks;
  };
  const Step steps[] = {
      {"a wheel turn both ways", {4, 5}, 0},
      {"a right click", {3}, 0},
      {"a middle click", {2}, 0},
      {"a left click", {1}, 1},
      {"two left clicks", {1, 1}, 3},
  };
  const auto runSteps = [&] {
    ASSERT_TRUE(WaitFor([&] {
      return window.windowHandle() && window.windowHandle()->isExposed() && dialog.windowHandle() &&
             dialog.windowHandle()->isExposed();
    }));
    const QPoint button = close->mapToGlobal(close->rect().center());
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const int marks = marker.seen;
      PressButtonsAt(button, step.buttons);
      ASSERT_TRUE(WaitFor([&] { return marker.seen > marks; }));
      // The clicks are posted to the window's thread: one more turn runs them.
      QApplication::processEvents();
      EXPECT_EQ(clicks, step.clicks);
    }
  };
  QTimer::singleShot(0, &dialog, [&] {
    runSteps();
    dialog.accept();
  });
  dialog.exec();
}

}  // namespace
}  // namespace lumeno::ui
