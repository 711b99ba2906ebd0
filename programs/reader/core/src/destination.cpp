// The integer position codes turned into typed destinations, and which
// destinations name a place of their own.
#include "reader/destination.h"

#include <variant>

#include "reader/costra.h"

namespace Qorin {

namespace {

// Translates the integer position codes into typed destinations and tells which destinations stand
// for a place of their own. The same code can mean different things for the own format and for
// other books, so the caller passes the reading along with it. PlaceOf serves the relayout codes,
// where kStayPosition means that no place is given.
std::optional<MarkablePosition> PlaceOf(int32_t position) {
  if (position == kStayPosition) return std::nullopt;
  return MarkablePosition{position};
}

}  // namespace

// `anchor` matters only for kGoAnchor, and `position` only for the codes that carry a place or
// page; the rest ignore them.
Destination DestinationOf(int32_t code, int32_t position, std::u16string_view anchor, CodeReading reading) {
  const bool ownFormat = reading == CodeReading::kOwnFormat;
  // For an own-format book the position takes the code's place and goes through the switch itself,
  // so a value equal to one of the kGo codes is read as that code.
  if (ownFormat && code == kGoPageIndexToo) code = position;
  switch (code) {
    case kGoFirstPage:
      return Destination::First();
    case kGoNextPage:
      return Destination::Forward();
    case kGoPreviousPage:
      return Destination::Back();
    case kGoLastPage:
      return Destination::Last();
    case kGoLastRead:
      return Destination::LastReadPlace();
    case kGoAnchor:
      return Destination::AtAnchor(std::u16string(anchor));
    case kGoRelayoutFont:
      return Destination::AfterChange(Destination::Change::Font, PlaceOf(position));
    case kGoRelayoutMargins:
      return Destination::AfterChange(Destination::Change::Margins, PlaceOf(position));
    case kGoRelayoutFontAndMargins:
      return Destination::AfterChange(Destination::Change::FontAndMargins, PlaceOf(position));
    case kGoAfterPaginate:
      return Destination::AfterChange(Destination::Change::Paginated, PlaceOf(position));
    case kGoNothing:
      return Destination::Here();
    case kGoPageIndex:
      // In an own-format book this is a paper page rather than an index into the current layout,
      // so the two must not be interchanged.
      return ownFormat ? Destination::AtPaperPage(position) : Destination::AtPage(PageIndex{position});
    case kGoPosition:
      return ownFormat ? Destination::AtBookmark(position) : Destination::At(MarkablePosition{position});
    case kGoPageIndexToo:
      if (!ownFormat) return Destination::AtPage(PageIndex{position});
      break;
    default:
      break;
  }
  // Any other code of an own-format book names its page counted from 1.
  return ownFormat ? Destination::AtPage(PageIndex{code - 1}) : Destination::Here();
}

// Turns and Stay depend on the page being shown, so they name no place. A relayout does so only
// when it carries one: kGoRelayoutFont with kStayPosition gives false, with another position true.
bool NamesItsOwnPlace(const Destination& destination) {
  using D = Destination;
  return std::visit(ForEachPlace{
                        [](const D::FirstPage&) { return true; },
                        [](const D::Turn&) { return false; },
                        [](const D::LastPage&) { return true; },
                        [](const D::LastRead&) { return true; },
                        [](const D::Page&) { return true; },
                        [](const D::PaperPage&) { return true; },
                        [](const D::Position&) { return true; },
                        [](const D::Bookmark&) { return true; },
                        [](const D::Anchor&) { return true; },
                        [](const D::Link&) { return true; },
                        [](const D::Relayout& relayout) { return relayout.place.has_value(); },
                        [](const D::Stay&) { return false; },
                    },
                    destination.where);
}

}  // namespace Qorin
