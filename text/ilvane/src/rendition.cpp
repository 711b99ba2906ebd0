// How a spine item is shown: pre-paginated or reflowable, and where a
// pre-paginated page goes in a spread, from the book's rendition metadata
// and the itemref's own properties.
#include "package.h"

namespace ilvane {

SpineRendition spineRendition(const EpubPackage& package, size_t index) {
  SpineRendition rendition;
  bool layoutGiven = false, spreadGiven = false, sideGiven = false;
  std::u16string_view spread = package.spread;
  const std::u16string_view properties =
      index < package.spineProperties.size() ? std::u16string_view(package.spineProperties[index]) : u"";
  size_t start = 0;
  while (start < properties.size()) {
    const size_t end = std::min(properties.find_first_of(u" \t\r\n", start), properties.size());
    const std::u16string_view property = properties.substr(start, end - start);
    start = end + 1;
    // The first of two properties that contradict each other counts.
    if (!layoutGiven && (property == u"rendition:layout-pre-paginated" || property == u"rendition:layout-reflowable")) {
      rendition.prePaginated = property == u"rendition:layout-pre-paginated";
      layoutGiven = true;
    } else if (!spreadGiven && property.starts_with(u"rendition:spread-")) {
      spread = property.substr(std::u16string_view(u"rendition:spread-").size());
      spreadGiven = true;
    } else if (!sideGiven && (property == u"page-spread-left" || property == u"rendition:page-spread-left")) {
      rendition.side = SpreadSide::Left;
      sideGiven = true;
    } else if (!sideGiven && (property == u"page-spread-right" || property == u"rendition:page-spread-right")) {
      rendition.side = SpreadSide::Right;
      sideGiven = true;
    } else if (!sideGiven && property == u"rendition:page-spread-center") {
      rendition.side = SpreadSide::Center;
      sideGiven = true;
    }
  }
  if (!layoutGiven) rendition.prePaginated = package.layout == u"pre-paginated";
  rendition.alone = rendition.prePaginated && (spread == u"none" || rendition.side == SpreadSide::Center);
  rendition.aloneInPortrait = rendition.prePaginated && spread == u"landscape";
  return rendition;
}

}  // namespace ilvane
