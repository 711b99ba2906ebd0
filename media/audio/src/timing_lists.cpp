// Timing files and look-ups; see timing_lists.h.
#include "audio/timing_lists.h"

#include <algorithm>
#include <climits>

#include "encoding/hangul_encoding.h"
#include "platform/text.h"
#include "xmldom/xml_node.h"

namespace lumeno::audio {

namespace {

// Accepts the ASCII digits alone, so subtracting u'0' in the two number readers below gives 0 to
// 9.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal integer from the start of the text (leading blanks and a sign
// allowed); 0 when no digit follows.  Saturates instead of overflowing.
int64_t leadingNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  // Clamping after each digit keeps the value at or below INT_MAX, so the next multiplication by
  // ten fits in 64 bits however long the number is.
  for (; i < text.size() && isDigit(text[i]); ++i) value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT_MAX);
  return negative ? -value : value;
}

// Milliseconds of a decimal fraction's digits: "5" 500, "05" 50, "456" 456.
int64_t fractionMs(std::u16string_view digits) {
  int64_t value = 0;
  int scale = 100;
  // The scale runs 100, 10, 1 and then 0, which ends the loop, so a fourth digit is dropped:
  // "4567" gives 456.
  for (size_t i = 0; i < digits.size() && isDigit(digits[i]) && scale > 0; ++i, scale /= 10)
    value += (digits[i] - u'0') * scale;
  return value;
}

std::u16string attributeText(const XmlNode& node, const char16_t* name) {
  const char16_t* value = node.attribute(name);
  return value ? std::u16string(value) : std::u16string();
}

// Plain element text does not count: only a CDATA section with text is taken, and later ones are
// ignored.
std::u16string firstCdata(const XmlNode& node) {
  for (int32_t i = 0; i < node.clearSectionCount(); ++i) {
    XmlClearSectionView section = node.clearSectionAt(i);
    if (section.openTag && std::u16string_view(section.openTag) == u"<![CDATA[" && section.text) return section.text;
  }
  return {};
}

// The root element of a timing file, or the empty node.
XmlNode parseRoot(const uint8_t* bytes, size_t byteCount, const char16_t* rootName, const std::atomic<bool>* stop) {
  if (!bytes) return {};
  const std::u16string text = Qorin::decodeToUtf16(bytes, byteCount, Qorin::TextKind::Xhtml).text;
  XmlParseOptions options;
  options.stop = stop;
  XmlNode root = XmlNode::parse(text.c_str(), rootName, options);
  const char16_t* name = root.name();
  if (!name || std::u16string_view(name) != rootName) return {};
  return root;
}

// The list's items in one walk over the root's children: one item per child
// of any name, those of the children named exactly "item" (the format is
// case-sensitive) first, in file order, then an empty item for each surplus
// index.
template <typename Item, typename ReadItem>
std::vector<Item> readItems(const XmlNode& root, ReadItem readItem) {
  std::vector<Item> items;
  const int32_t count = root.childCount();
  items.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    XmlNode child = root.childAt(i);
    const char16_t* name = child.name();
    if (name && std::u16string_view(name) == u"item") items.push_back(readItem(child));
  }
  // At most one item was pushed per child, so this can only lengthen the list. Children item,
  // note, item give two read items and one empty one, whose blank start time parses to 0.
  items.resize(size_t(count), readItem(XmlNode()));
  return items;
}

CImgItem readImageItem(const XmlNode& node) {
  CImgItem item;
  item.start = attributeText(node, u"start");
  item.href = attributeText(node, u"href");
  item.startMs = ParseTimeMs(item.start);
  return item;
}

CSubtitleItem readSubtitleItem(const XmlNode& node) {
  CSubtitleItem item;
  item.start = attributeText(node, u"start");
  item.end = attributeText(node, u"end");
  item.text = firstCdata(node);
  item.startMs = ParseTimeMs(item.start);
  item.endMs = ParseTimeMs(item.end);
  return item;
}

}  // namespace

