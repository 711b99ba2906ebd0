// The whole road with one store fault at a time: the store down at the
// log-in, the book file cut half way, an HTML page for the library list,
// the update server stalling.  Each run ends in the window's own message
// at the step the fault hits; a second run in the same home, against a
// store that behaves, gets through that step again, and the shelf's
// library, book folder and stored log-in show nothing lost or doubled.
// The windows showing each message are written under the build's shots/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <tuple>

#include "db/sort_order.h"
#include "db/vantiro_registry.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "road/road_scenario.h"
#include "shelf/vantiro_shelf.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"

namespace lumeno::road {
namespace {

namespace fs = std::filesystem;

// The road's book, its entry in the library and its file in the store.
constexpr char16_t kBookNum[] = u"100000005";
constexpr char16_t kSplitNum[] = u"01";
constexpr char16_t kFileType[] = u"A";
constexpr char kStoreBookFile[] = "books/10000000501.bpub";

// The library's books by what identifies a stored file: a lost book or a
// second row of one shows as a difference.
using LibraryRows = std::multiset<std::tuple<std::u16string, std::u16string, std::u16string, std::u16string>>;

// What the shelf left in the home, read with the shelf's own data side
// after its programs ended.
struct HomeState {
  LibraryRows rows;
  int32_t books = 0;
  FW::RefPtr<BookDTO> roadBook;  // the road's book's entry, if the library has it
  fs::path bookFolder;
  bool autoLogin = false;
  std::u16string id, password;

  bool partFilesLeft() const {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(bookFolder, error))
      if (entry.path().extension() == ".part") return true;
    return false;
  }
};

class RoadFaults : public ::testing::Test {
 protected:
  RoadResult run(std::vector<RoadFault> faults, const std::string& stopAfter, const std::string& shots,
                 bool autoRunUpdate = true) {
    RoadOptions options;
    options.programs = programs_;
    options.home = home_.path();
    options.shots = fs::path(LUMENO_SHOT_DIR) / shots;
    fs::remove_all(options.shots);
    options.faults = std::move(faults);
    options.stopAfter = stopAfter;
    options.autoRunUpdate = autoRunUpdate;
    options.report = [](const std::string& line) { std::cout << "[road] " << line << std::endl; };
    return RunRoad(options);
  }

  HomeState homeState() {
    testing::TemporaryHome home(home_.path(), false);
    HomeState state;
    const FW::RefPtr<shelf::VantiroShelf> shelf = shelf::VantiroShelf::create(false);
    Shelvane& library = *shelf->getLibrary();
    const int32_t bookshelf = shelf::VantiroShelf::defaultBookshelfId;
    const auto books = library.selectBookList(bookshelf, 0, true, sortOptionTable()[0], SortDirection(u"asc", 1), 0,
                                              library.getBookCount(bookshelf, true));
    if (books)
      for (const auto& book : *books)
        state.rows.emplace(book->getBookNum(), book->getSerialNum(), book->getSplitNum(), book->getFileType());
    state.books = library.getAllBookCount();
    state.roadBook = library.selectBookByBookFile(kBookNum, kSplitNum, kFileType);
    state.bookFolder = toNativePath(shelf->getRegistry()->getBookFolder());
    const FW::RefPtr<VantiroRegistry> settings = VantiroRegistry::create();
    state.autoLogin = settings->isAutoLogin();
    state.id = settings->getId();
    state.password = settings->getPassword();
    return state;
  }

  // The step the fault hit is the run's last, and it ended in the message.
  static void expectEndedInTheMessage(const RoadResult& result, const std::string& step) {
    ASSERT_FALSE(result.steps.empty());
    EXPECT_EQ(result.steps.back().name, step);
    EXPECT_TRUE(result.steps.back().passed) << result.steps.back().failure;
    EXPECT_FALSE(result.steps.back().shots.empty()) << "the message's window was written";
  }
  static void expectPassedThrough(const RoadResult& result, const std::string& step) {
    EXPECT_TRUE(result.passed);
    ASSERT_FALSE(result.steps.empty());
    EXPECT_EQ(result.steps.back().name, step);
    for (const RoadStepResult& passed : result.steps) EXPECT_TRUE(passed.passed) << passed.name << ": " << passed.failure;
  }
  static void expectEachBookOnce(const LibraryRows& rows) {
    EXPECT_EQ(std::set(rows.begin(), rows.end()).size(), rows.size()) << "no book twice";
  }

