// The shelf-only run of the road (RoadOptions::shelfOnly): the shelf is
// started as the launcher starts it for the member's store link, then the
// road's own log-in step merges the list, logs in and writes the library.
// It is what the package check runs against an unpacked program folder,
// where only the shelf's start and its library are in question.  The
// desktop walk (RoadOptions::onDisplay) starts the same way and goes on to
// read a book.
#include "road_context.h"

namespace lumeno::road {
namespace {

void shelfStartsWithTheMembersList(RoadContext& road) {
  road.start("VantiroShelf", ShelfArgumentsForTheMembersList(road));
  testing::AutomationSession& shelf = road.connect("VantiroShelf");
  road.waitVisible(shelf, "shelf");
  road.shot(shelf, "shelf", "shelf-start");
}

// Once the reader closed, the shelf is in front again with the book read.
void shelfShowsTheReadBook(RoadContext& road) {
  testing::AutomationSession& shelf = road.session("VantiroShelf");
  road.waitVisible(shelf, "bookList");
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
      if (step.name == "log-in" || step.name == "download") list.push_back(step);
    list.push_back({"after-reading", shelfShowsTheReadBook});
    return list;
  }();
  return steps;
}

}  // namespace lumeno::road
