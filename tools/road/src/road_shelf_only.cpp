// The shelf-only run of the road (RoadOptions::shelfOnly): the shelf is
// started as the launcher starts it for the member's store link, then the
// road's own log-in step merges the list, logs in and writes the library.
// It is what the package check runs against an unpacked program folder,
// where only the shelf's start and its library are in question.  The
// desktop walk (RoadOptions::onDisplay) starts the same way and goes on to
// read a book.
#include <cstdint>
#include <memory>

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

// The book downloaded and opened, where the reader offers the page read
// on another device; a few pages are read before it closes.
void aFewPagesAreRead(RoadContext& road) {
  StoreKeepsThePlaceReadOnAnotherDevice(road);
  AutomationSession& reader = DownloadTheBookAndOpenIt(road);
  TakeThePlaceReadOnAnotherDevice(road, reader);
  for (int turn = 1; turn <= 4; ++turn) TurnPage(road, reader, turn);
  road.shot(reader, "reader", "reader-pages-read");
  CloseAndWait(road, reader, "reader");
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
  road.waitUntil([&] {
    while (AutomationSession* other = road.hub->waitForProgram("Lumeno", 0ms)) EndReader(road, *other);
    return firstRowShowsProgress(road, shelf);
  }, "the read book's progress in the library");
  road.shot(shelf, "shelf", "shelf-after-reading");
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
    return list;
  }();
  return steps;
}

}  // namespace lumeno::road
