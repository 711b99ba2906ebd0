// The road's steps (road_scenario.h), each driving the real programs
// through their windows and checking what the store simulator and the
// disk saw.
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/image_codec.h"
#include "road_context.h"
#include "testing/sound_capture.h"

namespace lumeno::road {
namespace {

namespace fs = std::filesystem;
using testing::AutomationSession;

// A book of the member's library the road opens: its title, its download
// key at the store, its file's name (the same at the store and in the book
// folder) and what its shots' names begin with.
struct LibraryBook {
  std::string title, downloadKey, fileName, shotPrefix;
};
// The book the road reads: an EPUB package the store holds notes of.
const LibraryBook kRoadBook{"겨울 숲", "10000000501A", "/10000000501.bpub", ""};
// An image book, whose file the shelf downloads holds no page: the reader
// fetches the pages from the store's image server.
const LibraryBook kImageBook{"그림 속 도시", "100000002011", "/10000000201.bbi", "image-book-"};
// Where the road's book is in the library's list: the middle of the first row.
const std::string kBookRow = "200 100";
// The store's keys of the road's book file, and the content file of its
// last chapter.
const std::string kBookKeys = "book_num=100000005&split_num=01&file_type=A";
const std::string kLastChapter = "OEBPS/chapter8.xhtml";

// Whether the store was asked on `route` for `item`.
bool asked(RoadContext& road, const std::string& route, const std::string& item) {
  for (const std::string& line : road.store.requestsOf(route))
    if (line.find(item) != std::string::npos) return true;
  return false;
}

// The store link of the member's library, as a store page writes it.
void storeLinkReachesTheLinkHandler(RoadContext& road) {
  const std::string link = "vantiroshelfs://" + road.store.host() + kMemberListPath;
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
  const fs::path updated = road.programs / "road-update.dat";
  road.require(fs::is_regular_file(updated) && !fs::is_symlink(updated), "the update's file is not in the program folder");
  road.require(!road.store.requestsOf("update.manifest").empty(), "the launcher never asked for the update");
}

struct WindowSize {
  int width = 0, height = 0;
};
WindowSize sizeOf(RoadContext& road, AutomationSession& session, const std::string& target) {
  // "CLASS NAME VISIBLE X Y W H"
  std::istringstream words(road.must(session, "find " + target).status);
  std::string className, name, visible;
  int x = 0, y = 0;
  WindowSize size;
  words >> className >> name >> visible >> x >> y >> size.width >> size.height;
  return size;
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
  // The list is laid out to its rows, and has no height until they came.
  road.waitUntil([&] { return sizeOf(road, shelf, "orderList").height > 0; }, "the purchases' rows");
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
  road.require(shelf.waitProperty("searchEdit", "text", title, kStepWait), "the search text was not typed");
  road.must(shelf, "click searchButton");
}

// A program's command line, its words joined by blanks.
std::string commandLineOf(pid_t pid) {
  std::string line;
  for (const std::string& word : testing::commandLine(pid)) line += word + ' ';
  return line;
}

// Whether a widget of `className` shows inside `target`.
bool showsWidgetOfClass(RoadContext& road, AutomationSession& session, const std::string& target,
                        const std::string& className) {
  for (const std::string& line : road.must(session, "tree " + target).lines) {
    // "DEPTH CLASS NAME VISIBLE X Y W H TEXT"
    std::istringstream words(line);
    std::string depth, lineClass, name, visible;
    words >> depth >> lineClass >> name >> visible;
    if (lineClass == className && visible == "1") return true;
  }
  return false;
}

// Whether the library's list shows the search's one book: a list of one
// row has no scroll bar, the whole library has.
bool listShowsOneRow(RoadContext& road, AutomationSession& shelf) {
  return !showsWidgetOfClass(road, shelf, "bookList", "QScrollBar");
}

// Waits until the reader shows the book: its progress bar shows while the
// book opens, and keys and clicks are not taken until then.
void waitBookShown(RoadContext& road, AutomationSession& reader) {
  road.waitVisible(reader, "reader");
  road.waitUntil([&] { return !showsWidgetOfClass(road, reader, "reader", "QProgressBar"); }, "the book to open");
}

// The machine's clock in the ticks a process's start is counted in.
long long ticksNow() {
  std::ifstream in("/proc/uptime");
  double seconds = 0;
  in >> seconds;
  return static_cast<long long>(seconds * double(sysconf(_SC_CLK_TCK)));
}

// The downloaded book opens in the reader on a double click on its row (the
// shelf opens a book after its download only when the store marked it so).
// The search is made first: the link's list downloads the whole library,
// and each download or late merge that ends shows the whole library again,
// whose first row is another book.  A click that still met another book
// ends that reader and is made again.
AutomationSession& openInReader(RoadContext& road, AutomationSession& shelf, const LibraryBook& book) {
  for (int attempt = 1;; ++attempt) {
    searchLibrary(road, shelf, book.title);
    road.waitUntil([&] { return listShowsOneRow(road, shelf); }, "the search's one row");
    const long long clicked = ticksNow();
    road.must(shelf, "dclick bookList " + kBookRow);
    AutomationSession* reader = nullptr;
    road.waitUntil([&] {
      AutomationSession& next = road.connect("Lumeno");
      if (testing::processStartTime(next.pid()) >= clicked) return (reader = &next) != nullptr;
      EndReader(road, next);
      return false;
    }, "the reader the click started", kProgramStart);
    const std::string commandLine = commandLineOf(reader->pid());
    if (commandLine.find(book.fileName) != std::string::npos) return *reader;
    road.require(attempt < 3, "the reader opened another book than " + book.title + ": " + commandLine);
    EndReader(road, *reader);
  }
}

// Goes to the contents' first or last entry (`key` "Home" or "End"),
// closes the contents and waits until the page shown is one `reached`
// accepts.
void goToContentsEntry(RoadContext& road, AutomationSession& reader, const std::string& key,
                       const std::function<bool(int)>& reached) {
  road.must(reader, "key reader Ctrl+M");
  road.waitVisible(reader, "contents");
  road.must(reader, "key .QTreeWidget " + key);
  road.must(reader, "key contents Return");
  road.must(reader, "key contents Escape");
  road.waitUntil([&] { return !reader.waitVisible("contents", 0ms) && reached(ReaderPage(road, reader)); },
                 "the contents' entry to be shown");
}

AutomationSession& downloadAndOpen(RoadContext& road, const LibraryBook& book) {
  AutomationSession& shelf = road.session("VantiroShelf");
  // The list merge the link asked for may still end after this (the view
  // then shows the whole library again), and the view refuses input while
  // it loads rows (it says so in a toast), as it would a hand's: the search
  // and the double click are made again until the download has begun.
  bool searched = false;
  road.waitUntil([&] {
    searchLibrary(road, shelf, book.title);
    std::this_thread::sleep_for(1s);
    if (!searched) road.shot(shelf, "shelf", book.shotPrefix + "shelf-search");
    searched = true;
    // The link's list may have begun it already; a click then would open
    // a reader the road does not drive.
    if (asked(road, "shelf.certificate", book.downloadKey)) return true;
    road.must(shelf, "dclick bookList " + kBookRow);
    std::this_thread::sleep_for(2s);
    return asked(road, "shelf.certificate", book.downloadKey);
  }, "the book's download to begin");
  // The download strip shows the transfer's progress while it runs.
  if (shelf.waitVisible("downloads", 10s)) road.shot(shelf, "shelf", book.shotPrefix + "shelf-download");
  road.waitUntil([&] { return asked(road, "shelf.book_file", book.fileName) && !shelf.waitVisible("downloads", 0ms); },
                 "the book's download");
  AutomationSession& reader = openInReader(road, shelf, book);
  waitBookShown(road, reader);
  road.shot(reader, "reader", book.shotPrefix + "reader-open");
  return reader;
}

}  // namespace

AutomationSession& DownloadTheBookAndOpenIt(RoadContext& road) { return downloadAndOpen(road, kRoadBook); }

AutomationSession& OpenTheDownloadedBook(RoadContext& road) {
  AutomationSession& reader = openInReader(road, road.session("VantiroShelf"), kRoadBook);
  waitBookShown(road, reader);
  return reader;
}

void StoreKeepsThePlaceReadOnAnotherDevice(RoadContext& road) {
  // The other device's upload: the place's time is the local time, as the
  // programs write it.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  road.require(
      road.store.get("/xml/member_book_file_input.asp?member_num=" + std::string(kMemberNumber) + "&" + kBookKeys +
                     "&scrapFlag=0&file_name=" + kLastChapter + "&start_index=0&scrap_date=" + date),
      "the store did not take the place read on another device");
}

