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

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumeno::audio {

struct CImgItem {
  virtual ~CImgItem() = default;
  std::u16string start;
  std::u16string href;  // entry name below "aud/"
  int startMs = 0;
};

struct CSubtitleItem {
  virtual ~CSubtitleItem() = default;
  std::u16string start;
  std::u16string end;
  std::u16string text;
  int startMs = 0;
  int endMs = 0;
};

// The third timed list: built and handed out, filled by no file.
struct CVibItem {
  virtual ~CVibItem() = default;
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
    auto at = items_.begin();
    while (at != items_.end() && at->startMs < item.startMs) ++at;
    items_.insert(at, item);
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

// Fill the lists from a timing file's bytes (UTF-8, the system code page or
// UTF-16 with a byte-order mark).  A file that does not parse, or whose root
// is not `image` (`subtitle`), leaves the list empty.
void ParseImageXml(const uint8_t* bytes, size_t byteCount, CImg& list);
void ParseSubtitleXml(const uint8_t* bytes, size_t byteCount, CSubtitle& list);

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
