// The library view's fixed rules, kept apart from its windows so they can be
// read and tested as tables: the filter codes, the sort menu and which sort
// rows and directions each view offers, the grid's column count, how an
// entry of the library presents itself (cover number, tag, title texts,
// band lines) and which program opens a downloaded book file.
//
// Only book types the reader or the audio-book player knows are ever
// handed on; any other file is not given to the desktop's "open" handler,
// so a downloaded file can never run through whatever handler its name
// happens to select.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "db/library_records.h"
#include "db/sort_order.h"

namespace lumeno::shelfapp {

// The filter codes 0-6 and their button and menu texts.
struct FilterRow {
  int32_t code;
  int command;  // the "Filter" menu's command
  std::u16string_view text;
};
std::span<const FilterRow> filterTable();

// The "Sort" menu.  `row` is the sort-table row chosen in the normal view
// or in a series or package group; `serialRow` the row chosen in a serial
// group.
struct SortCommandRow {
  int command;
  std::u16string_view text;
  int32_t row;
  int32_t serialRow;
  bool inNormalView;
  bool inGroupView;
};
std::span<const SortCommandRow> sortCommandTable();
// The sort-table row a menu command selects in the given view; nullopt for
// a command that view does not offer.
std::optional<int32_t> sortRowForCommand(int command, bool groupView, bool serialGroup);
// Whether the menu item of `command` shows as chosen while sort row `row` is current.
bool sortCommandIsChosen(int command, int32_t row);
// "desc" for the newest-first rows (downloads, reads, and in a group the
// descending counts), "asc" for the rest.
const SortDirection& sortDirectionFor(int32_t row, bool groupView);
// A remembered group order moved to the group's kind: the count orders of
// a series (rows 9, 10) become a serial's (6, 7) and back.
int32_t groupSortRow(int32_t row, bool serialGroup);
const SortOption& sortRow(int32_t row);

// The grid's cards per row at a control width: 174-pixel cards after a
// 41-pixel margin, never fewer than one however narrow the control.
int gridColumnCount(int width);
inline constexpr int kGridFirstCard = 41;
inline constexpr int kGridCardPitch = 174;

// An entry that stands for a group of volumes the view opens instead of
// downloading: a serial always, a series or a package of more than one file.
bool opensAsGroup(const BookDTO& entry);
bool isDownloaded(const DownloadDTO& entry);
// An expiry that lies before `now`.
bool hasExpired(const BookDTO& entry, int64_t now);

// Where a list of entries stands: the volumes of one opened group name
// only their volume, under the group's title; anywhere else (the recent
// reads) a volume or an episode names its book too.
enum class ListPlace { Library, OneGroup };

// How one library entry shows in the list and in the grid.
struct EntryLook {
  std::u16string coverNumber;  // empty: no cover drawn (grid)
  std::u16string tag;          // the list's tag; empty: none
  std::u16string listTitle;    // the list's main text
  std::u16string gridTitle;    // the grid's title line
  std::u16string bandFirst;    // the grid's band lines (empty: no band)
  std::u16string bandSecond;
  bool showsMarks = false;       // download badge and new mark
  bool twoLineProgress = false;  // progress at the two-line place with a two-line title
};
// `localTime` formats a time as "YYYY-MM-DD hh:mm:ss".
EntryLook describeEntry(const BookDTO& entry, std::u16string (*localTime)(int64_t), ListPlace place);

// The reading progress a "read_progress" text holds, as whole percent
// from 0 to 100 (0 when empty or not a number).
int readPercent(std::u16string_view readProgress);

// The store detail page of a group entry ("/mRoute.asp?…"); empty when the
// entry has no number.
std::u16string detailPagePath(const BookDTO& entry);

}  // namespace lumeno::shelfapp