void TakeThePlaceReadOnAnotherDevice(RoadContext& road, AutomationSession& reader) {
  road.waitVisible(reader, "question");
  road.require(road.showsText(reader, "다른 기기에서 읽던 페이지로 이동 하겠습니까?"),
               "the reader asks another question than whether to go to the page read on another device");
  road.shot(reader, "question", "reader-other-device-question");
  road.must(reader, "click yesButton");
  road.waitUntil([&] { return !reader.waitVisible("question", 0ms) && ReaderPage(road, reader) > 0; },
                 "the page read on another device");
  const int page = ReaderPage(road, reader);
  road.shot(reader, "reader", "reader-other-device-page");
  // The page the contents' last entry leads to, from the first page.
  goToContentsEntry(road, reader, "Home", [](int shown) { return shown == 0; });
  goToContentsEntry(road, reader, "End", [](int shown) { return shown > 0; });
  road.require(ReaderPage(road, reader) == page, "the page read on another device is " + std::to_string(page) +
                                                     ", the last chapter begins on " +
                                                     std::to_string(ReaderPage(road, reader)));
  goToContentsEntry(road, reader, "Home", [](int shown) { return shown == 0; });
}

void EndReader(RoadContext& road, AutomationSession& reader) {
  kill(reader.pid(), SIGTERM);
  road.require(reader.waitClosed(kStepWait), "a reader the road did not open did not end");
}