// Splits at the first two colons and reads the pieces from the right, so the last is always
// seconds. "1:02:03.5" is 3723 seconds and 500 ms, giving 3723500; "02:05.25" gives 125250.
// Anything after a third colon is dropped, and empty text gives 0.
int ParseTimeMs(std::u16string_view text) {
  std::u16string_view parts[3];
  int count = 0;
  while (count < 3) {
    size_t colon = text.find(u':');
    parts[count++] = text.substr(0, colon);
    if (colon == std::u16string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  int64_t hours = 0, minutes = 0;
  std::u16string_view seconds = parts[count - 1];
  if (count == 3) hours = leadingNumber(parts[0]);
  if (count >= 2) minutes = leadingNumber(parts[count - 2]);
  int64_t fraction = 0;
  if (size_t point = seconds.find(u'.'); point != std::u16string_view::npos) {
    fraction = fractionMs(seconds.substr(point + 1));
    seconds = seconds.substr(0, point);
  }
  // Each number is at most INT_MAX in size, so the sum in milliseconds fits in 64 bits and is
  // clamped only when narrowed to int.
  const int64_t ms = (hours * 3600 + minutes * 60 + leadingNumber(seconds)) * 1000 + fraction;
  return int(std::clamp<int64_t>(ms, INT_MIN, INT_MAX));
}

// There is no hour field, so minutes keep counting past 59, and the last digit of the milliseconds
// is cut, not rounded: 125259 gives "02:05.25".
std::u16string FormatTimeMs(int ms) {
  const int minutes = ms / 1000 / 60;
  const int seconds = (ms / 1000) % 60;
  const int hundredths = (ms % 1000) / 10;
  return u16format(minutes > 99 ? u"%03d:%02d.%02d" : u"%02d:%02d.%02d", minutes, seconds, hundredths);
}

void ParseImageXml(const uint8_t* bytes, size_t byteCount, CImg& list, const std::atomic<bool>* stop) {
  list.assign(readItems<CImgItem>(parseRoot(bytes, byteCount, u"image", stop), readImageItem));
}

void ParseSubtitleXml(const uint8_t* bytes, size_t byteCount, CSubtitle& list, const std::atomic<bool>* stop) {
  list.assign(readItems<CSubtitleItem>(parseRoot(bytes, byteCount, u"subtitle", stop), readSubtitleItem));
}

// Picks the last item that has started by the position and returns true when the caller must
// change the picture. The walk stops at the first later start, so it relies on items in ascending
// order. With starts 0 and 5000, position 6000 picks the second, and asking again returns false.
bool SyncImage(const CImg& list, int position, ImageSyncState& state) {
  std::u16string candidate;
  for (const CImgItem& item : list) {
    if (item.startMs > position) break;
    candidate = item.href;
    state.currentImageStart = item.startMs;
  }
  if (state.currentImageStart != -1 || state.currentHref.empty()) {
    if (candidate.empty() || candidate == state.currentHref) return false;
    state.currentHref = candidate;
    return true;
  }
  state.currentHref.clear();
  return true;
}

// Both ends of an item's span are inclusive. The cursor stays on the matching item between calls,
// so steady playback does not search from the beginning each time.
bool SyncSubtitle(const CSubtitle& list, int position, SubtitleSyncState& state) {
  if (state.cursor == SubtitleSyncState::kNone) state.cursor = 0;
  for (; state.cursor < list.size(); ++state.cursor) {
    const CSubtitleItem& item = list[state.cursor];
    if (item.startMs <= position && position <= item.endMs) {
      if (!state.shownText.empty() && state.shownText == item.text) return false;
      state.shownText = item.text;
      return true;
    }
  }
  // Nothing from the cursor onward matched, as in a gap or after a jump back. The next call starts
  // again at the first item, which is how earlier items are found.
  state.cursor = SubtitleSyncState::kNone;
  const bool changed = !state.shownText.empty();
  state.shownText.clear();
  return changed;
}

}  // namespace lumeno::audio
