// Where a player is asked to go: one typed value per kind of place, so a
// page, a reading position, a printed page number and a bookmark's index
// can no longer be mixed up in one integer.  `COstra::Show` takes it;
// `COstra::GoTo` turns the integer position codes into it (DestinationOf).
// Code that acts on a destination visits it with one handler per kind of
// place (ForEachPlace), so a new kind does not compile until every such
// place decides what it does with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "reader/reading_units.h"

namespace Qorin {

struct Destination {
  struct FirstPage {
    bool operator==(const FirstPage&) const = default;
  };
  // A page turn: +1 forward, -1 back, by a spread in the two-page view.
  struct Turn {
    int32_t step = 1;
    bool operator==(const Turn&) const = default;
  };
  struct LastPage {
    bool operator==(const LastPage&) const = default;
  };
  // The place the book was last read at, as the player stored it.
  struct LastRead {
    bool operator==(const LastRead&) const = default;
  };
  // A page of the current layout; outside the book it is clamped.
  struct Page {
    PageIndex page;
    bool operator==(const Page&) const = default;
  };
  // A printed page number of the own-format book's paper edition.
  struct PaperPage {
    int32_t number = 0;
    bool operator==(const PaperPage&) const = default;
  };
  struct Position {
    MarkablePosition position;
    bool operator==(const Position&) const = default;
  };
  // The own-format book's bookmark at this index of its list.
  struct Bookmark {
    int32_t index = 0;
    bool operator==(const Bookmark&) const = default;
  };
  struct Anchor {
    std::u16string id;
    bool operator==(const Anchor&) const = default;
  };
  // Where a contents entry leads: an anchor of a content file (empty: the
  // file's start).  Its page is found when the move is made, so an entry
  // far into a book still being laid out is reached without laying out the
  // files before it first (see COstra::PrepareMove).
  struct Link {
    std::u16string file;
    std::u16string anchor;
    bool operator==(const Link&) const = default;
  };
  // What changed before a relayout.
  enum class Change { Font, Margins, FontAndMargins, Paginated };
  // Lay out again after a change, keeping the place shown before, or going
  // to `place` when one is given.
  struct Relayout {
    Change change = Change::Font;
    std::optional<MarkablePosition> place;
    bool operator==(const Relayout&) const = default;
  };
  // No new place: the player shows again what it shows.
  struct Stay {
    bool operator==(const Stay&) const = default;
  };

  using Where = std::variant<FirstPage, Turn, LastPage, LastRead, Page, PaperPage, Position, Bookmark, Anchor, Link,
                             Relayout, Stay>;
  Where where;

  static Destination First() { return {FirstPage{}}; }
  static Destination Forward() { return {Turn{1}}; }
  static Destination Back() { return {Turn{-1}}; }
  static Destination Last() { return {LastPage{}}; }
  static Destination LastReadPlace() { return {LastRead{}}; }
  static Destination AtPage(PageIndex page) { return {Page{page}}; }
  static Destination AtPaperPage(int32_t number) { return {PaperPage{number}}; }
  static Destination At(MarkablePosition position) { return {Position{position}}; }
  static Destination AtBookmark(int32_t index) { return {Bookmark{index}}; }
  static Destination AtAnchor(std::u16string id) { return {Anchor{std::move(id)}}; }
  static Destination ToLink(std::u16string file, std::u16string anchor) {
    return {Link{std::move(file), std::move(anchor)}};
  }
  static Destination AfterChange(Change change, std::optional<MarkablePosition> place = std::nullopt) {
    return {Relayout{change, place}};
  }
  static Destination Here() { return {Stay{}}; }

  bool operator==(const Destination&) const = default;
};

// How a book counts the places the integer position codes name.
enum class CodeReading {
  // A positive code is a page counted from 1, kGoPageIndex a printed page
  // number, kGoPosition an index in the bookmark list and kGoPageIndexToo
  // carries the code in its position.
  kOwnFormat,
  // kGoPageIndex and kGoPageIndexToo are a page from 0, kGoPosition a
  // reading position; any other code is no move.
  kOther,
};

Destination DestinationOf(int32_t code, int32_t position, std::u16string_view anchor, CodeReading reading);

// Whether a destination names a place of the book by itself, rather than a
// place relative to the page shown (a turn, a relayout keeping the place
// shown, staying where it is).
bool NamesItsOwnPlace(const Destination& destination);

// The handlers of a visit over `Destination::Where`, one lambda per kind of
// place: `std::visit(ForEachPlace{[](const Destination::Page&) {…}, …}, where)`.
// Take each kind by its own type (no `auto`), so a kind left out is a
// compile error.
template <typename... Handlers>
struct ForEachPlace : Handlers... {
  using Handlers::operator()...;
};

}  // namespace Qorin