void CloseAndWait(RoadContext& road, AutomationSession& session, const std::string& window) {
  road.must(session, "close " + window);
  road.require(session.waitClosed(kStepWait), session.program() + " did not end after its window closed");
}

int ReaderPage(RoadContext& road, AutomationSession& reader) {
  return std::atoi(road.must(reader, "get pageSlider value").status.c_str());
}

void TurnPage(RoadContext& road, AutomationSession& reader, int turn) {
  const int page = ReaderPage(road, reader);
  road.must(reader, "key reader PgDown");
  road.waitUntil([&] { return ReaderPage(road, reader) > page; }, "page turn " + std::to_string(turn));
}

namespace {

// The book's first open meets the place read on another device.
void shelfDownloadsTheBookAndTheReaderOpensIt(RoadContext& road) {
  StoreKeepsThePlaceReadOnAnotherDevice(road);
  AutomationSession& reader = DownloadTheBookAndOpenIt(road);
  TakeThePlaceReadOnAnotherDevice(road, reader);
  CloseAndWait(road, reader, "reader");
}

// The book's page count (the page slider's maximum).
int readerPageCount(RoadContext& road, AutomationSession& reader) {
  return std::atoi(road.must(reader, "get pageSlider maximum").status.c_str());
}

// A parameter's value in a line of the store's request log, empty when
// the request had none.
std::string requestParameter(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":\"";
  const size_t at = line.find(key);
  if (at == std::string::npos) return {};
  const size_t from = at + key.size();
  return line.substr(from, line.find('"', from) - from);
}

// How often the store was sent a note of one kind ("2" a highlight, "3" a
// memo).
size_t notesSent(RoadContext& road, const std::string& kind) {
  size_t sent = 0;
  for (const std::string& line : road.store.requestsOf("notes.upload"))
    if (requestParameter(line, "scrapFlag") == kind) ++sent;
  return sent;
}

// The memo the road writes, and the places on the reader's page (in the
// window, as fractions of its size) of the highlighted and the memo's text:
// two stretches of lines of the left page.
const std::string kMemoText = "다시 읽을 곳";
struct TextStretch {
  double x1, y1, x2, y2;
};
constexpr TextStretch kHighlightStretch{0.10, 0.334, 0.29, 0.334};
constexpr TextStretch kMemoStretch{0.10, 0.567, 0.29, 0.567};

std::string pointsOf(const WindowSize& size, const TextStretch& stretch) {
  const auto at = [](int length, double fraction) { return std::to_string(int(length * fraction)); };
  return at(size.width, stretch.x1) + " " + at(size.height, stretch.y1) + " " + at(size.width, stretch.x2) + " " +
         at(size.height, stretch.y2);
}
std::string middleOf(const WindowSize& size, const TextStretch& stretch) {
  return std::to_string(int(size.width * (stretch.x1 + stretch.x2) / 2)) + " " +
         std::to_string(int(size.height * (stretch.y1 + stretch.y2) / 2));
}

// Selects a stretch of the page's text with a drag; the selection's
// tool-tip comes up.
void selectText(RoadContext& road, AutomationSession& reader, const TextStretch& stretch) {
  road.must(reader, "drag reader " + pointsOf(sizeOf(road, reader, "reader"), stretch));
  road.waitVisible(reader, "noteTip");
}

// The reader opens the book and shows it: at least thirty pages.
AutomationSession& openTheLongBook(RoadContext& road) {
  AutomationSession& reader = OpenTheDownloadedBook(road);
  const int pages = readerPageCount(road, reader);
  road.require(pages >= 30, "the book has " + std::to_string(pages) + " pages, not thirty");
  return reader;
}

// The reader turns ten pages, highlights a stretch of the page and writes a
// memo on another, and closes; the store receives each note.
void readerTurnsPagesAndAddsNotes(RoadContext& road) {
  AutomationSession& reader = openTheLongBook(road);
  for (int turn = 1; turn <= 10; ++turn) TurnPage(road, reader, turn);
  road.readerPage = ReaderPage(road, reader);
  road.shot(reader, "reader", "reader-page");
  selectText(road, reader, kHighlightStretch);
  road.shot(reader, "reader", "reader-selection");
  road.must(reader, "click tipHighlight");
  road.waitUntil([&] { return !reader.waitVisible("noteTip", 0ms); }, "the tool-tip to close");
  selectText(road, reader, kMemoStretch);
  road.must(reader, "click tipMemo");
  road.waitVisible(reader, "memoDialog");
  road.must(reader, "type memoText " + kMemoText);
  road.require(reader.waitProperty("memoText", "plainText", kMemoText, kStepWait), "the memo was not typed");
  road.shot(reader, "memoDialog", "reader-memo");
  road.must(reader, "click memoSave");
  road.waitUntil([&] { return !reader.waitVisible("memoDialog", 0ms); }, "the memo dialog to close");
  road.shot(reader, "reader", "reader-notes");
  // A reader closed while a note's upload is under way sends it again when
  // the book next opens, as it cannot know whether the store got it; the
  // road, like a reader who lingers a moment, closes once both are sent.
  road.waitUntil([&] { return notesSent(road, "2") >= 1 && notesSent(road, "3") >= 1; }, "the notes' uploads");
  std::this_thread::sleep_for(500ms);
  CloseAndWait(road, reader, "reader");
}

// Opened again, the book shows the page it was left at with both notes: a
// click on the highlight brings its tool-tip, one on the memo its text.
// The store received each note once.
void readerReopensAtThePageWithTheNotes(RoadContext& road) {
  AutomationSession& reader = openTheLongBook(road);
  road.waitUntil([&] { return ReaderPage(road, reader) == road.readerPage; },
                 "page " + std::to_string(road.readerPage) + ", where the book was left");
  road.shot(reader, "reader", "reader-reopened");
  const WindowSize size = sizeOf(road, reader, "reader");
  road.must(reader, "click reader " + middleOf(size, kHighlightStretch));
  road.waitVisible(reader, "noteTip");
  road.must(reader, "click reader " + middleOf(size, kMemoStretch));
  road.waitVisible(reader, "memoDialog");
  road.require(reader.waitProperty("memoText", "plainText", kMemoText, kStepWait),
               "the memo's text is not the one written");
  road.shot(reader, "memoDialog", "reader-memo-reopened");
  road.must(reader, "close memoDialog");
  road.waitUntil([&] { return !reader.waitVisible("memoDialog", 0ms); }, "the memo dialog to close");
  CloseAndWait(road, reader, "reader");
  road.require(notesSent(road, "2") == 1 && notesSent(road, "3") == 1,
               "the store received " + std::to_string(notesSent(road, "2")) + " highlights and " +
                   std::to_string(notesSent(road, "3")) + " memos, not one of each");
}

// The audio book the road plays: the first volume of the member's audio
// series, its file's name, the same at the store and in the book folder.
const std::string kAudioTitle = "소리 이야기";
const std::string kAudioBookFileName = "/10000000801.baud";

// The audio book, found with the library's search, opens in the audio-book
// player on a double click (downloaded by the link's list, or now: the
// shelf opens it once its download has ended), which plays a second of
// sound that is not silence.
void anAudioBookPlaysInSonaro(RoadContext& road) {
  AutomationSession& shelf = road.session("VantiroShelf");
  searchLibrary(road, shelf, kAudioTitle);
  road.waitUntil([&] { return listShowsOneRow(road, shelf); }, "the search's one row");
  road.shot(shelf, "shelf", "shelf-audio-book");
  // The view refuses input while it loads rows: the double click is made
  // again while no player starts.
  AutomationSession* player = nullptr;
  road.waitUntil([&] {
    road.must(shelf, "dclick bookList " + kBookRow);
    return (player = road.hub->waitForProgram("Sonaro", 15s)) != nullptr;
  }, "the audio-book player to start", kProgramStart);
  road.sessions["Sonaro"] = player;
  const std::string commandLine = commandLineOf(player->pid());
  road.require(commandLine.find(kAudioBookFileName) != std::string::npos,
               "the player opened another book than " + kAudioTitle + ": " + commandLine);
  road.require(asked(road, "shelf.book_file", kAudioBookFileName), "the audio book was never downloaded");
  road.waitVisible(*player, "player");
  road.waitUntil([&] { return testing::peakOfFirstSecond(road.soundCapture) > 1000; },
                 "a second of the recording's sound");
  road.shot(*player, "player", "sonaro-playing");
  CloseAndWait(road, *player, "player");
}

// How many pixels of a picture are `colour` (within a step of rounding).
int pixelsOfColour(const lumeno::Bitmap& picture, uint32_t colour) {
  const auto near = [](uint32_t a, uint32_t b, int shift) {
    return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= 2;
  };
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const uint32_t pixel = picture.pixel(x, y);
      count += near(pixel, colour, 16) && near(pixel, colour, 8) && near(pixel, colour, 0);
    }
  }
  return count;
}

