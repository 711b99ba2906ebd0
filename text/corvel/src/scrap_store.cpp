// The scraps of a render object; see scrap_store.h.
#include "scrap_store.h"

#include <algorithm>
#include <climits>

#include "corvel/epub_render.h"

namespace Qorin {

// Visits, by rising first object, the scraps that start at or before `first` and end at or after
// `end`. With a longest of 10 and the range 20 to 25, only starts from 15 to 20 are looked at: a
// scrap starting at 14 ends by 24.
template <typename Visit>
void ScrapStore::visitCovering(const std::u16string& name, int32_t first, int32_t end, Visit visit) {
  auto document = documents_.find(name);
  if (document == documents_.end()) return;
  ByFirst& scraps = document->second.byFirst;
  // A scrap that reaches `end` starts at most `longest` objects before it.
  const int64_t earliest = int64_t(end) - document->second.longest;
  // The range is longer than any scrap here. Past this test earliest is at most first, so the cast
  // below needs a clamp at the low end only.
  if (earliest > first) return;
  for (auto kept = scraps.lower_bound(int32_t(std::max<int64_t>(earliest, INT32_MIN)));
       kept != scraps.end() && kept->first <= first; ++kept)
    if (end <= kept->second.scrap.end) visit(kept);
}

// Scraps are visited by position, so the lowest addition number decides. The visit runs only for a
// document already in the map, so documents_[name] adds no entry.
ScrapStore::Found ScrapStore::earliestCovering(const std::u16string& name, int32_t first, int32_t end) {
  Found found;
  visitCovering(name, first, end, [&](ByFirst::iterator kept) {
    if (!found.scraps || kept->second.added < found.at->second.added) found = {&documents_[name].byFirst, kept};
  });
  return found;
}

void ScrapStore::add(const std::u16string& name, int32_t kind, int32_t first, int32_t end, COLORREF color,
                     int32_t alpha) {
  if (kind != EPUB_SCRAP_FILL && kind != EPUB_SCRAP_UNDERLINE) return;
  // An underline inside a highlight (or the reverse) is a mark of its own.
  bool covered = false;
  visitCovering(name, first, end,
                [&](ByFirst::iterator kept) { covered = covered || kept->second.scrap.kind == kind; });
  if (covered) return;
  DocumentScraps& document = documents_[name];
  // Without this, visitCovering would start its search too late to see a scrap longer than those
  // before.
  document.longest = std::max(document.longest, int64_t(end) - first);
  document.byFirst.emplace(
      first, Kept{++additions_, ScrapRecord{kind, name, first, end, color, kind == EPUB_SCRAP_FILL ? alpha : 0}});
}

// The pointer leads into the map's own node: later additions leave it valid, until that scrap is
// removed or the store cleared.
ScrapRecord* ScrapStore::findCovering(const std::u16string& name, int32_t first, int32_t end) {
  const Found found = earliestCovering(name, first, end);
  return found.scraps ? &found.at->second.scrap : nullptr;
}

void ScrapStore::removeCovering(const std::u16string& name, int32_t first, int32_t end) {
  const Found found = earliestCovering(name, first, end);
  if (found.scraps) found.scraps->erase(found.at);
}

std::vector<ScrapRecord> ScrapStore::of(const std::u16string& name) const {
  auto document = documents_.find(name);
  if (document == documents_.end()) return {};
  std::vector<const Kept*> kept;
  for (const auto& [first, scrap] : document->second.byFirst) kept.push_back(&scrap);
  // The map runs by first object: scraps added at 50, then at 10, are read as 10, 50 and put back
  // to 50, 10.
  std::sort(kept.begin(), kept.end(), [](const Kept* a, const Kept* b) { return a->added < b->added; });
  std::vector<ScrapRecord> scraps;
  for (const Kept* scrap : kept) scraps.push_back(scrap->scrap);
  return scraps;
}

}  // namespace Qorin
