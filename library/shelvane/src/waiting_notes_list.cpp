// A note list with the waiting changes applied (waiting_notes_list.h).
#include "waiting_notes_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace lumeno::shelvane {

namespace {

// The text ends at the first NUL, or at the full width when the record's field is filled to its
// last unit. The view points into the record, so the record must outlive it.
std::u16string_view textOf(const char16_t* text, size_t width) {
  return std::u16string_view(text, std::find(text, text + width, u'\0') - text);
}

template <size_t Width>
std::u16string_view textOf(const char16_t (&text)[Width]) {
  return textOf(text, Width);
}

bool isBookmark(int32_t infoType) { return infoType == 1; }
bool isHighlight(int32_t infoType) { return infoType == 2 || infoType == 3; }

}  // namespace

// One entry is made per stored row, in list order, and each is pushed before it is indexed because
// index() reads it back through fieldsOf.
WaitingNotesList::WaitingNotesList(NoteList stored, std::function<bool(const ShelvaneReadInfo&)> listed)
    : stored_(std::move(stored)), listed_(std::move(listed)) {
  entries_.reserve(stored_.size());
  for (size_t row = 0; row < stored_.size(); ++row) {
    entries_.push_back({false, row, stored_[row].color});
    index(entries_.size() - 1);
  }
}

// The row as it shows now: the stored or added fields with the entry's colour and memo laid over
// them. The entry holds its memo as offset and length, since a later append to memos_ may move the
// buffer.
NoteFields WaitingNotesList::fieldsOf(const Entry& entry) const {
  NoteFields fields = entry.added ? added_[entry.row] : stored_[entry.row];
  fields.color = entry.color;
  if (entry.memoChanged) fields.memo = std::u16string_view(memos_).substr(entry.memoAt, entry.memoLength);
  return fields;
}

// Notes of an info type other than 1, 2 or 3 stay out of the index: no change reaches them, yet
// they are still shown.
void WaitingNotesList::index(size_t entry) {
  const NoteFields note = fieldsOf(entries_[entry]);
  if (!isBookmark(note.infoType) && !isHighlight(note.infoType)) return;
  Family& family = families_[{isBookmark(note.infoType), std::u16string(note.content)}];
  if (isBookmark(note.infoType)) {
    family.byStart.emplace(note.markPosition, entry);
    return;
  }
  // A highlight may run backwards, so its smaller end is the key: 120 to 80 is filed under 80 with
  // length 40. The longest length is not lowered when a note leaves, which only widens later
  // searches.
  family.byStart.emplace(std::min(note.markPosition, note.markPositionEnd), entry);
  family.longest = std::max(family.longest, std::abs(int64_t(note.markPositionEnd) - note.markPosition));
}

