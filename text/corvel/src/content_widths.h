// The widths an element's content asks for before it is laid out: the
// narrowest it can be without breaking a word (its longest word or
// picture) and the widest it would be with no wrap at all.  Table columns
// and boxes standing on a line are sized from them, as CSS 2.1 sizes
// table columns and shrink-to-fit boxes.  Only the layout files include
// this.
#pragma once

#include <cstdint>

namespace Qorin {

class CPellin;
struct LayoutContext;

struct ContentWidths {
  int32_t least = 0;  // the longest word or picture
  int32_t most = 0;   // the widest line with no wrap
  int32_t lines = 0;  // lines that breaks and blocks start, at least 1
  int64_t total = 0;  // every line's width together, to judge a height by
};

// The content widths of `element`, its own horizontal margins, borders and
// padding included.  Text is measured in the fonts layout will use.  The
// inline blocks and table cells met are measured once for the layout and
// kept, so nested boxes cost one pass over the nodes between them.
ContentWidths contentWidthsOf(LayoutContext& context, const CPellin& element);

// The horizontal margins, borders and padding `element` asks for, in pixels
// (percentages of nothing: they are not known before layout).
int32_t horizontalEdgesOf(const CPellin& element);

}  // namespace Qorin
