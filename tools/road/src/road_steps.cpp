// The road's steps (road_scenario.h), each driving the real programs
// through their windows and checking what the store simulator and the
// disk saw.
#include <filesystem>

#include "road_context.h"

namespace lumeno::road {
namespace {

namespace fs = std::filesystem;
using testing::AutomationSession;

// The book the road reads: an EPUB package the store holds notes of.
const std::string kBookTitle = "겨울 숲";
// Where the road's book is in the library's list: the middle of the first row.
const std::string kBookRow = "200 100";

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
  searchLibrary(road, shelf, kBookTitle);
  road.shot(shelf, "shelf", "shelf-search");
  road.must(shelf, "dclick bookList " + kBookRow);
  // The download strip shows the transfer's progress while it runs.
  if (shelf.waitVisible("downloads", 10s)) road.shot(shelf, "shelf", "shelf-download");
  road.waitUntil([&] { return road.store.requestsOf("shelf.book_file").size() == 1 && !shelf.waitVisible("downloads", 0ms); },
                 "the book's download");
  AutomationSession& reader = openInReader(road, shelf);
  road.waitVisible(reader, "reader");
  road.shot(reader, "reader", "reader-open");
  closeAndWait(road, reader, "reader");
}

}  // namespace

const std::vector<RoadStep>& RoadSteps() {
  static const std::vector<RoadStep> steps = {
      {"link", storeLinkReachesTheLinkHandler},
      {"update", launcherUpdatesAndStartsTheShelf},
      {"log-in", shelfLogsInAndMergesTheLibrary},
      {"download", shelfDownloadsTheBookAndTheReaderOpensIt},
  };
  return steps;
}

}  // namespace lumeno::road
