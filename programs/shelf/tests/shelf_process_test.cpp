// The shelf as programs meet it: one per user (a second start hands its
// command line to the first and ends with 0), command lines sent to the
// window's socket (the home page ignored, a list address merged, the
// order-list log-in result switching the view), and garbage frames refused
// without harm.  Its window draws while another program holds the library.
#include <gtest/gtest.h>
#include <QTest>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "library_view.h"
#include "main_dlg.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window_messages.h"
#include "runenv/running_programs.h"
#include "shelf/book_shelf.h"
#include "shelf/vantiro_shelf.h"
#include "shelf_fixture.h"
#include "shelf_list_ctrl.h"
#include "testing/automation_hub.h"
#include "testing/held_sqlite_file.h"
#include "testing/refused_renames.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"
#include "testing/virtual_display.h"

extern char** environ;

namespace lumeno::shelfapp {
namespace {

using namespace std::chrono_literals;

// A started VantiroShelf; killed if the test leaves it running.
class ShelfProcess {
 public:
  explicit ShelfProcess(std::vector<std::string> arguments) {
    const std::string program = (programFolder() / "VantiroShelf").string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (auto& argument : arguments_ = std::move(arguments)) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~ShelfProcess() {
    if (pid_ > 0 && !exitCode_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void killNow() {
    kill(pid_, SIGKILL);
    waitExit();
  }
  // Whether it has ended (by itself or killed), without waiting.
  bool ended() {
    int status = 0;
    if (!exitCode_ && waitpid(pid_, &status, WNOHANG) == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_.has_value();
  }
  std::optional<int> waitExit() {
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }

 private:
  std::vector<std::string> arguments_;
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

// Sends raw bytes to the shelf's socket and reads what comes back.
std::string exchangeRaw(const std::string& bytes) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = windowSocketPath(kShelfCaption).string();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return "no connection";
  }
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) break;
    sent += size_t(count);
  }
  shutdown(fd, SHUT_WR);
  std::string reply;
  char buffer[64];
  for (ssize_t count; (count = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, size_t(count));
  close(fd);
  return reply;
}

class ShelfProgram : public ::testing::Test {
 protected:
  ShelfProgram() {
    surroundings_.markMigrated();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  std::string listAddress() {
    return "http://" + surroundings_.simulator().host() + "/xml/shelvane_list.asp?member_num=1000001";
  }
  size_t listRequests() { return surroundings_.simulator().requestsOf("shelf.list").size(); }

  testing::ShelfSurroundings surroundings_;
};

TEST_F(ShelfProgram, ASecondStartHandsItsCommandLineToTheFirst) {
  ShelfProcess first({"/vantiroshelf"});
  ASSERT_TRUE(testing::waitUntil([] { return windowExists(kShelfCaption); }));
  ShelfProcess second({"/vantiroshelf", "/url:" + listAddress()});
  EXPECT_EQ(second.waitExit(), 0);
  ASSERT_TRUE(testing::waitUntil([&] { return listRequests() == 1; })) << "the first shelf fetched the list";
  EXPECT_TRUE(windowExists(kShelfCaption));
  EXPECT_EQ(sendClose(kShelfCaption), 0u);
  EXPECT_EQ(first.waitExit(), 0);
  EXPECT_FALSE(windowExists(kShelfCaption));
}

TEST_F(ShelfProgram, GarbageFramesAreRefusedWithoutHarm) {
  ShelfProcess shelf({});
  ASSERT_TRUE(testing::waitUntil([] { return windowExists(kShelfCaption); }));
  // Over the length limit: refused before the payload is read.
  std::string header = encodeWindowMessage(WindowMessage::CommandLine, "").substr(0, 4);
  const uint32_t tooLong = kMaxWindowMessagePayload + 1;
  header.append(reinterpret_cast<const char*>(&tooLong), 4);
  EXPECT_EQ(exchangeRaw(header + std::string(kMaxWindowMessagePayload + 1, '\xff')).size(), 0u);
  // A whole MiB of bytes that are no text, and an unknown message id.
  std::string garbage(kMaxWindowMessagePayload, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 131 + 7) & 0xFF);
  exchangeRaw(encodeWindowMessage(WindowMessage::CommandLine, garbage));
  exchangeRaw(std::string("\x09\0\0\0\x01\0\0\0x", 9));
  // The shelf still serves.
  const std::u16string line = u"/vantiroshelf /url:" + utf8ToUtf16(listAddress());
  EXPECT_EQ(sendCommandLine(kShelfCaption, line), 1u);
  ASSERT_TRUE(testing::waitUntil([&] { return listRequests() == 1; }));
  EXPECT_EQ(sendClose(kShelfCaption), 0u);
  EXPECT_EQ(shelf.waitExit(), 0);
}

// The books of the member's list merged, the rows of their finished
// downloads wait on another program's hold when the shelf is killed: no
// book file lies in the folder under a book's name that no row lists.
TEST_F(ShelfProgram, AKillWhileDownloadsRowsWaitOnAHoldLeavesNoBookFileTheRowsDoNotList) {
  const std::filesystem::path rows = toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  const auto mergedRows = [&] {
    std::error_code error;
    if (!std::filesystem::exists(rows, error)) return false;
    const FW::RefPtr<SQLiteDatabase> library = SQLiteDatabase::create(fromNativePath(rows));
    if (!library->open()) return false;
    SQLiteStatement* count = library->compileStatement(u"select count(*) from download");
    const bool merged = count && count->simpleQueryForLong() > 0;
    library->close();
    return merged;
  };
  const std::filesystem::path books = toNativePath(shelf::VantiroShelf::create()->getRegistry()->getBookFolder());
  // The book files in the folder, whole or not.
  const auto files = [&](auto keep) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(books, error), end; !error && entry != end;
         entry.increment(error))
      if (entry->is_regular_file(error) && keep(entry->path())) found.push_back(entry->path());
    return found;
  };
  const auto whole = [](const std::filesystem::path& file) { return file.extension() != ".part"; };
  const auto underABooksName = [](const std::filesystem::path& file) {
    return file.extension() != ".part" && file.extension() != ".unlisted";
  };

