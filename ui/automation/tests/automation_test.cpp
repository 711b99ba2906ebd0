// The test driver driven through its socket: a small window with a line
// edit, a button, a button that opens a modal dialog and a widget that
// records the mouse and keys, all in this test program; the harness side
// runs on a thread of its own while the application's loop serves it.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "testing/automation_hub.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"
#include "ui/automation.h"
#include "ui_testing/dialog_test_app.h"

namespace lumeno::ui {
namespace {

using namespace std::chrono_literals;
using lumeno::testing::AutomationHub;
using lumeno::testing::AutomationReply;
using lumeno::testing::AutomationSession;

// Records what reaches it, for the harness to read as its "log" property.
class InputRecorder : public QWidget {
 public:
  InputRecorder() {
    setObjectName(QStringLiteral("recorder"));
    // StrongFocus takes focus by click and by Tab. The minimum size keeps the points the tests
    // use, up to 60,40, inside the widget.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 100);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { note(QStringLiteral("press"), event->position().toPoint()); }
  // Qt sends this in place of the second press, so a double click at 10,20 logs press, release,
  // double, release.
  void mouseDoubleClickEvent(QMouseEvent* event) override { note(QStringLiteral("double"), event->position().toPoint()); }
  void mouseReleaseEvent(QMouseEvent* event) override { note(QStringLiteral("release"), event->position().toPoint()); }
  void keyPressEvent(QKeyEvent* event) override {
    append(QStringLiteral("key:") + QKeySequence(event->keyCombination()).toString());
  }

 private:
  void note(const QString& what, QPoint point) {
    append(QStringLiteral("%1:%2,%3").arg(what).arg(point.x()).arg(point.y()));
  }
  // The log is a dynamic property, so no member or accessor is needed to read it by name. Entries
  // are parted by one space and nothing ever clears them, so a later expectation has to include
  // the earlier entries.
  void append(const QString& entry) {
    const QString log = property("log").toString();
    setProperty("log", log.isEmpty() ? entry : log + QLatin1Char(' ') + entry);
  }
};

class DrivenWindow : public QWidget {
 public:
  DrivenWindow() {
    setObjectName(QStringLiteral("driven"));
    setWindowTitle(QStringLiteral("운전 창"));
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit"));
    auto* copy = new QPushButton(QStringLiteral("copy"), this);
    copy->setObjectName(QStringLiteral("copy"));
    // Copies the text as it is at the moment of the click, so "copied" shows that the handler ran
    // and not merely that the edit changed.
    connect(copy, &QPushButton::clicked, this, [this] { setProperty("copied", edit->text()); });
    auto* ask = new QPushButton(QStringLiteral("ask"), this);
    ask->setObjectName(QStringLiteral("ask"));
    connect(ask, &QPushButton::clicked, this, [this] {
      QDialog dialog(this);
      dialog.setObjectName(QStringLiteral("question"));
      dialog.setWindowTitle(QStringLiteral("질문"));
      // exec() runs a nested event loop inside the click handler. "answer" is therefore unset
      // until the dialog has ended, and then holds its result code.
      setProperty("answer", dialog.exec());
    });
    // Created without a parent; addWidget() below gives it to the window, which then owns it.
    recorder = new InputRecorder;
    layout->addWidget(edit);
    layout->addWidget(copy);
    layout->addWidget(ask);
    layout->addWidget(recorder);
  }
  QLineEdit* edit;
  InputRecorder* recorder;
};

class AutomationTest : public ::testing::Test {
 protected:
  // Runs before the test body, so the application exists by the time drive() creates its widgets.
  AutomationTest() { ui::testing::OffscreenDialogApplication(); }

