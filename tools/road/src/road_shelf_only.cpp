// The shelf-only run of the road (RoadOptions::shelfOnly): the shelf is
// started as the launcher starts it for the member's store link, then the
// road's own log-in step merges the list, logs in and writes the library.
// It is what the package check runs against an unpacked program folder,
// where only the shelf's start and its library are in question.  The
// desktop walk (RoadOptions::onDisplay) starts the same way and goes on to
// read a book.
#include <signal.h>

#include <cstdint>
#include <memory>
#include <sstream>

#include "display_input.h"
#include "platform/bitmap.h"
#include "platform/image_codec.h"
#include "road_context.h"

namespace lumeno::road {
namespace {

using testing::AutomationSession;

void shelfStartsWithTheMembersList(RoadContext& road) {
  road.start("VantiroShelf", ShelfArgumentsForTheMembersList(road));
  AutomationSession& shelf = road.connect("VantiroShelf");
  road.waitVisible(shelf, "shelf");
  road.shot(shelf, "shelf", "shelf-start");
}

// How a person ends the reader while its contents panel is open.
enum class CloseWay { CloseButton, WindowManager, Signal };

// The contents panel (a modal dialog) opened over the reader, then the
// reader closed that way: the program ends, the panel with it.  The window
// system's input reaches a window a modal dialog blocks only as far as Qt
// lets it, so the click and the window manager's close go through the X
// server, not the automation.
void closeWithTheContentsOpen(RoadContext& road, AutomationSession& reader, CloseWay way, const std::string& how) {
  road.must(reader, "key reader Ctrl+M");
  road.waitVisible(reader, "contents");
  std::string error;
  bool sent = true;
  switch (way) {
    case CloseWay::CloseButton: {
      // "<class> <name> <visible> <x> <y> <width> <height>" on the screen.
      std::istringstream found(road.must(reader, "find readerClose").status);
      std::string kind, name;
      int visible = 0, x = 0, y = 0, width = 0, height = 0;
      found >> kind >> name >> visible >> x >> y >> width >> height;
      road.require(visible == 1, "the reader's close button is not shown");
      road.shot(reader, "contents", "reader-contents-open");
      sent = ClickOnDisplay(x + width / 2, y + height / 2, error);
      break;
    }
    case CloseWay::WindowManager:
      // The window manager takes a new window in its own time (long on a
      // busy machine): the close is asked once it manages the reader's.
      road.waitUntil([&] { return AskWindowManagerToClose(reader.pid(), error); },
                     "the window manager managing the reader's window");
      break;
    case CloseWay::Signal:
      kill(reader.pid(), SIGTERM);
      break;
  }
  road.require(sent, error);
  road.require(reader.waitClosed(kStepWait), "the reader did not end on " + how + " while its contents were open");
}

// The book downloaded and opened, where the reader offers the page read
// on another device; a few pages are read, and the reader is closed with
// its own close button while the contents panel is open over it.
void aFewPagesAreRead(RoadContext& road) {
  StoreKeepsThePlaceReadOnAnotherDevice(road);
  AutomationSession& reader = DownloadTheBookAndOpenIt(road);
  TakeThePlaceReadOnAnotherDevice(road, reader);
  for (int turn = 1; turn <= 4; ++turn) TurnPage(road, reader, turn);
  road.shot(reader, "reader", "reader-pages-read");
  closeWithTheContentsOpen(road, reader, CloseWay::CloseButton, "a click on its close button");
}

// Whether the library list's first row (the search's one book) draws its
// progress: the bar's filled part, in its own colour, begins at x 210 on
// the row's line 151 (169 under a title of two lines).
bool firstRowShowsProgress(RoadContext& road, AutomationSession& shelf) {
  const std::filesystem::path grab = road.log.parent_path() / "book-list.png";
  road.must(shelf, "grab bookList " + grab.string());
  const std::unique_ptr<Bitmap> list = decodeImageFile(grab);
  constexpr uint32_t kFilledBar = 0xFFF38258;  // (243, 130, 88)
  // A few pixels either way for the list's frame.
  for (int y = 148; list && y <= 172 && y < list->height(); ++y)
    for (int x = 207; x <= 213 && x < list->width(); ++x)
      if (list->bits()[size_t(y) * size_t(list->width()) + size_t(x)] == kFilledBar) return true;
  return false;
}

// Once the reader closed, the shelf is in front again and shows the book's
// progress.  Once its downloads have ended the shelf opens the book the
// member's list marks for viewing (and any an earlier click asked for while
// its download waited): such a reader, in front of the shelf, is ended.
void shelfShowsTheReadBook(RoadContext& road) {
  AutomationSession& shelf = road.session("VantiroShelf");
  road.waitVisible(shelf, "bookList");
  road.waitUntil(
      [&] {
        while (AutomationSession* other = road.hub->waitForProgram("Lumeno", 0ms)) EndReader(road, *other);
        return firstRowShowsProgress(road, shelf);
      },
      "the read book's progress in the library");
  road.shot(shelf, "shelf", "shelf-after-reading");
}

// The other two ways a reader is ended while its contents panel is open:
// the desktop's close (a task bar's, through the window manager) and the
// session's end (a termination signal, as the demo's end sends).
void theReaderEndsWithItsContentsOpen(RoadContext& road) {
  closeWithTheContentsOpen(road, OpenTheDownloadedBook(road), CloseWay::WindowManager, "the window manager's close");
  closeWithTheContentsOpen(road, OpenTheDownloadedBook(road), CloseWay::Signal, "a termination signal");
}

}  // namespace

std::vector<std::string> ShelfArgumentsForTheMembersList(const RoadContext& road) {
  return {"/vantiroshelf", "/url:https://" + road.store.host() + kMemberListPath};
}

const std::vector<RoadStep>& ShelfOnlySteps() {
  static const std::vector<RoadStep> steps = [] {
    std::vector<RoadStep> list = {{"shelf", shelfStartsWithTheMembersList}};
    for (const RoadStep& step : RoadSteps())
      if (step.name == "log-in") list.push_back(step);
    return list;
  }();
  return steps;
}

const std::vector<RoadStep>& DesktopSteps() {
  static const std::vector<RoadStep> steps = [] {
    std::vector<RoadStep> list = {{"shelf", shelfStartsWithTheMembersList}};
    for (const RoadStep& step : RoadSteps())
      if (step.name == "log-in") list.push_back(step);
    list.push_back({"reading", aFewPagesAreRead});
    list.push_back({"after-reading", shelfShowsTheReadBook});
    list.push_back({"close-over-contents", theReaderEndsWithItsContentsOpen});
    return list;
  }();
  return steps;
}

}  // namespace lumeno::road
