// The in-memory library of the note tests (see fake_shelvane.h).
#include "reader_notes_testing/fake_shelvane.h"

#include <algorithm>
#include <memory>

#include "platform/text.h"

namespace Qorin::fakes {

namespace {

// One open table and its state: the function entries callers use, the store behind them, and the
// rows of the latest listing with the place reached in them. Notes and positions live in the
// store, so they stay when this object is deleted; the store must outlive it, because only a plain
// pointer is held.
struct FakeTable {
  Shelvane_Tag table{};  // first, so the table's address is the object's
  FakeShelvaneStore* store = nullptr;
  std::vector<ShelvaneReadInfo> list;
  size_t cursor = 0;
};

// Turns the table pointer an entry receives back into its FakeTable, which works only for tables
// made by NewTable.
FakeTable& Of(Shelvane_Tag* table) { return *reinterpret_cast<FakeTable*>(table); }
FakeShelvaneStore& StoreOf(Shelvane_Tag* table) { return *Of(table).store; }

std::u16string_view View(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

bool SameContent(const ShelvaneReadInfo& a, const ShelvaneReadInfo& b) {
  return View(a.content) == View(b.content);
}

// Ends are exclusive: 2 to 12 and 12 to 20 only touch and do not overlap, while 2 to 12 and 11 to
// 20 do.
bool Overlaps(const ShelvaneReadInfo& a, const ShelvaneReadInfo& b) {
  return a.mark_position < b.mark_position_end && b.mark_position < a.mark_position_end;
}

bool IsRange(int32_t kind) { return kind == 2 || kind == 3; }

// The stored note the library would take for this record.
std::vector<ShelvaneReadInfo>::iterator FindNote(FakeShelvaneStore& store, const ShelvaneReadInfo& record,
                                                 bool overlapping) {
  // A bookmark matches by content file and start alone, whatever `overlapping` says. For kinds 2
  // and 3 the flag chooses the rule: adding looks for an overlap, even between the two kinds,
  // while deleting and updating need the same kind, start and end. A record of another kind
  // matches nothing, so adding it is never refused.
  return std::find_if(store.notes.begin(), store.notes.end(), [&](const ShelvaneReadInfo& note) {
    if (!SameContent(note, record)) return false;
    if (record.info_type == 1) return note.info_type == 1 && note.mark_position == record.mark_position;
    if (!IsRange(record.info_type) || !IsRange(note.info_type)) return false;
    if (overlapping) return Overlaps(note, record);
    return note.info_type == record.info_type && note.mark_position == record.mark_position &&
           note.mark_position_end == record.mark_position_end;
  });
}

// Each table keeps one list, and the listing entries return its address as the handle. A new
// listing therefore replaces the rows behind an earlier handle and starts again at the first row.
void KeepList(Shelvane_Tag* table, std::vector<ShelvaneReadInfo> rows) {
  Of(table).list = std::move(rows);
  Of(table).cursor = 0;
}

// NewTable copies these entries into each table. The lambdas capture nothing, so they convert to
// plain function pointers and reach their state through the table argument.
const Shelvane_Tag kEntries = [] {
  Shelvane_Tag t{};
  t.release = [](Shelvane_Tag* table) {
    StoreOf(table).calls.push_back("release");
    // The count goes down before the delete, since the store is reached through the object being
    // freed.
    --StoreOf(table).liveTables;
    delete &Of(table);
  };
  t.findBookUser = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText) -> ShelvaneText {
    StoreOf(table).calls.push_back("findBookUser");
    // Points into the store's own string, so it holds only until bookUser changes or the store
    // goes.
    return StoreOf(table).bookUser.c_str();
  };
  t.setMemberNum = [](Shelvane_Tag* table, ShelvaneText member) {
    StoreOf(table).calls.push_back("setMemberNum");
    StoreOf(table).memberNumber = View(member);
  };
  t.queueSync = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText) {
    StoreOf(table).calls.push_back("queueSync");
  };
  // Synchronisation is on: the store's place is asked for.
  t.isUserInfoSync = [](Shelvane_Tag*) { return 1; };
  t.getLastPosition = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText, ShelvaneReadInfo* out) {
    ++StoreOf(table).lastPositionReads;
    if (!StoreOf(table).lastPosition) return 0;
    *out = *StoreOf(table).lastPosition;
    return 1;
  };
  t.readLastPosition = [](Shelvane_Tag* table, ShelvaneText book, ShelvaneText volume, ShelvaneText letter,
                          ShelvaneReadInfo* out) {
    // Goes through the table's own entry, so this read counts in lastPositionReads too.
    return table->getLastPosition(table, book, volume, letter, out) ? int(SHELVANE_PLACE_FOUND)
                                                                    : int(SHELVANE_PLACE_NONE);
  };
  t.saveLastPosition = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText, ShelvaneReadInfo* record) {
    StoreOf(table).calls.push_back("saveLastPosition");
    // The id is set in the caller's record before the copy, so caller and store both hold 1.
    record->id = 1;
    StoreOf(table).lastPosition = *record;
    return 1;
  };
  t.fetchServerPosition = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText, ShelvaneReadInfo* out) {
    if (!StoreOf(table).serverPosition) return 0;
    *out = *StoreOf(table).serverPosition;
    return 1;
  };
  // The library's rule of which place stands is its own: here the store's
  // place given stands.
  t.serverPositionStands = [](Shelvane_Tag*, ShelvaneText, ShelvaneText, ShelvaneText, const ShelvaneReadInfo*) {
    return 1;
  };
  t.listBookmarks = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText) -> void* {
    std::vector<ShelvaneReadInfo> rows;
    for (const ShelvaneReadInfo& note : StoreOf(table).notes)
      if (note.info_type == 1) rows.push_back(note);
    KeepList(table, std::move(rows));
    return &Of(table).list;
  };
  t.listBookmarksIn = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText, const ShelvaneText* contents,
                         int32_t count) -> void* {
    std::vector<ShelvaneReadInfo> rows;
    for (const ShelvaneReadInfo& note : StoreOf(table).notes)
      if (note.info_type == 1 && std::find(contents, contents + count, View(note.content)) != contents + count)
        rows.push_back(note);
    KeepList(table, std::move(rows));
    return &Of(table).list;
  };
  t.listReadInfo = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText) -> void* {
    std::vector<ShelvaneReadInfo> rows = StoreOf(table).notes;
    // The reading position, when there is one, comes ahead of the notes.
    if (StoreOf(table).lastPosition) rows.insert(rows.begin(), *StoreOf(table).lastPosition);
    KeepList(table, std::move(rows));
    return &Of(table).list;
  };
  t.beginList = [](Shelvane_Tag* table, void*) {
    Of(table).cursor = 0;
    return Of(table).list.empty() ? 0 : 1;
  };
  t.nextListItem = [](Shelvane_Tag* table, void*, ShelvaneReadInfo* out) {
    FakeTable& fake = Of(table);
    if (fake.cursor >= fake.list.size()) return 0;
    *out = fake.list[fake.cursor++];
    // The result tells whether another row follows, not whether one was copied. With two rows the
    // first call copies a row and returns 1, the second copies the last row and returns 0, so a
    // caller must still use that row. A call past the end also returns 0 but leaves `out` alone.
    return fake.cursor < fake.list.size() ? 1 : 0;
  };
  t.addReadInfo = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText, const ShelvaneReadInfo* record) {
    FakeShelvaneStore& store = StoreOf(table);
    store.calls.push_back("addReadInfo " + std::to_string(record->info_type));
    // The call is already recorded when the note is refused here; a refusal leaves the notes as
    // they were.
    if (FindNote(store, *record, true) != store.notes.end()) return 0;
    ShelvaneReadInfo stored = *record;
    lumeno::copyTruncated(stored.mark_time_text, u"2026-12-12 10:00:00");
    store.notes.push_back(stored);
    return 1;
  };
  t.deleteReadInfo = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText,
                        const ShelvaneReadInfo* record) {
    FakeShelvaneStore& store = StoreOf(table);
    store.calls.push_back("deleteReadInfo " + std::to_string(record->info_type));
    auto found = FindNote(store, *record, false);
    if (found != store.notes.end()) store.notes.erase(found);
  };
  t.updateMemo = [](Shelvane_Tag* table, ShelvaneText, ShelvaneText, ShelvaneText, const ShelvaneReadInfo* record) {
    FakeShelvaneStore& store = StoreOf(table);
    store.calls.push_back("updateMemo " + std::to_string(record->info_type));
    auto found = FindNote(store, *record, false);
    if (found == store.notes.end()) return 0;
    // Copies the whole memo array and nothing else, so the note's kind, range and time stay.
    std::copy(std::begin(record->memo), std::end(record->memo), found->memo);
    return 1;
  };
  return t;
}();

}  // namespace

Shelvane_Tag* FakeShelvaneStore::NewTable() {
  auto* fake = new FakeTable{kEntries, this, {}, 0};
  // Set after the copy, since kEntries is shared and a table's address is known only once it
  // exists.
  fake->table.self = &fake->table;
  ++liveTables;
  return &fake->table;
}

ShelvaneReadInfo MakeRecord(int32_t kind, std::u16string_view content, int32_t from, int32_t to,
                            std::u16string_view text, std::u16string_view memo) {
  ShelvaneReadInfo record{};
  record.info_type = kind;
  lumeno::copyTruncated(record.content, content);
  record.mark_position = from;
  record.mark_position_end = to;
  lumeno::copyTruncated(record.mark_string, text);
  lumeno::copyTruncated(record.memo, memo);
  lumeno::copyTruncated(record.mark_time_text, u"2026-12-12 10:00:00");
  return record;
}

}  // namespace Qorin::fakes
