// Page geometry, footers, memo icons and links; see page_geometry.h.
#include "reader_epub/page_geometry.h"

#include <algorithm>

#include "platform/text.h"
#include "reader/shown_percent.h"

using lumeno::utf16ToUtf8;
using lumeno::utf8ToUtf16;

namespace Qorin {

// Turns margins and view flags into the boxes where pages are measured, drawn and hit, and places
// footers and memo icons. PageGeometry::of fixes the insets that textArea, drawBoxes and hitBoxes
// share, so a changed inset moves all three together. Two-page results come in reading order,
// first page first, which puts the right-hand box first in a right-to-left book. Link splitting
// and the choice of page direction stand apart from the geometry.
PageGeometry PageGeometry::of(const PageShape& view) {
  PageGeometry geometry;
  geometry.topInset = view.heightMargin + 65;
  geometry.bottomInset = view.heightMargin * 2 + 60;
  geometry.leftInset = view.widthMargin + 75;
  geometry.rightInset = view.widthMargin + 75;
  geometry.spreadGap = (view.widthMargin + 75) * 2;
  geometry.titleBand = view.wideView ? 0 : 88;
  geometry.twoPageView = view.twoPageView;
  geometry.rightToLeft = view.rightToLeft;
  return geometry;
}

SIZE PageGeometry::textArea(int32_t clientWidth, int32_t clientHeight) const {
  int32_t width = clientWidth - leftInset - rightInset;
  // The extra 20 matches the one in hitBoxes. With zero margins and a title band, a client height
  // of 800 leaves 800 - 60 - 65 - 88 - 20 = 567.
  const int32_t height = clientHeight - bottomInset - topInset - titleBand - 20;
  if (twoPageView) width = (width - spreadGap) / 2;
  // A window smaller than its insets still yields a 1 by 1 area, not a zero or negative one.
  return SIZE{std::max(1, width), std::max(1, height)};
}

namespace {

// The width a page of `page` size takes scaled into `box`, as large as fits
// with its proportions kept.
int32_t fittedWidth(SIZE page, const RECT& box) {
  const int64_t width = std::max<int32_t>(0, box.right - box.left);
  const int64_t height = std::max<int32_t>(0, box.bottom - box.top);
  // A page of unknown size takes the full width, which also avoids dividing by zero.
  if (page.cx <= 0 || page.cy <= 0) return int32_t(width);
  // 64-bit arithmetic keeps the product from overflowing. A 600 by 800 page in a 500 by 600 box
  // gets min(500, 600 * 600 / 800) = 450.
  return int32_t(std::min(width, height * page.cx / page.cy));
}

}  // namespace

std::vector<RECT> PageGeometry::drawBoxes(const RECT& rect) const {
  RECT box{rect.left + leftInset, rect.top + topInset, rect.right - rightInset, rect.bottom - bottomInset - titleBand};
  if (!twoPageView) return {box};
  // Joined pages meet at the fold, so no gap is left between the halves.
  const int32_t gap = joinsPages() ? 0 : spreadGap;
  const int32_t half = (box.right - box.left - gap) / 2;
  RECT left{box.left, box.top, box.left + half, box.bottom};
  RECT right{left.right + gap, box.top, left.right + gap + half, box.bottom};
  if (joinsPages()) {
    // Each page keeps the side it has at the middle of the spread.
    const SIZE leftPage = rightToLeft ? fixedPages[1] : fixedPages[0];
    const SIZE rightPage = rightToLeft ? fixedPages[0] : fixedPages[1];
    // Only the outer edge moves, so both pages stay against the fold.
    left.left = left.right - fittedWidth(leftPage, left);
    right.right = right.left + fittedWidth(rightPage, right);
  }
  if (rightToLeft) return {right, left};
  return {left, right};
}

std::vector<RECT> PageGeometry::hitBoxes(int32_t clientWidth, int32_t clientHeight) const {
  // Starts titleBand lower than drawBoxes does. With zero margins and a client height of 800 this
  // runs from 153 to 720, the 567 of textArea.
  RECT box{leftInset, topInset + titleBand, clientWidth - rightInset, clientHeight - bottomInset - 20};
  if (!twoPageView) return {box};
  if (joinsPages()) {
    // Across, the boxes the pages were drawn into.
    std::vector<RECT> boxes = drawBoxes(RECT{0, 0, clientWidth, clientHeight});
    for (RECT& page : boxes) {
      page.top = box.top;
      page.bottom = box.bottom;
    }
    return boxes;
  }
  // A client width of 1000 with a gap of 150 gives 75 to 425 and 575 to 925, each 350 wide as in
  // textArea.
  RECT left{box.left, box.top, (clientWidth - spreadGap) / 2, box.bottom};
  RECT right{(clientWidth + spreadGap) / 2, box.top, box.right, box.bottom};
  if (rightToLeft) return {right, left};
  return {left, right};
}

bool PagesRunRightToLeft(const char16_t* progression, const char16_t* language) {
  const std::u16string_view direction = progression ? progression : u"";
  if (direction == u"rtl") return true;
  // An explicit direction wins; any other value, such as an empty one, leaves the choice to the
  // language.
  if (direction == u"ltr" || !language) return false;
  std::u16string_view primary(language);
  // Keeps the part before the first separator, so "ar-EG" is compared as "ar"; a tag without one
  // is kept whole.
  primary = primary.substr(0, primary.find_first_of(u"-_"));
  for (std::u16string_view rightToLeft :
       {u"ar", u"arc", u"ckb", u"dv", u"fa", u"he", u"iw", u"ps", u"sd", u"syr", u"ug", u"ur", u"yi"})
    if (lumeno::equalsIgnoreCase(primary, rightToLeft)) return true;
  return false;
}

namespace {

std::u16string pageNumber(int32_t page, const FooterState& state, bool withPercent) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%d / %s%d", page, state.estimated ? "약 " : "", state.pageCount);
  std::u16string text = utf8ToUtf16(buffer);
  if (withPercent && state.showPercent) text += u" " + FooterPercentText(state.percent);
  return text;
}

}  // namespace