// Collects candidates from the index by position, keeps those changeCoversNote accepts, and
// applies the change to the ones namedAmongCovered picks.
void WaitingNotesList::forEachNamed(const NoteChange& change, const std::function<void(Entry&)>& apply) {
  const ShelvaneReadInfo& record = change.record;
  const std::u16string_view content = textOf(record.content);
  const int64_t start = record.mark_position, end = record.mark_position_end;
  const NoteSpan asked = spanOf(change);
  // The notes it covers: a bookmark at the change's place or in its range;
  // a highlight overlapping it starts at most the longest span before it.
  std::vector<std::pair<Family*, std::multimap<int32_t, size_t>::iterator>> covered;
  const auto look = [&](Family& family, int64_t from, int64_t to) {
    // The lower bound is worked out in 64 bits and can fall below the int32_t range; clamping
    // keeps the cast from wrapping round.
    for (auto at = family.byStart.lower_bound(int32_t(std::clamp<int64_t>(from, INT32_MIN, INT32_MAX)));
         at != family.byStart.end() && at->first <= to; ++at) {
      const NoteFields note = fieldsOf(entries_[at->second]);
      if (changeCoversNote(asked, {note.id, note.infoType, note.content, note.markPosition, note.markPositionEnd}))
        covered.emplace_back(&family, at);
    }
  };
  if (isBookmark(record.info_type)) {
    // The end is exclusive and 0 means a single place: 100 to 150 looks at keys 100 to 149, 100
    // with end 0 at key 100 only.
    const int64_t last = end != 0 ? end - 1 : start;
    // A bookmark change without a content file names the place in any.
    if (content.empty()) {
      for (auto& [key, family] : families_)
        if (key.first) look(family, start, last);
    } else if (auto family = families_.find({true, std::u16string(content)}); family != families_.end()) {
      look(family->second, start, last);
    }
  } else if (isHighlight(record.info_type)) {
    // Only starts are indexed, so the search reaches back by the longest length: for a change over
    // 200 to 230 and a longest of 50, keys 150 to 230 are tried, which finds a highlight from 160
    // to 210.
    if (auto family = families_.find({false, std::u16string(content)}); family != families_.end())
      look(family->second, std::min(start, end) - family->second.longest, std::max(start, end));
  }
  // In row order, as the notes file has them: stored notes by id, then the
  // waiting adds in the order made.
  const auto rowOrder = [&](const auto& one) {
    // Waiting adds all carry id 0, so their row in added_ orders them instead.
    const Entry& entry = entries_[one.second->second];
    return std::pair<bool, int64_t>(entry.added, entry.added ? int64_t(entry.row) : stored_[entry.row].id);
  };
  std::stable_sort(covered.begin(), covered.end(),
                   [&](const auto& a, const auto& b) { return rowOrder(a) < rowOrder(b); });
  // Kept parallel to `covered`: the indexes namedAmongCovered returns are used on both.
  std::vector<NoteSpan> spans;
  spans.reserve(covered.size());
  for (const auto& [family, at] : covered) {
    const NoteFields note = fieldsOf(entries_[at->second]);
    spans.push_back({note.id, note.infoType, note.content, note.markPosition, note.markPositionEnd});
  }
  // A note a change deleted leaves the index: no later change can make it
  // show again, and the place's next changes (a bookmark added and deleted
  // there over and over) then look at the notes still shown only.
  for (const size_t named : namedAmongCovered(asked, spans)) {
    auto [family, at] = covered[named];
    Entry& entry = entries_[at->second];
    apply(entry);
    // Erasing from a multimap leaves its other iterators valid, so the rest of `covered` can still
    // be used. The entry itself stays in entries_, whose positions the index refers to.
    if (entry.gone) family->byStart.erase(at);
  }
}

// Changes must be taken in the order made: each acts on the notes listed so far, so a note added
// after a delete at its place still shows.
void WaitingNotesList::take(const NoteChange& change) {
  changed_ = true;
  switch (change.kind) {
    case NoteChange::Kind::Add: {
      const ShelvaneReadInfo& added = change.record;
      if (!listed_(added)) return;
      added_.add({0, added.info_type, added.mark_time, textOf(added.content), added.mark_position,
                  added.mark_position_end, textOf(added.mark_progress), textOf(added.mark_string), added.color,
                  textOf(added.memo)});
      entries_.push_back({true, added_.size() - 1, added.color});
      index(entries_.size() - 1);
      return;
    }
    case NoteChange::Kind::Delete:
      forEachNamed(change, [](Entry& entry) { entry.gone = true; });
      return;
    case NoteChange::Kind::Color:
      forEachNamed(change, [&](Entry& entry) { entry.color = change.record.color; });
      return;
    case NoteChange::Kind::Memo: {
      const std::u16string_view memo = textOf(change.record.memo);
      const size_t at = memos_.size();
      bool kept = false;
      forEachNamed(change, [&](Entry& entry) {
        // The memo is stored once, at the first note named, and the notes named share its range;
        // when none is named, memos_ does not grow.
        if (!kept) memos_.append(memo);
        kept = true;
        entry.memoChanged = true;
        entry.memoAt = at;
        entry.memoLength = memo.size();
      });
      return;
    }
    case NoteChange::Kind::Place:
      return;
  }
}

// Leaves the object spent: with no change taken the stored list itself is moved out, otherwise a
// new one is built in entry order, stored rows before adds, keeping the unread mark.
NoteList WaitingNotesList::shown() && {
  if (!changed_) return std::move(stored_);
  NoteList shown;
  if (stored_.storedUnread()) shown.markStoredUnread();
  for (const Entry& entry : entries_)
    if (!entry.gone) shown.add(fieldsOf(entry));
  return shown;
}

}  // namespace lumeno::shelvane
