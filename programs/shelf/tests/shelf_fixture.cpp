// The window tests' surroundings; see shelf_fixture.h.
#include "shelf_fixture.h"

#include <stdlib.h>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <map>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shelf/vantiro_shelf.h"
#include "testing/state_wait.h"
#include "ui/interface_font.h"

namespace lumeno::shelfapp::testing {

namespace {

// Built by a function because `simulator_` takes its options in the constructor's initializer
// list, before any statement there could fill them in.
lumeno::testing::StoreSimulatorOptions overTls(const std::filesystem::path& fixtures) {
  lumeno::testing::StoreSimulatorOptions options;
  options.tls = true;
  options.fixtures = fixtures;
  return options;
}

}  // namespace

// One application serves the whole process and is never deleted. QApplication keeps references to
// `argc` and `argv`, so they are static too, and the platform must be in the environment before it
// is constructed.
QApplication& shelfApplication() {
  static int argc = 1;
  static char name[] = "shelf_window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* made = new QApplication(argc, argv);
    ui::UseInterfaceFont(*made);
    return made;
  }();
  return *application;
}

ShelfSurroundings::ShelfSurroundings(const std::filesystem::path& fixtures) : simulator_(overTls(fixtures)) {
  shelfApplication();
  // The data object learns the default bookshelf's id once per process (a
  // program has one library); each test has a library of its own.
  shelf::VantiroShelf::defaultBookshelfId = 0;
  // Set before a test spawns a program, since the child gets the environment as it stands at that
  // moment.
  setenv("LUMENO_CA_FILE", simulator_.certificateFile().c_str(), 1);
  const std::u16string host = utf8ToUtf16(simulator_.host());
  for (const char16_t* name : {u"XmlHost", u"BookImageHost", u"SerialImageHost", u"WebHost"})
    writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", name, RegistryValue::string(host));
}

ShelfSurroundings::~ShelfSurroundings() { unsetenv("LUMENO_CA_FILE"); }

std::optional<BookPlaces> bookPlaces() {
  const auto open = [](std::u16string_view file) {
    FW::RefPtr<SQLiteDatabase> db = SQLiteDatabase::create(library_files::libraryFile(file));
    return db->open() ? db : FW::RefPtr<SQLiteDatabase>();
  };
  const FW::RefPtr<SQLiteDatabase> shelves = open(library_files::kBookshelfFile);
  const FW::RefPtr<SQLiteDatabase> books = open(library_files::kDownloadFile);
  if (!shelves || !books) return std::nullopt;
  // Clears any earlier failure, so the check after the loops speaks for these two queries alone.
  forgetSQLiteFailure();
  std::map<int32_t, std::u16string> names;
  SQLiteResultSet* shelfRows = shelves->rawQuery(u"select id, name from bookshelf");
  if (!shelfRows) return std::nullopt;
  for (bool row = shelfRows->moveToFirst(); row; row = shelfRows->moveToNext())
    names[shelfRows->getInt(0)] = shelfRows->getString(1);
  BookPlaces places;
  SQLiteResultSet* bookRows = books->rawQuery(u"select bookshelf_id from book");
  if (!bookRows) return std::nullopt;
  for (bool row = bookRows->moveToFirst(); row; row = bookRows->moveToNext()) {
    const auto shelf = names.find(bookRows->getInt(0));
    // Books on any other known shelf count in neither field. With default shelf 1, another shelf 2
    // and books on 1, 2, 0 and a missing 7, the result is 1 on the default shelf and 2 on none.
    if (shelf == names.end() || shelf->first == 0)
      ++places.onNoShelf;
    else if (shelf->second == shelf::kDefaultBookshelfName)
      ++places.onDefaultShelf;
  }
  // A loop cut short by a failed read looks like one that reached the last row, so partial counts
  // are dropped here.
  const bool read = lastSQLiteFailure() == SQLiteFailure::None;
  shelves->close();
  books->close();
  if (!read) return std::nullopt;
  return places;
}

void ShelfSurroundings::markMigrated() { VantiroRegistry::create()->setMigrated(true); }

// Returns at once; the timer tries again every 20 ms until `act` accepts a widget, then ends
// itself.
void whenShownImpl(std::function<bool(QWidget&)> act) {
  auto* timer = new QTimer(&shelfApplication());
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible() || !act(*widget)) continue;
      timer->stop();
      timer->deleteLater();
      // Leaves the loop at once, as `act` may have destroyed other widgets in this copied list.
      return;
    }
  });
  timer->start(20);
}

// The pause between checks runs the event loop, without which timers and replies that `done`
// depends on would not arrive.
bool waitUntil(const std::function<bool()>& done) {
  return ::lumeno::testing::waitForState(done, [] { QTest::qWait(10); });
}

void saveScreenshot(QWidget& widget, const QString& name) {
  const std::filesystem::path folder = programFolder().parent_path() / "screens" / "shelf";
  std::filesystem::create_directories(folder);
  // Toasts are windows of their own over the widget (or over a view inside
  // it), and may stand past its edges: the picture covers both.
  const auto over = [&](const QWidget* top) {
    for (const QWidget* owner = top->parentWidget(); owner; owner = owner->parentWidget())
      if (owner == &widget) return true;
    return false;
  };
  std::vector<QWidget*> toasts;
  // Toast geometry is in screen coordinates, so `widget` should be a window itself; a child's
  // geometry is relative to its parent.
  QRect area = widget.geometry();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == &widget || !top->isVisible() || !over(top)) continue;
    if (!(top->windowFlags() & Qt::Tool)) continue;
    toasts.push_back(top);
    area = area.united(top->geometry());
  }
  QPixmap picture(area.size());
  picture.fill(Qt::white);
  QPainter painter(&picture);
  // Positions are shifted by the joint area's corner. A 400x300 widget at (100,100) with a 200x100
  // toast at (80,350) gives a 420x350 picture, the widget at (20,0) and the toast at (0,250),
  // drawn last to lie on top.
  painter.drawPixmap(widget.geometry().topLeft() - area.topLeft(), widget.grab());
  for (QWidget* toast : toasts) painter.drawPixmap(toast->geometry().topLeft() - area.topLeft(), toast->grab());
  painter.end();
  picture.save(QString::fromStdString((folder / (name.toStdString() + ".png")).string()), "PNG");
}

}  // namespace lumeno::shelfapp::testing
