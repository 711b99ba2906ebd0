// Input through the X server (display_input.h): XTest for the pointer, the
// window manager's _NET_CLOSE_WINDOW for a close.
#include "display_input.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace lumeno::road {
namespace {

// Sends a click or a close request to the X server over a connection opened for that one call and
// closed when it returns. Both calls get the root window from connectDisplay, queue their
// requests, and then wait for the reply to an unrelated query, which pushes the queue out before
// the connection goes. A close first looks through the window manager's list for the process's
// window. Failures come back as false with `error` filled in.
struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// xcb hands out replies from malloc that the caller must free; taking void* lets one deleter serve
// every reply type.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyOf = std::unique_ptr<Reply, FreeReply>;

// The display's connection and its first screen's root window.
Connection connectDisplay(xcb_window_t& root, std::string& error) {
  int screenNumber = 0;
  Connection connection(xcb_connect(nullptr, &screenNumber));
  // xcb_connect returns an object even when it fails, so the error query is the test that matters.
  if (!connection || xcb_connection_has_error(connection.get())) {
    error = "no X display to send input to";
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  // The screen number comes from DISPLAY: ":0.1" gives 1, and the loop steps once.
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  root = screens.data->root;
  return connection;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  // The 0 asks the server to create a name it does not know, so NONE comes back only when the
  // request itself fails.
  ReplyOf<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A window property's 32-bit values; none when it is not set.
std::vector<uint32_t> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
  ReplyOf<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), nullptr));
  // An unset property is answered with format 0, so it ends here as an empty list.
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 12 bytes are 3 values. They are copied because the reply is freed on
  // return.
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace

bool ClickOnDisplay(int x, int y, std::string& error) {
  xcb_window_t root = XCB_NONE;
  const Connection connection = connectDisplay(root, error);
  if (!connection) return false;
  xcb_connection_t* c = connection.get();
  // Button events carry no position and act where the pointer is, so the motion must come first.
  // Its 0 makes the coordinates absolute.
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x), int16_t(y), XCB_NONE);
  xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, XCB_NONE);
  xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, XCB_NONE);
  // A round trip: the server has taken the input before the connection ends.
  ReplyOf<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  if (!sync) error = "the X server did not take the click";
  return sync != nullptr;
}

bool AskWindowManagerToClose(pid_t pid, std::string& error) {
  xcb_window_t root = XCB_NONE;
  const Connection connection = connectDisplay(root, error);
  if (!connection) return false;
  xcb_connection_t* c = connection.get();
  const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST"), windowPid = atom(c, "_NET_WM_PID"),
                   closeWindow = atom(c, "_NET_CLOSE_WINDOW");
  // Without a window manager that keeps this list the loop has nothing to visit, and the error
  // below is returned.
  for (const uint32_t window : property32(c, root, clientList, XCB_ATOM_WINDOW)) {
    const std::vector<uint32_t> owner = property32(c, window, windowPid, XCB_ATOM_CARDINAL);
    if (owner.empty() || pid_t(owner[0]) != pid) continue;
    // A window that is transient for another is a dialog; skipping it leaves the main window.
    if (!property32(c, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).empty()) continue;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = closeWindow;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2;  // from a pager or task bar, as a person's request
    // The message goes to the root window, where the window manager listens with these masks;
    // `message.window` names the window to close.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    ReplyOf<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // True means the request was sent, not that the window has closed: the program may still ask
    // or refuse.
    return true;
  }
  error = "no window of process " + std::to_string(pid) + " is managed on the display";
  return false;
}

}  // namespace lumeno::road
