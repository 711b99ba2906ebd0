// The marks of an answered or offered store place and the rule of which
// place stands; see store_place_mark.h.
#include "store_place_mark.h"

#include <charconv>
#include <optional>

#include "platform/text.h"

namespace lumeno::shelvane {
namespace {

constexpr char16_t kAnswered = ReadInfoDTO::kAnsweredStorePlace[0];
constexpr char16_t kOffered = u'O';
// How far ahead of this device's clock a place may be dated and still count
// as read now: clocks set by the network are corrected by seconds, and a
// place saved just before such a correction proves nothing wrong.  A clock
// set right after running hours ahead is far past it.
constexpr int64_t kClockCorrectionSeconds = 600;

// A mark is its letter, then "<date>,<offset>,<content file>".
std::u16string markOf(char16_t letter, const ReadInfoDTO& store) {
  return std::u16string(1, letter) + utf8ToUtf16(std::to_string(store.getMarkTime())) + u',' +
         utf8ToUtf16(std::to_string(store.getMarkPosition())) + u',' + store.getContent();
}

struct Mark {
  char16_t letter = 0;
  int64_t time = 0;
  int32_t position = 0;
  std::u16string content;
};

// Reads a number up to the next comma of `text` from `from`; nothing when
// there is none.
template <typename Number>
std::optional<Number> numberField(std::u16string_view text, size_t& from) {
  const size_t comma = text.find(u',', from);
  if (comma == std::u16string_view::npos) return std::nullopt;
  std::string digits;
  for (char16_t c : text.substr(from, comma - from)) {
    if (c > 0x7F) return std::nullopt;
    digits += char(c);
  }
  Number value{};
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (failure != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  from = comma + 1;
  return value;
}

// The named mark of an uploaded_yn; nothing for "Y", "N", an unnamed mark
// or a value this reader does not know.
std::optional<Mark> readMark(std::u16string_view uploaded) {
  if (uploaded.size() < 2 || (uploaded[0] != kAnswered && uploaded[0] != kOffered)) return std::nullopt;
  size_t from = 1;
  const std::optional<int64_t> time = numberField<int64_t>(uploaded, from);
  if (!time) return std::nullopt;
  const std::optional<int32_t> position = numberField<int32_t>(uploaded, from);
  if (!position) return std::nullopt;
  return Mark{uploaded[0], *time, *position, std::u16string(uploaded.substr(from))};
}

bool names(const Mark& mark, const ReadInfoDTO& store) {
  return mark.time == store.getMarkTime() && mark.position == store.getMarkPosition() &&
         mark.content == store.getContent();
}

}  // namespace

std::u16string answeredMark(const ReadInfoDTO& store) { return markOf(kAnswered, store); }
std::u16string offeredMark(const ReadInfoDTO& store) { return markOf(kOffered, store); }

bool storePlaceStands(const ReadInfoDTO* local, const ReadInfoDTO& store, int64_t now, Tie tie) {
  if (!local) return true;
  if (local->getContent() == store.getContent() && local->getMarkPosition() == store.getMarkPosition()) return false;
  if (const std::optional<Mark> mark = readMark(local->getUploadedYn()); mark && names(*mark, store))
    return mark->letter == kOffered;
  if (local->getMarkTime() > now + kClockCorrectionSeconds) return true;
  if (local->getMarkTime() == store.getMarkTime()) return tie == Tie::Offer;
  return local->getMarkTime() < store.getMarkTime();
}

}  // namespace lumeno::shelvane
