// The road's steps (road_scenario.h), each driving the real programs
// through their windows and checking what the store simulator and the
// disk saw.
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "road_context.h"

namespace lumeno::road {
namespace {

namespace fs = std::filesystem;
using testing::AutomationSession;

// The book the road reads: an EPUB package the store holds notes of.
const std::string kBookTitle = "겨울 숲";
// Its file at the store, as the store's requests name it.
const std::string kBookFile = "10000000501A";
// Where the road's book is in the library's list: the middle of the first row.
const std::string kBookRow = "200 100";

// Whether the store was asked on `route` for `item`.
bool asked(RoadContext& road, const std::string& route, const std::string& item) {
  for (const std::string& line : road.store.requestsOf(route))
    if (line.find(item) != std::string::npos) return true;
  return false;
}

// Closes a program's window as its close button does and waits for the
// program to end.
void closeAndWait(RoadContext& road, AutomationSession& session, const std::string& window) {
  road.must(session, "close " + window);
  road.require(session.waitClosed(kStepWait), session.program() + " did not end after its window closed");
}

// The store link of the member's library, as a store page writes it.
void storeLinkReachesTheLinkHandler(RoadContext& road) {
  const std::string link = "vantiroshelfs://" + road.store.host() + "/xml/shelvane_list.asp?member_num=" + kMemberNumber;
  const pid_t handler = road.start("VantiroShelfProtocolHandler", {link});
  const int status = road.waitExit(handler, kProgramStart);
  road.require(status == 0, "the link handler ended with " + std::to_string(status));
}

// The launcher checks the update server, takes the signed update and
// starts the shelf with the link's command line.
void launcherUpdatesAndStartsTheShelf(RoadContext& road) {
  AutomationSession& launcher = road.connect("OrvikLoader");
  // The splash shows while the update runs.
  if (launcher.waitVisible("splash", 10s)) road.shot(launcher, "splash", "launcher-splash");
  AutomationSession& shelf = road.connect("VantiroShelf");
  road.waitVisible(shelf, "shelf");
  const fs::path updated = road.programs / "road-update";
  road.require(fs::is_regular_file(updated) && !fs::is_symlink(updated), "the update's file is not in the program folder");
  road.require(!road.store.requestsOf("update.manifest").empty(), "the launcher never asked for the update");
}

// The shelf merges the link's list into its library and logs in with the
// remembered account when the purchases are asked for.
void shelfLogsInAndMergesTheLibrary(RoadContext& road) {
  AutomationSession& shelf = road.session("VantiroShelf");
  road.waitUntil([&] { return !road.store.requestsOf("shelf.list").empty(); }, "the shelf's list request");
  road.must(shelf, "click orderTab");
  road.waitVisible(shelf, "orderView");
  road.require(road.store.requestsOf("shelf.login").size() == 1, "the shelf did not log in once");
  road.waitUntil([&] { return road.store.requestsOf("shelf.list").size() >= 2; }, "the purchases' list");
  road.shot(shelf, "shelf", "shelf-purchases");
  road.must(shelf, "click libraryTab");
  road.waitVisible(shelf, "bookList");
  road.shot(shelf, "shelf", "shelf-library");
}

// Finds a book of the library by its title with the view's search, so
// that it is the list's first row.
void searchLibrary(RoadContext& road, AutomationSession& shelf, const std::string& title) {
  road.must(shelf, "click searchEdit");
  road.must(shelf, "key searchEdit Ctrl+A");
  road.must(shelf, "key searchEdit Backspace");
  road.must(shelf, "type searchEdit " + title);
  road.require(shelf.waitProperty("searchEdit", "text", title, 10s), "the search text was not typed");
  road.must(shelf, "click searchButton");
}

// A downloaded book opens in the reader on a double click (the shelf opens
// a book after its download only when the store marked it so).
AutomationSession& openInReader(RoadContext& road, AutomationSession& shelf) {
  road.must(shelf, "dclick bookList " + kBookRow);
  return road.connect("Lumeno");
}

void shelfDownloadsTheBookAndTheReaderOpensIt(RoadContext& road) {
  AutomationSession& shelf = road.session("VantiroShelf");
  // The list merge the link asked for may still end after this (the view
  // then shows the whole library again), and the view refuses input while
  // it loads rows (it says so in a toast), as it would a hand's: the search
  // and the double click are made again until the download has begun.
  bool searched = false;
  road.waitUntil([&] {
    searchLibrary(road, shelf, kBookTitle);
    std::this_thread::sleep_for(1s);
    if (!searched) road.shot(shelf, "shelf", "shelf-search");
    searched = true;
    road.must(shelf, "dclick bookList " + kBookRow);
    std::this_thread::sleep_for(2s);
    return asked(road, "shelf.certificate", kBookFile);
  }, "the book's download to begin");
  // The download strip shows the transfer's progress while it runs.
  if (shelf.waitVisible("downloads", 10s)) road.shot(shelf, "shelf", "shelf-download");
  road.waitUntil([&] { return asked(road, "shelf.book_file", kBookFile) && !shelf.waitVisible("downloads", 0ms); },
                 "the book's download");
  AutomationSession& reader = openInReader(road, shelf);
  road.waitVisible(reader, "reader");
  road.shot(reader, "reader", "reader-open");
  closeAndWait(road, reader, "reader");
}

// The bulk downloader logs in, and two books of its list are fetched into
// the book folder.
void fetcheryFetchesTwoBooks(RoadContext& road) {
  road.start("Fetchery", {});
  AutomationSession& fetchery = road.connect("Fetchery");
  road.waitVisible(fetchery, "userId");
  road.must(fetchery, "click userId");
  road.must(fetchery, "key userId Ctrl+A");
  road.must(fetchery, std::string("type userId ") + kMemberId);
  road.must(fetchery, std::string("type password ") + kMemberPassword);
  road.shot(fetchery, "fetchery", "fetchery-login");
  road.must(fetchery, "click loginButton");
  road.waitVisible(fetchery, "productList");
  road.waitUntil([&] { return std::atoi(road.must(fetchery, "get productList topLevelItemCount").status.c_str()) >= 2; },
                 "the product list");
  // The check boxes of the list's first two books.
  for (const char* box : {"12 24", "12 39"}) road.must(fetchery, std::string("click productList ") + box);
  road.shot(fetchery, "fetchery", "fetchery-list");
  road.must(fetchery, "click downloadButton");
  road.waitVisible(fetchery, "backButton");
  const fs::path folder = road.home / "Documents" / "Book" / "기본책꽂이";
  const auto fetched = [&](const std::string& item) {
    std::error_code error;
    for (auto entry = fs::directory_iterator(folder, error); !error && entry != fs::directory_iterator(); ++entry)
      if (entry->path().filename().string().starts_with(item) && entry->path().extension() != ".part") return true;
    return false;
  };
  road.waitUntil([&] { return fetched("100000001") && fetched("100000002"); }, "the two books in the book folder");
  road.shot(fetchery, "fetchery", "fetchery-done");
  closeAndWait(road, fetchery, "fetchery");
}

}  // namespace

const std::vector<RoadStep>& RoadSteps() {
  static const std::vector<RoadStep> steps = {
      {"link", storeLinkReachesTheLinkHandler},
      {"update", launcherUpdatesAndStartsTheShelf},
      {"log-in", shelfLogsInAndMergesTheLibrary},
      {"download", shelfDownloadsTheBookAndTheReaderOpensIt},
      {"fetchery", fetcheryFetchesTwoBooks},
  };
  return steps;
}

}  // namespace lumeno::road
