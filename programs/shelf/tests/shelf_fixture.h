// The shelf's window tests' surroundings: the offscreen application, a
// temporary home whose store settings point at the store simulator over
// https, a way to act on a modal dialog once it shows, and the folder the
// tests write their screenshots to (build/screens/shelf).
#pragma once

#include <QApplication>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace lumeno::shelfapp::testing {

QApplication& shelfApplication();

class ShelfSurroundings {
 public:
  // `fixtures`: the simulator's fixture library; empty, the build's.
  explicit ShelfSurroundings(const std::filesystem::path& fixtures = {});
  ~ShelfSurroundings();
  lumeno::testing::StoreSimulatorProcess& simulator() { return simulator_; }
  const std::filesystem::path& home() const { return home_.path(); }
  // Marks the library as migrated, so windows start without the dialog.
  void markMigrated();

 private:
  lumeno::testing::TemporaryHome home_;
  lumeno::testing::StoreSimulatorProcess simulator_;
};

// Runs `act` on the first visible top-level widget of type T once `ready`
// says so (polled from the event loop, so it works inside a modal loop).
template <class T>
void whenShown(std::function<bool(T&)> ready, std::function<void(T&)> act);
void whenShownImpl(std::function<bool(QWidget&)> act);

template <class T>
void whenShown(std::function<bool(T&)> ready, std::function<void(T&)> act) {
  whenShownImpl([ready, act](QWidget& widget) {
    auto* typed = qobject_cast<T*>(&widget);
    if (!typed || !ready(*typed)) return false;
    act(*typed);
    return true;
  });
}

// Processes events until `done` or a generous bound (a hang fails the test
// instead of stalling the suite).
bool waitUntil(const std::function<bool()>& done);

// How the library's files place its books: how many stand on the shelf
// named "기본책장", and how many on no shelf (shelf 0, or one the shelves'
// file does not hold).  No value when the files could not be read.
struct BookPlaces {
  int onDefaultShelf = 0;
  int onNoShelf = 0;
  bool operator==(const BookPlaces&) const = default;
};
std::optional<BookPlaces> bookPlaces();

// Saves a widget (with any toast over it) as <screens>/<name>.png.
void saveScreenshot(QWidget& widget, const QString& name);

}  // namespace lumeno::shelfapp::testing