  // Shows the window, connects it to the hub and runs `harness` on a
  // thread of its own while the application's loop runs here.
  void drive(const std::function<void(AutomationSession&)>& harness) {
    DrivenWindow window;
    window.show();
    {
      // The inner block ends the scoped variable before the harness thread starts, so the
      // environment does not change while two threads run.
      lumeno::testing::ScopedEnvironment variable("LUMENO_AUTOMATION", hub.socketPath().string());
      StartAutomationIfRequested();
    }
    const std::string program = QCoreApplication::applicationName().toStdString();
    // The lambda captures locals by reference; they stay valid because join() below comes before
    // they go out of scope.
    std::thread side([&] {
      AutomationSession* session = hub.waitForProgram(program, lumeno::testing::kStateWaitLimit);
      if (session) {
        // A failed ASSERT inside `harness` returns only from `harness`, so the exit below is still
        // posted and the loop cannot run on for ever.
        harness(*session);
      } else {
        ADD_FAILURE() << "the program did not connect";
      }
      // Queued rather than called from here: if the harness finishes before exec() has been
      // entered, the posted call waits for the loop, where a direct exit() would be lost.
      QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    side.join();
  }

  AutomationHub hub;
};

// A program slow to say hello after it connected is still found by a
// driver that polls in short waits, as the road does.
TEST(AutomationHubTest, AProgramThatSaysHelloAfterAShortPollEndedIsStillFound) {
  AutomationHub hub;
  std::thread program([path = hub.socketPath().string()] {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      // Longer than the 100ms polls below, so the first polls end with the program connected but
      // still silent. The hello comes at about 300ms, during a later poll.
      std::this_thread::sleep_for(300ms);
      const std::string hello = "hello SlowProgram 1\n";
      (void)!::send(socket, hello.data(), hello.size(), MSG_NOSIGNAL);
      // Keeps the connection open so that a later poll can read the hello before the socket
      // closes.
      std::this_thread::sleep_for(500ms);
    }
    ::close(socket);
  });
  AutomationSession* found = nullptr;
  // The predicate polls and also stores the session in `found` for the checks after the join.
  lumeno::testing::waitForState([&] { return (found = hub.waitForProgram("SlowProgram", 100ms)) != nullptr; }, [] {});
  // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
  // still joinable would terminate the process.
  program.join();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->program(), "SlowProgram");
}

TEST_F(AutomationTest, TypedTextAndAClickRunTheWindowsOwnHandlers) {
  drive([](AutomationSession& session) {
    EXPECT_TRUE(session.command("click edit").ok);
    EXPECT_TRUE(session.command("type edit 한글 and text").ok);
    // Waits for the whole text before clicking, since the copy handler takes whatever the edit
    // holds at that moment. The Korean letters and the spaces must both survive the command line.
    EXPECT_TRUE(session.waitProperty("edit", "text", "한글 and text", lumeno::testing::kStateWaitLimit));
    EXPECT_TRUE(session.command("click copy").ok);
    EXPECT_TRUE(session.waitProperty("driven", "copied", "한글 and text", lumeno::testing::kStateWaitLimit));
  });
}

TEST_F(AutomationTest, MouseAndKeysReachTheWidgetAtTheirPoints) {
  drive([](AutomationSession& session) {
    ASSERT_TRUE(session.command("dclick recorder 10 20").ok);
    // A drag takes its time, as a hand's does.
    ASSERT_TRUE(session.command("drag recorder 5 5 60 40").ok);
    // Six entries: four from the double click and two from the drag. The recorder has no move
    // handler, so the drag's path between 5,5 and 60,40 leaves no entry.
    const std::string clicks = "press:10,20 release:10,20 double:10,20 release:10,20 press:5,5 release:60,40";
    EXPECT_TRUE(session.waitProperty("recorder", "log", clicks, lumeno::testing::kStateWaitLimit))
        << session.command("get recorder log").status;
    ASSERT_TRUE(session.command("key recorder Right").ok);
    // Expected as a single key press carrying its modifier; a separate press of Ctrl would add an
    // entry and the comparison of the whole log would fail.
    ASSERT_TRUE(session.command("key recorder Ctrl+S").ok);
    EXPECT_TRUE(
        session.waitProperty("recorder", "log", clicks + " key:Right key:Ctrl+S", lumeno::testing::kStateWaitLimit))
        << session.command("get recorder log").status;
  });
}

// A click that opens a modal dialog is answered at once; the dialog is a
// window the harness finds, lists and closes.
TEST_F(AutomationTest, AModalDialogDoesNotHoldTheDriverBack) {
  drive([](AutomationSession& session) {
    ASSERT_TRUE(session.command("click ask").ok);
    ASSERT_TRUE(session.waitVisible("question", lumeno::testing::kStateWaitLimit));
    const AutomationReply windows = session.command("windows");
    ASSERT_TRUE(windows.ok);
    bool listed = false;
    // Compares only the start of the line, so whatever follows the flag is left open.
    for (const std::string& line : windows.lines) listed = listed || line.starts_with("window QDialog question 1 ");
    EXPECT_TRUE(listed);
    EXPECT_TRUE(session.command("close question").ok);
    // Closing a QDialog rejects it, and Rejected is 0. The property is set after exec() returns,
    // so this also shows that the nested loop has ended.
    EXPECT_TRUE(session.waitProperty("driven", "answer", "0", lumeno::testing::kStateWaitLimit));
  });
}

TEST_F(AutomationTest, GrabWritesTheWindowAndFindTellsWhereAWidgetIs) {
  lumeno::testing::ScratchFolder folder;
  // The space in the name checks that the command takes the rest of its line as the path.
  const std::string file = (folder.path() / "window shot.png").string();
  drive([&](AutomationSession& session) {
    EXPECT_TRUE(session.command("grab driven " + file).ok);
    const AutomationReply found = session.command("find .QLineEdit");
    EXPECT_TRUE(found.ok);
    EXPECT_TRUE(found.status.starts_with("QLineEdit edit 1 ")) << found.status;
    const AutomationReply tree = session.command("tree driven");
    ASSERT_TRUE(tree.ok);
    // The expected prefix is 19 characters long. The class reads QWidget because DrivenWindow has
    // no Q_OBJECT and so reports its base's meta-object.
    EXPECT_EQ(tree.lines.front().substr(0, 19), "0 QWidget driven 1 ");
  });
  // Read after drive() has returned but while `folder` still exists. QImage is null when the file
  // is absent or cannot be decoded.
  const QImage shot(QString::fromStdString(file));
  EXPECT_FALSE(shot.isNull());
}

TEST_F(AutomationTest, BadCommandsAreRefusedWithAReason) {
  struct Case {
    const char* line;
    const char* status;
  };
  const Case cases[] = {
      {"click nothing-by-this-name", "none"},
      {"jump driven", "unknown command"},
      {"key recorder NoSuchKeyName", "unknown key"},
      {"get driven noSuchProperty", "no property"},
      {"click", "no target"},
  };
  // One session runs all the cases, so a refused command must leave the connection usable for the
  // next.
  drive([&](AutomationSession& session) {
    for (const Case& item : cases) {
      const AutomationReply reply = session.command(item.line);
      EXPECT_FALSE(reply.ok) << item.line;
      EXPECT_EQ(reply.status, item.status) << item.line;
    }
  });
}

}  // namespace
}  // namespace lumeno::ui
