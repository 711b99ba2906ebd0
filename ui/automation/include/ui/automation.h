// The test driver of the Qt programs.
//
// Scenario tests and the headless demo drive the real programs the way a
// user does: when the environment variable LUMENO_AUTOMATION names a local
// socket (one the harness made and listens on, mode 0600), the program
// connects there as it starts, introduces itself with the line
// "hello PROGRAM PID" and then carries out the line commands it receives.
// Input commands become real Qt mouse and key events sent to the widget
// under the point, so the program's own handlers run; there is no second
// path into the features.  Without the variable nothing happens.
//
// Commands, one line each; every reply ends with a line "ok …" or
// "err REASON", data lines come before it.  A TARGET is a widget's
// objectName, ".Class" for the first widget of that class (or a subclass),
// or "-" for the widget with the keyboard focus (else the active window);
// visible widgets are preferred, top-level windows first.  Points are
// relative to the target; without one, its centre.
//   windows                       one "window CLASS NAME VISIBLE X Y W H CAPTION" line per top-level widget
//   tree TARGET                   one line per widget below TARGET: depth, class, name, visibility, geometry, text
//   find TARGET                   ok CLASS NAME VISIBLE X Y W H (global geometry)
//   get TARGET PROPERTY           ok VALUE (a Qt property as text)
//   actions TARGET                one "action INDEX X Y W H TEXT" line per action (menus give the item's place)
//   click TARGET [X Y]            left press and release
//   rclick TARGET [X Y]           right press and release
//   dclick TARGET [X Y]           a double click
//   drag TARGET X1 Y1 X2 Y2       press, moves over half a second, release
//   wheel TARGET DELTA            a vertical wheel turn (120 per notch)
//   key TARGET KEY                a key press and release; KEY as Qt writes a key sequence ("Right", "Ctrl+S")
//   type TARGET TEXT              one key event per character of the rest of the line
//   grab TARGET FILE              the widget as drawn, to the PNG FILE (the rest of the line)
//   close TARGET                  asks the widget to close, as the window's close button does
// Input commands are answered once the target is found and then delivered
// from the event loop, so an input that opens a modal dialog does not hold
// the reply back; the harness waits for the outcome with find.
#pragma once

namespace lumeno::ui {

// Connects to the harness named by LUMENO_AUTOMATION and serves its
// commands for the application's life; nothing without the variable.  Call
// once the QApplication exists.
void StartAutomationIfRequested();

// Whether a harness is connected now: from the connect until the harness
// goes away.  Any thread may ask.
bool AutomationConnected();

}  // namespace lumeno::ui
