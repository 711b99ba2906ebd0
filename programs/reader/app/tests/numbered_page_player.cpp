// The numbered-page fake player; see numbered_page_player.h.
#include "numbered_page_player.h"

#include <algorithm>

#include "platform/device_context.h"
#include "platform/text.h"
#include "reader/book_types.h"

namespace Qorin::testing {
namespace {

// Returns a reference to the static pointer, so callers can assign through the call. It does not
// own the player: the maker hands that to its caller, and the pointer is good only while the
// player lives.
NumberedPagePlayer*& lastMade() {
  static NumberedPagePlayer* player = nullptr;
  return player;
}

// Segments a..g of the digits 0-9, as bits 0..6.
constexpr int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Draws the digit as seven bars in a box 40 wide and 70 high, with (x, y) its top left. The digit
// indexes kSegments, so it must be 0 to 9. For 1 the bits are 0x06, so only b and c, the two
// right-hand bars, are filled.
void drawDigit(HDC dc, int digit, int x, int y) {
  const int w = 40, h = 70, t = 8;
  const RECT bars[7] = {
      {x, y, x + w, y + t},                          // a
      {x + w - t, y, x + w, y + h / 2},              // b
      {x + w - t, y + h / 2, x + w, y + h},          // c
      {x, y + h - t, x + w, y + h},                  // d
      {x, y + h / 2, x + t, y + h},                  // e
      {x, y, x + t, y + h / 2},                      // f
      {x, y + h / 2 - t / 2, x + w, y + h / 2 + t / 2},  // g
  };
  for (int segment = 0; segment < 7; ++segment)
    if (kSegments[digit] & (1 << segment)) dc->fillRect(bars[segment], RGB(40, 40, 40));
}

}  // namespace

// The base class sees every destination first, even when no book is open; in that case the result
// is false and page_ is not moved here. The variant holds one alternative at a time, so at most
// one branch below applies.
bool NumberedPagePlayer::Show(const Destination& destination) {
  FakePlayer::Show(destination);
  if (!Opened()) return false;
  // std::clamp needs its lower bound not above its upper one, so the moves below rely on at least
  // one page.
  const int32_t last = pageCountAnswer - 1;
  using D = Destination;
  const D::Where& where = destination.where;
  if (std::holds_alternative<D::FirstPage>(where)) page_ = 0;
  // A turn past either end stops there: with 40 pages, a step of 1 from page 39 stays on 39.
  if (const auto* turn = std::get_if<D::Turn>(&where)) page_ = std::clamp(page_ + turn->step, 0, last);
  if (std::holds_alternative<D::LastPage>(where)) page_ = last;
  // This fake's reading positions are its pages.
  if (const auto* page = std::get_if<D::Page>(&where)) page_ = std::clamp(page->page.value, 0, last);
  if (const auto* at = std::get_if<D::Position>(&where)) page_ = std::clamp(at->position.value, 0, last);
  // Only a font change that carries a place moves the page; any other relayout keeps it.
  if (const auto* relayout = std::get_if<D::Relayout>(&where); relayout && relayout->change == D::Change::Font && relayout->place)
    page_ = std::clamp(relayout->place->value, 0, last);
  return true;
}

void NumberedPagePlayer::DrawPage(HDC dc, const RECT& pageRect) {
  FakePlayer::DrawPage(nullptr, pageRect);
  if (!dc) return;
  dc->fillRect(pageRect, RGB(255, 255, 255));
  const std::string number = std::to_string(page_ + 1);
  int x = 120;
  for (char digit : number) {
    drawDigit(dc, digit - '0', x, 120);
    // A digit is 40 wide, which leaves a gap of 16.
    x += 56;
  }
  // The marker carries the zero-based page in its colour for PageShown to read back, while the
  // digits show the page plus one. Page 300 gives red 44 and green 1, since 300 = 1 * 256 + 44.
  dc->fillRect(RECT{kMarkerX, kMarkerY + 100, kMarkerX + 8, kMarkerY + 108}, RGB(page_ & 0xFF, (page_ >> 8) & 0xFF, 77));
}

int32_t NumberedPagePlayer::HitTestPage(POINT point) {
  FakePlayer::HitTestPage(point);
  // Where areas overlap, the earlier one in the list wins.
  for (const HitArea& hit : hitAreas)
    if (hit.area.contains(point.x, point.y)) return hit.kind;
  return 0;
}

bool NumberedPagePlayer::HitTestContent(POINT point, std::u16string& name, std::vector<uint8_t>& bytes) {
  actions.push_back("HitTestContent " + std::to_string(point.x) + "," + std::to_string(point.y));
  name = u"figure.png";
  bytes = {1, 2, 3};
  return true;
}

bool NumberedPagePlayer::ClickLink(POINT, LinkTarget& target) {
  actions.push_back("ClickLink");
  target = link;
  return true;
}

void NumberedPagePlayer::ClickObject(POINT point) {
  actions.push_back("ClickObject " + std::to_string(point.x) + "," + std::to_string(point.y));
}

void NumberedPagePlayer::ShowSearch(std::u16string_view word) {
  actions.push_back("ShowSearch '" + lumeno::utf16ToUtf8(word) + "'");
}

bool NumberedPagePlayer::AddBookmark(int32_t) {
  actions.push_back("AddBookmark");
  bookmarked = true;
  return true;
}

void NumberedPagePlayer::ScrollBy(int32_t dx, int32_t dy) {
  actions.push_back("ScrollBy " + std::to_string(dx) + "," + std::to_string(dy));
}

bool NumberedPagePlayer::LoadBookRecord() {
  bookRecord_ = ShelvaneBookInfo{};
  bookRecord_.reader_type[0] = readerType;
  return true;
}

bool NumberedPagePlayer::ObjectAtPoint(int32_t, POINT point, EpubObjectInfo& out) {
  out = EpubObjectInfo{};
  // The x coordinate doubles as the reading position, so a drag from x 200 to x 320 selects 200 to
  // 321, the end being one past the last object.
  out.first = point.x;
  out.end = point.x + 1;
  // A word on a line 20 pixels high.
  out.top = point.y - 10;
  out.bottom = point.y + 10;
  return true;
}

void NumberedPagePlayer::DrawSelectionBox(HDC dc, const RECT&, int32_t start, int32_t end, COLORREF colour) {
  actions.push_back("DrawSelectionBox " + std::to_string(start) + "-" + std::to_string(end));
  // Positions are drawn as x coordinates; min and max keep the box upright when a selection runs
  // backwards.
  if (dc) dc->fillRect(RECT{std::min(start, end), 300, std::max(start, end), 330}, colour);
}

std::u16string NumberedPagePlayer::GetSelectedText(int32_t start, int32_t end) {
  return lumeno::utf8ToUtf16("text " + std::to_string(start) + "-" + std::to_string(end));
}

void RegisterNumberedPagePlayers(ReaderServices& services) {
  // Forgets the player of an earlier registration, so LastNumberedPlayer() is null until a new one
  // is made.
  lastMade() = nullptr;
  PlayerMaker maker = [](std::u16string_view path) -> std::unique_ptr<COstra> {
    auto player = std::make_unique<NumberedPagePlayer>(path);
    // The answers are read when a player is made, not at registration, so a test sets them before
    // the book is opened.
    const NumberedPlayerAnswers& answers = NextNumberedPlayer();
    player->pageCountAnswer = answers.pages;
    player->viewKind = answers.viewKind;
    player->readerType = answers.readerType;
    player->buildAnswer = answers.opens;
    player->storeQuestion = answers.storeQuestion;
    player->storeNotes = answers.storeNotes;
    player->firstPageNumber = answers.firstPageNumber;
    if (!answers.heldStep.empty()) player->HoldStep(answers.heldStep);
    lastMade() = player.get();
    return player;
  };
  for (size_t family = size_t(PlayerFamily::kNone) + 1; family < lumeno::kPlayerFamilyCount; ++family)
    services.RegisterPlayerMaker(PlayerFamily(family), maker);
}

NumberedPagePlayer* LastNumberedPlayer() { return lastMade(); }

// One set of answers serves the whole process, and making a player does not reset it: a changed
// answer stays until it is overwritten.
NumberedPlayerAnswers& NextNumberedPlayer() {
  static NumberedPlayerAnswers answers;
  return answers;
}

int PageShown(const QImage& windowImage, QPoint pageOrigin) {
  // Samples the middle of the 8 by 8 marker, away from its edges. A blue other than 77 means no
  // page was drawn there, which gives -1.
  const QRgb marker = windowImage.pixel(pageOrigin.x() + kMarkerX + 4, pageOrigin.y() + kMarkerY + 104);
  if (qBlue(marker) != 77) return -1;
  return qRed(marker) | (qGreen(marker) << 8);
}

void NumberedPagePlayer::AddScrap(const HighlightRecord& record, bool save) {
  actions.push_back("AddScrap " + std::to_string(record.kind) + " " + std::to_string(record.start.value) + "-" +
                    std::to_string(record.end.value) + " " + std::to_string(record.colour) + (save ? " save" : ""));
  // A mark that is only drawn leaves no more than its action; a saved one also joins stored, and
  // reaches scraps at the next ReloadScrapList.
  if (!save) return;
  CScrap note;
  note.kind = record.kind;
  note.start = record.start;
  note.end = record.end;
  note.memo = record.memo;
  stored.push_back(note);
}

void NumberedPagePlayer::RemoveScrapMark(int32_t start, int32_t end) {
  actions.push_back("RemoveScrapMark " + std::to_string(start) + "-" + std::to_string(end));
}

void NumberedPagePlayer::ReloadScrapList() {
  actions.push_back("ReloadScrapList");
  // Replaces the whole list, so notes a test put only in scraps are lost here unless stored has
  // them too.
  scraps = stored;
}

}  // namespace Qorin::testing
