// Running work on a window's thread.  A worker never touches a widget: it
// hands the window a task, which runs later on the window's thread (a
// posted event), and only while the receiving object still exists.
#pragma once

#include <functional>

class QObject;

namespace lumeno::ui {

// Queues `task` to run on `receiver`'s thread; safe from any thread.  The
// task is dropped when `receiver` is destroyed first.
void RunOnWindowThread(QObject* receiver, std::function<void()> task);

// The same as a function object, for code that takes a poster.
std::function<void(std::function<void()>)> WindowPoster(QObject* receiver);

// A function that, called on any thread, delivers to `receiver` on its own
// thread an event of type `message`: a window message without parameters,
// arriving as the programs' custom messages do (the event type is the
// message's number).  For background tasks of the libraries that tell their
// owner window by message number, such as the free-book task's 1124.
std::function<void()> MessagePoster(QObject* receiver, int message);

}  // namespace lumeno::ui