// The image book, downloaded by the shelf, opens in the reader on a double
// click: the shelf hands the reader the book's file only, and the reader
// fetches the pages from the store host it is set up with.  The pages are
// drawn from the store's pictures (their colours cover a thousand pixels
// and more of the window), and no message says a page did not come.
void anImageBookOpensWithItsPagesFromTheStore(RoadContext& road) {
  AutomationSession& reader = downloadAndOpen(road, kImageBook);
  std::vector<uint32_t> colours;
  std::string pages;
  road.waitUntil([&] {
    for (const std::string& line : road.store.requestsOf("imagebook.page")) {
      const std::string page = requestParameter(line, "path");
      if (line.find("\"status\":200") == std::string::npos || pages.find(page) != std::string::npos) continue;
      const std::unique_ptr<lumeno::Bitmap> picture = lumeno::decodeImageFile(road.store.fixtures() / page.substr(1));
      road.require(picture != nullptr, "the store's page " + page + " is no picture");
      colours.push_back(picture->pixel(2, 2));
      pages += page + " ";
    }
    return !colours.empty();
  }, "the store to give a page of the image book");
  const fs::path grab = road.home / "image-book-reader.png";
  road.waitUntil([&] {
    road.must(reader, "grab reader " + grab.string());
    const std::unique_ptr<lumeno::Bitmap> shown = lumeno::decodeImageFile(grab);
    int drawn = 0;
    for (uint32_t colour : colours) drawn += shown ? pixelsOfColour(*shown, colour) : 0;
    return drawn > 1000;
  }, "the reader to draw a page the store gave (" + pages + ")");
  road.require(!road.showsText(reader, "받지 못했습니다"), "the reader says a page of the image book did not come");
  road.shot(reader, "reader", "image-book-reader-page");
  CloseAndWait(road, reader, "reader");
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
  const auto clicked = fs::file_time_type::clock::now();
  road.must(fetchery, "click downloadButton");
  road.waitVisible(fetchery, "backButton");
  // Each book goes to the folder of an earlier copy (the shelf may have
  // fetched it already), else to the default shelf: a fetched book is a
  // whole file of that book written under the book folder since the click.
  const fs::path books = road.home / "Documents" / "Book";
  const auto fetched = [&](const std::string& item) {
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(books, error); !error && entry != fs::recursive_directory_iterator();
         entry.increment(error)) {
      const fs::path& path = entry->path();
      if (path.filename().string().starts_with(item) && path.extension() != ".part" && entry->is_regular_file() &&
          entry->last_write_time() >= clicked)
        return true;
    }
    return false;
  };
  road.waitUntil([&] { return fetched("100000001") && fetched("100000002"); }, "the two books under the book folder");
  // The files are in place before the job has ended: the shot waits for
  // the finished state ("중지" off, "목록으로" on).
  road.waitUntil([&] { return road.must(fetchery, "get backButton enabled").status == "true"; },
                 "the download job's end");
  road.shot(fetchery, "fetchery", "fetchery-done");
  CloseAndWait(road, fetchery, "fetchery");
}

}  // namespace

const std::vector<RoadStep>& RoadSteps() {
  static const std::vector<RoadStep> steps = {
      {"link", storeLinkReachesTheLinkHandler},
      {"update", launcherUpdatesAndStartsTheShelf},
      {"log-in", shelfLogsInAndMergesTheLibrary},
      {"download", shelfDownloadsTheBookAndTheReaderOpensIt},
      {"reader-notes", readerTurnsPagesAndAddsNotes},
      {"reader-reopen", readerReopensAtThePageWithTheNotes},
      {"audio", anAudioBookPlaysInSonaro},
      {"image-book", anImageBookOpensWithItsPagesFromTheStore},
      {"fetchery", fetcheryFetchesTwoBooks},
  };
  return steps;
}

}  // namespace lumeno::road
