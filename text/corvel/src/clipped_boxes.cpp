// Reading `clip: rect(…)`, `clip-path: inset(…)` and a hidden overflow's
// padding box, enough to tell a box that shows nothing of itself.
#include "clipped_boxes.h"

#include <optional>
#include <string_view>
#include <vector>

#include "corvel/text_values.h"
#include "platform/text.h"

namespace Qorin {

namespace {

bool isSeparator(char16_t c) { return c == u' ' || c == u',' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The arguments of `name(…)`, split at white space and commas; none when
// the value is another function or keyword.
std::vector<std::u16string_view> argumentsOf(std::u16string_view value, std::u16string_view name) {
  while (!value.empty() && isSeparator(value.front())) value.remove_prefix(1);
  const size_t open = value.find(u'(');
  const size_t close = value.rfind(u')');
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open ||
      !lumeno::equalsIgnoreCase(value.substr(0, open), name))
    return {};
  std::vector<std::u16string_view> arguments;
  const std::u16string_view inner = value.substr(open + 1, close - open - 1);
  for (size_t at = 0; at < inner.size();) {
    if (isSeparator(inner[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < inner.size() && !isSeparator(inner[end])) ++end;
    arguments.push_back(inner.substr(at, end - at));
    at = end;
  }
  return arguments;
}

std::optional<int32_t> edgeOf(std::u16string_view text, int32_t em) {
  if (lumeno::equalsIgnoreCase(text, u"auto")) return std::nullopt;
  return cssLengthToPixels(text, em);
}

// rect(top, right, bottom, left), each an offset from the box's top or left
// edge, `auto` the box's own edge.
bool emptyClipRect(std::u16string_view clip, int32_t em) {
  const std::vector<std::u16string_view> edges = argumentsOf(clip, u"rect");
  if (edges.size() != 4) return false;
  const std::optional<int32_t> top = edgeOf(edges[0], em), right = edgeOf(edges[1], em), bottom = edgeOf(edges[2], em),
                               left = edgeOf(edges[3], em);
  return (top && bottom && *bottom <= *top) || (left && right && *right <= *left);
}

bool isPercentage(std::u16string_view text) { return !text.empty() && text.back() == u'%'; }

// Two opposite insets leave nothing of a side `size` long (unknown for an
// auto size: only percentages tell then).
bool insetsMeet(std::u16string_view one, std::u16string_view other, int32_t size, int32_t em) {
  constexpr int32_t kWhole = 1000;
  if (isPercentage(one) && isPercentage(other))
    return int64_t(cssLengthOrPercentToPixels(one, kWhole, em)) + cssLengthOrPercentToPixels(other, kWhole, em) >=
           kWhole;
  if (size == kAutoLength) return false;
  return int64_t(cssLengthOrPercentToPixels(one, size, em)) + cssLengthOrPercentToPixels(other, size, em) >= size;
}

// inset(top [right [bottom [left]]] [round …]).
bool emptyClipPath(std::u16string_view clipPath, int32_t em, SIZE size) {
  std::vector<std::u16string_view> insets = argumentsOf(clipPath, u"inset");
  for (size_t i = 0; i < insets.size(); ++i)
    if (lumeno::equalsIgnoreCase(insets[i], u"round")) insets.resize(i);
  if (insets.empty() || insets.size() > 4) return false;
  const std::u16string_view top = insets[0];
  const std::u16string_view right = insets.size() > 1 ? insets[1] : top;
  const std::u16string_view bottom = insets.size() > 2 ? insets[2] : top;
  const std::u16string_view left = insets.size() > 3 ? insets[3] : right;
  return insetsMeet(top, bottom, size.cy, em) || insetsMeet(left, right, size.cx, em);
}

int32_t setSize(std::u16string_view text, int32_t reference, int32_t em) {
  if (text.empty() || lumeno::equalsIgnoreCase(text, u"auto")) return kAutoLength;
  return cssLengthOrPercentToPixels(text, reference, em);
}

}  // namespace

bool clipsAwayItsContent(const BoxStyle& box, int32_t em, SIZE containing) {
  const SIZE size{setSize(box.width, containing.cx, em), setSize(box.height, containing.cy, em)};
  if (emptyClipRect(box.clip, em) || emptyClipPath(box.clipPath, em, size)) return true;
  if (!box.overflowHidden) return false;
  // The padding box a hidden overflow shows its content in.
  constexpr int32_t kPixel = 1;
  const auto within = [](int32_t content, int32_t near, int32_t far) {
    return content != kAutoLength && int64_t(content) + near + far <= kPixel;
  };
  return within(size.cx, box.paddingPx[kSideLeft], box.paddingPx[kSideRight]) ||
         within(size.cy, box.paddingPx[kSideTop], box.paddingPx[kSideBottom]);
}

}  // namespace Qorin
