// The timed lists of an audio book: which picture is shown from which moment
// ("aud/image.xml"), which subtitle line covers which time range
// ("aud/subtitle.xml"), the time notation both files use, the display form
// of a time, and the look-ups by play position that keep the player window's
// picture and subtitle line in step with the sound.
//
// Lists keep their items sorted by start time; an item whose start equals
// earlier ones is placed before them, so among equal starts the item that
// came first in the file is found last by a walk from the head.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace lumeno::audio {

// The virtual destructor every item kind has, declared once here so the
// kinds keep their implicit moves: a list of many lines is sorted by moving
// its items, not by copying their texts.
struct TimedItem {
  TimedItem() = default;
  TimedItem(const TimedItem&) = default;
  TimedItem(TimedItem&&) noexcept = default;
  TimedItem& operator=(const TimedItem&) = default;
  TimedItem& operator=(TimedItem&&) noexcept = default;
  virtual ~TimedItem() = default;
};

struct CImgItem : TimedItem {
  std::u16string start;
  std::u16string href;  // entry name below "aud/"
  int startMs = 0;
};

struct CSubtitleItem : TimedItem {
  std::u16string start;
  std::u16string end;
  std::u16string text;
  int startMs = 0;
  int endMs = 0;
};

// The third timed list: built and handed out, filled by no file.
struct CVibItem : TimedItem {
  std::u16string texts[4];
  int startMs = 0;
  int endMs = 0;
};

// A list of item copies sorted by startMs.
template <typename Item>
class TimedList {
 public:
  virtual ~TimedList() = default;
  // Inserts a copy before the first item whose start is at or after its own.
  void add(const Item& item) {
    items_.insert(std::partition_point(items_.begin(), items_.end(),
                                       [&](const Item& placed) { return placed.startMs < item.startMs; }),
                  item);
  }
  // Replaces the items with these, in file order, placed as add would place
  // them one after another (equal starts end up last first).  The order is
  // found on the indexes and the items moved into it in place: a file of
  // many lines, in any order, is read in n log n without a second list.
  void assign(std::vector<Item> items) {
    std::vector<size_t> order(items.size());  // order[k]: the item that goes to k
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return items[a].startMs != items[b].startMs ? items[a].startMs < items[b].startMs : a > b;
    });
    for (size_t start = 0; start < order.size(); ++start) {
      if (order[start] == start) continue;
      Item held = std::move(items[start]);
      size_t at = start;
      for (; order[at] != start; at = std::exchange(order[at], at)) items[at] = std::move(items[order[at]]);
      items[at] = std::move(held);
      order[at] = at;
    }
    items_ = std::move(items);
  }
  void clear() { items_.clear(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const Item& operator[](size_t index) const { return items_[index]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Item> items_;
};

class CImg : public TimedList<CImgItem> {};
class CSubtitle : public TimedList<CSubtitleItem> {};
class CVib : public TimedList<CVibItem> {};

// "h:m:s", "m:s" or "s", the seconds with an optional decimal fraction
// ("00:01.5" is 1500 ms, "12.50" is 12500 ms; digits past the thousandths
// are dropped).  Parts without digits count 0; the result is clamped to
// what an int holds.
int ParseTimeMs(std::u16string_view text);

// "mm:ss.hh", or "mmm:ss.hh" once the minutes pass 99.
std::u16string FormatTimeMs(int ms);

// A timing file is parsed whole, at several times its size in memory.  A
// subtitle line every two seconds through a 24-hour recording is 43,200
// lines, about 4 MiB written out with a sentence each; a file over eight
// times that is no real book's and is refused before it is inflated.
inline constexpr uint64_t kTimingFileLimit = 32u << 20;

// Fill the lists from a timing file's bytes (UTF-8, the system code page or
// UTF-16 with a byte-order mark).  A file that does not parse, or whose root
// is not `image` (`subtitle`), leaves the list empty; so does `stop` (may be
// null) turning true while the file is read.
void ParseImageXml(const uint8_t* bytes, size_t byteCount, CImg& list, const std::atomic<bool>* stop = nullptr);
void ParseSubtitleXml(const uint8_t* bytes, size_t byteCount, CSubtitle& list, const std::atomic<bool>* stop = nullptr);

// The window's picture state.  An empty href means the cover is shown.
struct ImageSyncState {
  std::u16string currentHref;
  int currentImageStart = -1;
};

// Picks the picture for `position`; true when it changed and must be
// redrawn (to the cover when currentHref became empty).
bool SyncImage(const CImg& list, int position, ImageSyncState& state);

// The window's subtitle state: a forward-only cursor into the list.
struct SubtitleSyncState {
  static constexpr size_t kNone = SIZE_MAX;
  size_t cursor = kNone;
  std::u16string shownText;
};

// Finds the subtitle covering `position`, walking forward from the cursor;
// true when the shown line changed (to the new text, or cleared).
bool SyncSubtitle(const CSubtitle& list, int position, SubtitleSyncState& state);

}  // namespace lumeno::audio
