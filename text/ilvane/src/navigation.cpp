// The table of contents handed to the host: the navigation document's title
// and first author, and the nav map, the point tree flattened depth first
// into a list of (depth, point) built once and kept until the reader goes.
#include "platform/export_boundary.h"
#include "reader.h"

namespace ilvane {
namespace {

void appendPoints(NavMapRecord& record, const std::vector<NavPoint>& points, int32_t depth) {
  for (const NavPoint& point : points) {
    record.points.push_back(EpubNavPoint{point.id.c_str(), point.playOrder.c_str(), 0,
                                         point.labels.empty() ? nullptr : point.labels.front().c_str(),
                                         point.contentSource.c_str()});
    record.nodes.push_back(EpubNavNode{depth, nullptr, nullptr});
    appendPoints(record, point.children, depth + 1);
  }
}

std::unique_ptr<NavMapRecord> buildNavMap(const Navigation& navigation) {
  auto record = std::make_unique<NavMapRecord>();
  appendPoints(*record, navigation.points, 1);
  for (size_t i = 0; i < record->nodes.size(); ++i) {
    record->nodes[i].point = &record->points[i];
    record->nodes[i].next = i + 1 < record->nodes.size() ? &record->nodes[i + 1] : nullptr;
  }
  record->map.count = navigation.pointCount;
  record->map.first = &record->nodes[0];
  return record;
}

}  // namespace
}  // namespace ilvane

using namespace ilvane;

LUMENO_API const char16_t* EpubReader_getNcxDocTitle(EpubReader* reader) {
  if (!reader) return nullptr;
  std::lock_guard guard(reader->lock);
  return reader->package ? reader->package->navigation.title.c_str() : nullptr;
}

LUMENO_API const char16_t* EpubReader_getNcxDocAuthor(EpubReader* reader) {
  if (!reader) return nullptr;
  std::lock_guard guard(reader->lock);
  if (!reader->package || reader->package->navigation.authors.empty()) return nullptr;
  return reader->package->navigation.authors.front().c_str();
}

LUMENO_API const EpubNavMap* EpubReader_getNavMap(EpubReader* reader) {
  if (!reader) return nullptr;
  return lumeno::guarded<const EpubNavMap*>(nullptr, [&]() -> const EpubNavMap* {
    std::lock_guard guard(reader->lock);
    if (!reader->package || reader->package->navigation.points.empty()) return nullptr;
    if (!reader->navMap) reader->navMap = buildNavMap(reader->package->navigation);
    return &reader->navMap->map;
  });
}