  // The built programs, taken before a run points the program folder at its
  // own copy.
  const fs::path programs_ = programFolder();
  testing::ScratchFolder home_;
};

// The run points the home at the simulator for the run only: the hosts,
// the update server and its test-only key the home held before come back
// once it ends (a launcher started there later reaches for none of the
// simulator's), and what else the home holds stays.
TEST_F(RoadFaults, TheSimulatorsSettingsLastForTheRunOnly) {
  const std::u16string storeKey = u"Software\\Lumeno\\Store";
  fs::path updaterFile;
  {
    testing::TemporaryHome home(home_.path(), false);
    ASSERT_TRUE(writeRegistryValue(RegistryRoot::CurrentUser, storeKey, u"XmlHost",
                                   RegistryValue::string(u"xml.store.example")));
    updaterFile = fs::path(std::getenv("XDG_DATA_HOME")) / "Lumeno" / "setinfo.ini";
    fs::create_directories(updaterFile.parent_path());
    ASSERT_TRUE(writePrivateProfileString(u"Updater", u"Server", u"update.store.example", updaterFile));
    ASSERT_TRUE(writePrivateProfileString(u"Other", u"Kept", u"yes", updaterFile));
  }
  // The update step takes the simulator's update: the settings pointed at it.
  expectPassedThrough(run({}, "update", "settings"), "update");

  testing::TemporaryHome home(home_.path(), false);
  EXPECT_EQ(readRegistryString(RegistryRoot::CurrentUser, storeKey, u"XmlHost"), u"xml.store.example");
  for (const char16_t* name : {u"WebHost", u"BookImageHost", u"SerialImageHost"})
    EXPECT_FALSE(readRegistryValue(RegistryRoot::CurrentUser, storeKey, name)) << utf16ToUtf8(name);
  EXPECT_EQ(getPrivateProfileString(u"Updater", u"Server", u"", updaterFile), u"update.store.example");
  EXPECT_EQ(getPrivateProfileKeyNames(u"Updater", updaterFile), std::vector<std::u16string>{u"Server"})
      << "no key of the simulator's update server is trusted after the run";
  EXPECT_EQ(getPrivateProfileString(u"Other", u"Kept", u"", updaterFile), u"yes");
}

TEST_F(RoadFaults, StoreDownAtTheLogInKeepsTheLibraryAndTheLogInForTheNextRun) {
  expectEndedInTheMessage(run({{"log-in", "status_500", "shelf.login", 0, -1, "로그인 실패 하였습니다."}}, "", "login"),
                          "log-in");
  const HomeState failed = homeState();
  EXPECT_FALSE(failed.rows.empty()) << "the link's list was merged before the log-in";
  expectEachBookOnce(failed.rows);
  EXPECT_TRUE(failed.autoLogin);
  EXPECT_EQ(failed.id, u"reader");
  EXPECT_EQ(failed.password, u"reader-pass") << "the next run logs in by itself";

  // The list merge the fault run was stopped in may have had more to add.
  expectPassedThrough(run({}, "log-in", "login-rerun"), "log-in");
  const HomeState rerun = homeState();
  expectEachBookOnce(rerun.rows);
  for (const auto& [book, serial, split, type] : failed.rows)
    EXPECT_EQ(rerun.rows.count({book, serial, split, type}), 1u)
        << "a book of the library was lost: " << utf16ToUtf8(book) << " " << utf16ToUtf8(serial) << " "
        << utf16ToUtf8(split) << " " << utf16ToUtf8(type);
}

TEST_F(RoadFaults, ACutBookDownloadLeavesNoFileAndTheNextRunDownloadsItOnTheSameRow) {
  // The link's list downloads its books as soon as the shelf starts, the
  // road's book among them: only that book's file is cut, from the start.
  expectEndedInTheMessage(
      run({{"update", "cut", "shelf.book_file@10000000501.bpub", 0, -1, "겨울 숲 오류가 발생 하였습니다."}}, "", "download"),
      "update");
  const HomeState failed = homeState();
  ASSERT_TRUE(failed.roadBook);
  EXPECT_EQ(failed.roadBook->getDownloadTime(), 0);
  EXPECT_EQ(failed.roadBook->getFileName(), u"");
  EXPECT_FALSE(failed.partFilesLeft());
  expectEachBookOnce(failed.rows);

  expectPassedThrough(run({}, "download", "download-rerun"), "download");
  const HomeState rerun = homeState();
  ASSERT_TRUE(rerun.roadBook);
  EXPECT_EQ(rerun.roadBook->getDownloadId(), failed.roadBook->getDownloadId()) << "the same row, not a second one";
  EXPECT_NE(rerun.roadBook->getDownloadTime(), 0);
  const fs::path file = toNativePath(rerun.roadBook->getFileName());
  EXPECT_EQ(file.parent_path(), rerun.bookFolder);
  EXPECT_EQ(testing::readFile(file), testing::readFile(programs_.parent_path() / "storesim-fixtures" / kStoreBookFile));
  EXPECT_FALSE(rerun.partFilesLeft());
  EXPECT_EQ(rerun.rows, failed.rows);
  EXPECT_EQ(rerun.books, failed.books);
}

// The shelf takes the link's list as the launcher starts it.
TEST_F(RoadFaults, AnHtmlPageForTheLibraryListMergesNothingAndTheNextRunMergesEachBookOnce) {
  expectEndedInTheMessage(run({{"update", "html_page", "shelf.list", 0, -1, "책파일 다운로드 중입니다."}}, "", "list"),
                          "update");
  const HomeState failed = homeState();
  EXPECT_TRUE(failed.rows.empty());
  EXPECT_EQ(failed.books, 0);

  expectPassedThrough(run({}, "log-in", "list-rerun"), "log-in");
  const HomeState rerun = homeState();
  EXPECT_FALSE(rerun.rows.empty());
  expectEachBookOnce(rerun.rows);
  ASSERT_TRUE(rerun.roadBook);
}

// The launcher's own stall time-out is shortened so the stalled file is
// given up soon; the dialog stays with its result line (automatic run off).
TEST_F(RoadFaults, AStalledUpdateFailsInItsDialogAndTheNextRunInstallsTheUpdate) {
  {
    testing::ScopedEnvironment shortStall("LUMENO_HTTP_STALL_MS", "2000");
    expectEndedInTheMessage(run({{"update", "stall", "update.file", 60000, -1, "Lumeno 업데이트중 오류가 발생했습니다."}},
                                "", "update", false),
                            "update");
  }
  // The rerun's update step requires the update's file installed in the
  // program folder, and the shelf started by the launcher after it.
  expectPassedThrough(run({}, "update", "update-rerun"), "update");
}

}  // namespace
}  // namespace lumeno::road