RECT FooterBand(const PageGeometry& geometry, const RECT& rect) {
  return RECT{rect.left, rect.bottom - geometry.titleBand - 40, rect.right, rect.bottom};
}

std::vector<FooterText> Footers(const PageGeometry& geometry, const RECT& rect, const FooterState& state) {
  const int32_t y = FooterBand(geometry, rect).top;
  const auto& [firstNumber, secondNumber] = state.pageNumbers;
  if (!geometry.twoPageView) return {{(rect.left + rect.right) / 2, y, pageNumber(firstNumber, state, true)}};
  // For a rect from 0 to 1000 the footers are centred at 250 and 750.
  const int32_t quarter = (rect.left + rect.right) / 2 / 2;
  const int32_t first = geometry.rightToLeft ? 3 * quarter : quarter;
  const int32_t second = geometry.rightToLeft ? quarter : 3 * quarter;
  std::vector<FooterText> footers;
  // The percentage goes with the second page, and with the first only when it stands alone.
  if (firstNumber > 0) footers.push_back({first, y, pageNumber(firstNumber, state, secondNumber <= 0)});
  if (secondNumber > 0) footers.push_back({second, y, pageNumber(secondNumber, state, true)});
  return footers;
}

std::vector<POINT> MemoIconSpots(const std::vector<DrawRecord>& records, const std::vector<NoteRange>& notes) {
  std::vector<POINT> spots;
  for (const NoteRange& note : notes) {
    if (note.kind != 3) continue;
    const DrawRecord* last = nullptr;
    // There is no break, so the last matching record wins and the icon lands where the note's
    // drawing ends.
    for (const DrawRecord& record : records)
      if (record.first == note.start && record.end == note.end) last = &record;
    if (last) spots.push_back(POINT{last->right, last->bottom});
  }
  return spots;
}

HrefParts SplitLink(const std::u16string& href) {
  for (std::u16string_view scheme : {u"http://", u"https://", u"mailto:"})
    if (std::u16string_view(href).substr(0, scheme.size()) == scheme) return HrefParts{true, href, {}};
  const size_t hash = href.find(u'#');
  if (hash == std::u16string::npos) return HrefParts{false, href, {}};
  // "ch1.xhtml#n2" splits into "ch1.xhtml" and "n2"; "#n2" has an empty path.
  return HrefParts{false, href.substr(0, hash), href.substr(hash + 1)};
}

}  // namespace Qorin
