// The shelf-only run of the road (RoadOptions::shelfOnly): the shelf is
// started as the launcher starts it for the member's store link, then the
// road's own log-in step merges the list, logs in and writes the library.
// It is what the package check runs against an unpacked program folder,
// where only the shelf's start and its library are in question.
#include "road_context.h"

namespace lumeno::road {
namespace {

// The command line the launcher hands the shelf for the link of the
// member's library ("/url:" and the link as an https address).
void shelfStartsWithTheMembersList(RoadContext& road) {
  const std::string list = "https://" + road.store.host() + kMemberListPath;
  road.start("VantiroShelf", {"/vantiroshelf", "/url:" + list});
  testing::AutomationSession& shelf = road.connect("VantiroShelf");
  road.waitVisible(shelf, "shelf");
}

}  // namespace

const std::vector<RoadStep>& ShelfOnlySteps() {
  static const std::vector<RoadStep> steps = [] {
    std::vector<RoadStep> list = {{"shelf", shelfStartsWithTheMembersList}};
    for (const RoadStep& step : RoadSteps())
      if (step.name == "log-in") list.push_back(step);
    return list;
  }();
  return steps;
}

}  // namespace lumeno::road