  ShelfProcess shelf({"/vantiroshelf", "/url:" + listAddress()});
  ASSERT_TRUE(testing::waitUntil(mergedRows));
  {
    lumeno::testing::HeldSqliteFile holder(rows, lumeno::testing::HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    ASSERT_TRUE(testing::waitUntil([&] { return !files(whole).empty(); })) << "no download finished";
    shelf.killNow();
  }
  const std::vector<std::filesystem::path> named = files(underABooksName);
  const FW::RefPtr<shelf::VantiroShelf> reopened = shelf::VantiroShelf::create();
  for (const std::filesystem::path& file : named)
    EXPECT_TRUE(reopened->getLibrary()->selectDownloadByFileName(fromNativePath(file)))
        << file << " lies in the book folder and no row lists it";
}

// The shelf is killed as a finished download's file takes its name, after
// its row was written: no row lists a file that does not lie under its
// name, so no listed book is handed to the reader without its file.
TEST_F(ShelfProgram, AKillAsADownloadTakesItsNameLeavesNoRowListingAFileWithoutIt) {
  const std::filesystem::path rows = toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  std::optional<ShelfProcess> shelf;
  {
    // Only the started shelf's renames are refused (it dies at the first),
    // and its sanitizer lets the refusing library load before its own.
    const std::string sanitizer = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    setenv("LD_PRELOAD", (programFolder() / "liblumeno_refused_renames.so").c_str(), 1);
    setenv(lumeno::testing::kRefusedRenamesVariable, ".unlisted:0", 1);
    setenv("ASAN_OPTIONS", (sanitizer + ":verify_asan_link_order=0").c_str(), 1);
    shelf.emplace(std::vector<std::string>{"/vantiroshelf", "/url:" + listAddress()});
    unsetenv("LD_PRELOAD");
    unsetenv(lumeno::testing::kRefusedRenamesVariable);
    setenv("ASAN_OPTIONS", sanitizer.c_str(), 1);
  }
  ASSERT_TRUE(testing::waitUntil([&] { return shelf->ended(); })) << "no download took its name";
  EXPECT_EQ(shelf->waitExit(), -1) << "the shelf was not killed at the naming";
  const std::filesystem::path books = toNativePath(shelf::VantiroShelf::create()->getRegistry()->getBookFolder());
  std::error_code error;
  bool unlistedLeft = false;
  for (std::filesystem::recursive_directory_iterator entry(books, error), end; !error && entry != end;
       entry.increment(error))
    unlistedLeft = unlistedLeft || entry->path().extension() == ".unlisted";
  EXPECT_TRUE(unlistedLeft) << "killed elsewhere than at a naming";
  const FW::RefPtr<SQLiteDatabase> library = SQLiteDatabase::create(fromNativePath(rows));
  ASSERT_TRUE(library->open());
  SQLiteResultSet* listed = library->rawQuery(
      u"select file_name from download where download_time > 0 and file_name is not null and file_name <> ''");
  ASSERT_TRUE(listed);
  for (bool row = listed->moveToFirst(); row; row = listed->moveToNext()) {
    const std::u16string file = listed->getString(0);
    EXPECT_TRUE(std::filesystem::is_regular_file(toNativePath(file))) << utf16ToUtf8(file) << " is listed, not there";
  }
  library->close();
}

// The program started while another program holds one of the library's
// files, at its first start (which imports the book folders) and at a later
// one: the window's first picture comes while the hold lasts.  The hold ends
// only once the picture came, so a start that waited it out would not draw
// within the bound, which is many times what a start takes.
TEST_F(ShelfProgram, ItsFirstPictureComesWhileAnotherProgramHoldsALibraryFile) {
  const lumeno::testing::ScopedEnvironment unattended("LUMENO_UNATTENDED", "1");
  for (const bool firstStart : {true, false}) {
    for (const std::u16string_view file :
         {library_files::kBookshelfFile, library_files::kDownloadFile, library_files::kReadInfoFile}) {
      SCOPED_TRACE((firstStart ? "a first start, " : "a later start, ") + utf16ToUtf8(std::u16string(file)));
      const lumeno::testing::TemporaryHome home;
      const std::filesystem::path picture = home.path() / "shelf.png";
      if (firstStart) {
        library_files::makeLibraryFolder();
      } else {
        ShelfProcess made({"/screenshot:" + picture.string()});
        ASSERT_EQ(made.waitExit(), 0) << "the library was not made";
        std::filesystem::remove(picture);
      }
      lumeno::testing::HeldSqliteFile holder(toNativePath(library_files::libraryFile(file)),
                                             lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      ShelfProcess shelf({"/screenshot:" + picture.string()});
      EXPECT_TRUE(lumeno::testing::waitForState([&] { return std::filesystem::exists(picture); },
                                                [] { std::this_thread::sleep_for(50ms); }, 60s))
          << "no picture while the hold lasted";
      EXPECT_EQ(shelf.waitExit(), 0);
    }
  }
}

// The shelf started with a store list to merge while another program holds
// the shelves' file or the books' file, at a first start (the reader made
// the library before) and at a later one: once the file frees, every book
// of the library stands on the default shelf, the list's among them, and
// the next start finds them there.
TEST_F(ShelfProgram, AStoreListMergedUnderAHoldLandsOnTheDefaultShelf) {
  const lumeno::testing::ScopedEnvironment unattended("LUMENO_UNATTENDED", "1");
  for (const bool firstStart : {true, false}) {
    for (const std::u16string_view file : {library_files::kBookshelfFile, library_files::kDownloadFile}) {
      SCOPED_TRACE((firstStart ? "a first start, " : "a later start, ") + utf16ToUtf8(std::u16string(file)));
      testing::ShelfSurroundings surroundings;
      if (!firstStart) surroundings.markMigrated();
      {
        // The reader's library: two books it registered on the default shelf.
        FW::RefPtr<shelf::VantiroShelf> data = shelf::VantiroShelf::create(false);
        shelf::BookShelf merge(data->getLibraryRef());
        for (const char16_t* number : {u"310000001", u"310000002"}) {
          auto row = OrderDTO::create();
          row->setBookNum(number);
          row->setSplitNum(u"01");
          row->setFileType(u"0");
          row->setTitle(u"읽던 책");
          row->setServiceType(u"buy");
          ASSERT_FALSE(merge.addBook(u"1000001", *row, shelf::VantiroShelf::defaultBookshelfId).empty());
        }
      }
      ASSERT_EQ(testing::bookPlaces(), (testing::BookPlaces{2, 0}));
      const std::string list =
          "http://" + surroundings.simulator().host() + "/xml/shelvane_list.asp?member_num=1000001";
      std::optional<lumeno::testing::HeldSqliteFile> holder(
          std::in_place, toNativePath(library_files::libraryFile(file)), lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder->held());
      ShelfProcess shelf({"/vantiroshelf", "/url:" + list});
      ASSERT_TRUE(testing::waitUntil([&] { return surroundings.simulator().requestsOf("shelf.list").size() == 1; }));
      // With the shelves held the list's books are written first, while
      // the default shelf cannot be known; with the books held they wait.
      if (file == library_files::kBookshelfFile) {
        const std::filesystem::path rows = toNativePath(library_files::libraryFile(library_files::kDownloadFile));
        ASSERT_TRUE(testing::waitUntil([&] {
          const FW::RefPtr<SQLiteDatabase> library = SQLiteDatabase::create(fromNativePath(rows));
          if (!library->open()) return false;
          SQLiteStatement* count = library->compileStatement(u"select count(*) from book");
          const bool merged = count && count->simpleQueryForLong() > 2;
          library->close();
          return merged;
        })) << "the list was not merged";
      }
      holder.reset();
      std::optional<testing::BookPlaces> places;
      EXPECT_TRUE(testing::waitUntil([&] {
        places = testing::bookPlaces();
        return places && places->onNoShelf == 0 && places->onDefaultShelf > 2;
      })) << "on the default shelf " << (places ? places->onDefaultShelf : -1) << ", on no shelf "
          << (places ? places->onNoShelf : -1);
      EXPECT_EQ(sendClose(kShelfCaption), 0u);
      EXPECT_EQ(shelf.waitExit(), 0);
      // The next start, with no hold, leaves them there.
      const std::filesystem::path picture = surroundings.home() / "shelf.png";
      ShelfProcess next({"/screenshot:" + picture.string()});
      EXPECT_EQ(next.waitExit(), 0);
      EXPECT_EQ(testing::bookPlaces(), places);
    }
  }
}

// The running shelf as a person meets it, on an X display of its own with a
// window manager, driven through the test driver: a shelf clicked while
// another program holds the books' and the shelves' files keeps the list
// shown (never the picture of a shelf without books) and tells that it
// could not be read; once the files free, the shelf clicked shows its
// book.  Pictures of the window and its notice go to the screens folder.
TEST(ShelfOnADisplay, AShelfClickedUnderAHoldKeepsTheListShownAndTellsIt) {
  testing::ShelfSurroundings surroundings;
  surroundings.markMigrated();
  {
    FW::RefPtr<shelf::VantiroShelf> data = shelf::VantiroShelf::create();
    auto folderShelf = BookshelfDTO::create();
    folderShelf->setName(u"기본책꽂이");
    folderShelf->setSort(100);
    ASSERT_TRUE(data->getLibrary()->insertBookshelf(folderShelf.get()));
    shelf::BookShelf merge(data->getLibraryRef());
    const auto add = [&](std::u16string_view number, std::u16string_view title, int32_t shelfId) {
      auto row = OrderDTO::create();
      row->setBookNum(std::u16string(number));
      row->setSplitNum(u"01");
      row->setFileType(u"0");
      row->setTitle(std::u16string(title));
      row->setServiceType(u"buy");
      EXPECT_FALSE(merge.addBook(u"1000001", *row, shelfId).empty());
    };
    add(u"320000001", u"가을 편지", shelf::VantiroShelf::defaultBookshelfId);
    add(u"320000002", u"폴더의 책", folderShelf->getId());
  }
  const lumeno::testing::VirtualDisplay display("1280x900x24");
  if (display.display().empty()) GTEST_SKIP() << "no Xvfb";
  const lumeno::testing::ScopedEnvironment onDisplay("DISPLAY", display.display());
  const lumeno::testing::ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
  // No session bus to start one for (see tests/road/road_on_display.sh).
  const lumeno::testing::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  // The window manager, ended with the test however it ends.
  struct WindowManager {
    pid_t pid = -1;
    WindowManager() {
      char openbox[] = "openbox";
      char* argv[] = {openbox, nullptr};
      if (posix_spawnp(&pid, "openbox", nullptr, nullptr, argv, environ) != 0) pid = -1;
    }
    ~WindowManager() {
      if (pid <= 0) return;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } const manager;
  lumeno::testing::AutomationHub hub;
  const lumeno::testing::ScopedEnvironment automation("LUMENO_AUTOMATION", hub.socketPath().string());
  ShelfProcess program({});
  lumeno::testing::AutomationSession* shelf = hub.waitForProgram("VantiroShelf", lumeno::testing::kStateWaitLimit);
  ASSERT_NE(shelf, nullptr);
  ASSERT_TRUE(shelf->waitVisible("shelfList", lumeno::testing::kStateWaitLimit));
  const auto shown = [&](const char* target) {
    const lumeno::testing::AutomationReply reply = shelf->command(std::string("find ") + target);
    std::istringstream words(reply.status);
    std::string className, name, visible;
    words >> className >> name >> visible;
    return reply.ok && visible == "1";
  };
  const auto clickShelf = [&](int row) {
    const int y = row * CShelfListCtrl::kRowHeight + CShelfListCtrl::kRowHeight / 2;
    return shelf->command("click shelfList 60 " + std::to_string(y)).ok;
  };
  const auto waitShown = [&](const char* target, bool visible) {
    return lumeno::testing::waitForState([&] { return shown(target) == visible; },
                                         [] { std::this_thread::sleep_for(20ms); });
  };
  const std::filesystem::path screens = programFolder().parent_path() / "screens" / "shelf";
  std::filesystem::create_directories(screens);
  const auto listShown = [&] { return shown("bookList") || shown("bookGrid"); };
  ASSERT_TRUE(clickShelf(2));
  ASSERT_TRUE(lumeno::testing::waitForState(listShown, [] { std::this_thread::sleep_for(20ms); }));
  ASSERT_FALSE(shown("noBooks"));
  {
    using lumeno::testing::HeldSqliteFile;
    HeldSqliteFile books(toNativePath(library_files::libraryFile(library_files::kDownloadFile)),
                         HeldSqliteFile::Hold::Exclusive);
    HeldSqliteFile shelves(toNativePath(library_files::libraryFile(library_files::kBookshelfFile)),
                           HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(books.held() && shelves.held());
    ASSERT_TRUE(clickShelf(1));
    EXPECT_TRUE(waitShown("toast", true)) << "nothing told";
    EXPECT_FALSE(shown("noBooks")) << "a list not read is shown as one without books";
    EXPECT_TRUE(listShown()) << "the list shown went";
    shelf->command("grab shelf " + (screens / "held-shelf-click.png").string());
    shelf->command("grab toast " + (screens / "held-shelf-click-notice.png").string());
  }
  // Once the files free, the shelf clicked shows its book.
  EXPECT_TRUE(waitShown("toast", false));
  EXPECT_TRUE(listShown());
  EXPECT_FALSE(shown("noBooks"));
  shelf->command("grab shelf " + (screens / "held-shelf-click-after.png").string());
  shelf->command("close shelf");
  EXPECT_TRUE(shelf->waitClosed(lumeno::testing::kStateWaitLimit));
  EXPECT_EQ(program.waitExit(), 0);
}

// The window's own socket, served in this process, so the test can look at
// the window after each message.
TEST_F(ShelfProgram, CommandLinesOverTheSocketActOnTheWindow) {
  CMainDlg window;
  ASSERT_TRUE(window.onInitDialog(true, false));
  window.show();
  const auto send = [&](const std::u16string& line) {
    std::optional<uint32_t> reply;
    std::thread client([&] { reply = sendCommandLine(kShelfCaption, line); });
    client.join();
    QTest::qWait(50);
    return reply;
  };
  const std::u16string host = utf8ToUtf16(surroundings_.simulator().host());
  EXPECT_EQ(send(u"/vantiroshelf /url:http://" + host + u"/mRoute.asp?site=vantiro&os=pc&login=N"), 1u);
  EXPECT_EQ(send(u"/vantiroshelf /url:" + utf8ToUtf16(listAddress())), 1u);
  window.waitForListDownloads();
  ASSERT_TRUE(testing::waitUntil([&] { return window.libraryView()->items().size() > 0; }));
  EXPECT_EQ(listRequests(), 1u);
  const std::u16string callback = window.loginTokens().issue(kOrderListCommandAddress);
  EXPECT_EQ(send(u"/vantiroshelf /url:" + callback + u"&member_num=1000001&adult_yn=True"), 1u);
  ASSERT_TRUE(testing::waitUntil([&] { return window.currentView() == kOrderView; }));
  EXPECT_EQ(window.getShelf()->getUser()->getMemberNum(), u"1000001");
}

}  // namespace
}  // namespace lumeno::shelfapp
