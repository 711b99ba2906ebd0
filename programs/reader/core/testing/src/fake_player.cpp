// The recording fake player of fake_player.h.
#include "reader_testing/fake_player.h"

#include <algorithm>
#include <new>

#include "platform/device_context.h"
#include "platform/text.h"
#include "reader/book_types.h"

namespace Qorin::testing {

// Stands in for a real book player in tests: calls are written as text into one list, and the
// answers come from fields that a test sets beforehand. The steps of opening go through Step,
// which can also hold the calling thread at a named step until the test lets it go on. Paginate
// with a positive page count marks the book as opened and CloseBook takes the mark away;
// GetPageCount and Show answer from it. The list, the mark and the held step are shared between
// threads under mutex_.
FakePlayer::FakePlayer(std::u16string_view path) : COstra(std::u16string(path)) {}

std::vector<std::string> FakePlayer::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakePlayer::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

bool FakePlayer::Opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

// Must run before the step is reached, since Step looks at the name only once on entry. Resetting
// atGate_ keeps WaitAtGate from returning for an earlier hold.
void FakePlayer::HoldStep(const std::string& step) {
  std::lock_guard lock(mutex_);
  heldStep_ = step;
  atGate_ = false;
}

// Returns once a thread stands in Step at the held name; there is no time limit. The wait gives
// mutex_ back meanwhile, so Step can get in to set atGate_.
void FakePlayer::WaitAtGate() {
  std::unique_lock lock(mutex_);
  gate_.wait(lock, [&] { return atGate_; });
}

// Clearing the name is what ends the wait in Step; the notify only wakes it to look again.
void FakePlayer::ReleaseStep() {
  std::lock_guard lock(mutex_);
  heldStep_.clear();
  gate_.notify_all();
}

void FakePlayer::Record(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

// The name is recorded before the wait, so Calls() already shows a step that is still held. Both
// sides wait on gate_, each with its own condition.
bool FakePlayer::Step(const std::string& name, bool answer) {
  std::unique_lock lock(mutex_);
  calls_.push_back(name);
  if (heldStep_ == name) {
    atGate_ = true;
    gate_.notify_all();
    gate_.wait(lock, [&] { return heldStep_ != name; });
  }
  return answer;
}

int32_t FakePlayer::GetBookType() { return GetBookTypeFromPath(BookPath()); }
int32_t FakePlayer::GetPageCount() { return Opened() ? pageCountAnswer : 0; }

void FakePlayer::SetDC(HDC dc) { Record(dc ? "SetDC" : "SetDC null"); }
void FakePlayer::SetBookUrl(std::u16string_view url) { Record("SetBookUrl " + lumeno::utf16ToUtf8(url)); }
void FakePlayer::SetViewSettings(const ViewSettings& view) {
  COstra::SetViewSettings(view);
  Record("SetViewSettings");
}

void FakePlayer::SetClientSize(int32_t width, int32_t height) {
  COstra::SetClientSize(width, height);
  Record("SetClientSize " + std::to_string(width) + "x" + std::to_string(height));
}

bool FakePlayer::IsReady() { return Step("IsReady", readyAnswer); }
bool FakePlayer::PrepareBook() { return Step("PrepareBook", prepareAnswer); }
bool FakePlayer::ReadBook() { return Step("ReadBook", readAnswer); }
// A false answer ends the step first, then the out-of-memory case throws before any progress is
// reported. The store context is attached only when the build succeeds.
bool FakePlayer::BuildBook() {
  if (!Step("BuildBook", buildAnswer)) return false;
  if (buildRunsOutOfMemory) throw std::bad_alloc();
  for (int32_t percent : buildProgress) ReportProgress(percent);
  AttachStoreContext(u"");
  return true;
}

int32_t FakePlayer::Paginate() {
  int32_t pages = Step("Paginate", true) ? pageCountAnswer : 0;
  // Taken only now because Step locks mutex_ itself.
  std::lock_guard lock(mutex_);
  opened_ = pages > 0;
  return pages;
}

// Gives the text that tests compare after "Show ": a font change at position 12 reads "relayout
// for font at 12", and without a place "relayout for font keeping the place".
std::string DescribeDestination(const Destination& destination) {
  using D = Destination;
  auto place = [](const std::optional<MarkablePosition>& at) {
    return at ? " at " + std::to_string(at->value) : std::string(" keeping the place");
  };
  auto change = [](D::Change what) {
    switch (what) {
      case D::Change::Font:
        return std::string("font");
      case D::Change::Margins:
        return std::string("margins");
      case D::Change::FontAndMargins:
        return std::string("font and margins");
      default:
        return std::string("pagination");
    }
  };
  return std::visit(
      [&](const auto& where) -> std::string {
        using T = std::decay_t<decltype(where)>;
        // The type of the alternative picks the branch at compile time, so a new kind of
        // destination needs its own line here to return a text.
        if constexpr (std::is_same_v<T, D::FirstPage>) return "first page";
        if constexpr (std::is_same_v<T, D::Turn>) return "turn " + std::to_string(where.step);
        if constexpr (std::is_same_v<T, D::LastPage>) return "last page";
        if constexpr (std::is_same_v<T, D::LastRead>) return "last read";
        if constexpr (std::is_same_v<T, D::Page>) return "page " + std::to_string(where.page.value);
        if constexpr (std::is_same_v<T, D::PaperPage>) return "paper page " + std::to_string(where.number);
        if constexpr (std::is_same_v<T, D::Position>) return "position " + std::to_string(where.position.value);
        if constexpr (std::is_same_v<T, D::Bookmark>) return "bookmark " + std::to_string(where.index);
        if constexpr (std::is_same_v<T, D::Anchor>) return "anchor '" + lumeno::utf16ToUtf8(where.id) + "'";
        if constexpr (std::is_same_v<T, D::Link>)
          return "link '" + lumeno::utf16ToUtf8(where.file) + "#" + lumeno::utf16ToUtf8(where.anchor) + "'";
        if constexpr (std::is_same_v<T, D::Relayout>) return "relayout for " + change(where.change) + place(where.place);
        if constexpr (std::is_same_v<T, D::Stay>) return "here";
      },
      destination.where);
}

// Answers whether steps remain after this one: from 2 the calls give true, then false, and the
// count stays at 0 from there on.
bool FakePlayer::ContinueLayout() {
  Record("ContinueLayout");
  layoutStepsLeft = std::max(layoutStepsLeft - 1, 0);
  return layoutStepsLeft > 0;
}

bool FakePlayer::Show(const Destination& destination) {
  Record("Show " + DescribeDestination(destination));
  return Opened();
}

void FakePlayer::DrawPage(HDC dc, const RECT& pageRect) {
  Record("DrawPage " + std::to_string(pageRect.right) + "x" + std::to_string(pageRect.bottom));
  if (dc) dc->fillRect(pageRect, pageColour);
}

int32_t FakePlayer::HitTestPage(POINT point) {
  Record("HitTestPage " + std::to_string(point.x) + "," + std::to_string(point.y));
  return 1;
}

void FakePlayer::SetZoom(double zoom) {
  zoom_ = zoom;
  Record("SetZoom");
}

void FakePlayer::CloseBook() {
  Record("CloseBook");
  DetachStoreContext();
  std::lock_guard lock(mutex_);
  opened_ = false;
}

void RegisterFakePlayers(ReaderServices& services) {
  PlayerMaker maker = [](std::u16string_view path) -> std::unique_ptr<COstra> {
    return std::make_unique<FakePlayer>(path);
  };
  // Starts one past kNone, so that books without a family still get no player.
  for (size_t family = size_t(PlayerFamily::kNone) + 1; family < lumeno::kPlayerFamilyCount; ++family)
    services.RegisterPlayerMaker(PlayerFamily(family), maker);
}

}  // namespace Qorin::testing
