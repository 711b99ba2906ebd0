// Measuring an element's narrowest and widest content before layout.
#include "content_widths.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "break_chances.h"
#include "corvel/pellin.h"
#include "corvel/render_document.h"
#include "corvel/style_record.h"
#include "corvel/text_values.h"
#include "layout_walk.h"
#include "table_layout.h"

namespace Qorin {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

int32_t widthOf(ITavik* font, std::u16string_view text) {
  if (!font || text.empty()) return 0;
  SIZE size{0, 0};
  Tavik_getSize(font, text.data(), int32_t(text.size()), &size);
  return size.cx;
}

// The width a piece of text takes at a line's end: its blanks hang there,
// and a soft hyphen ending it shows as a hyphen.
int32_t pieceWidthOf(ITavik* font, std::u16string_view piece) {
  while (!piece.empty() && isBlank(piece.back())) piece.remove_suffix(1);
  const int32_t hyphen = !piece.empty() && piece.back() == kSoftHyphen ? widthOf(font, u"-") : 0;
  return std::min(widthOf(font, piece) + hyphen, kLengthLimit);
}

int32_t wordBreakOf(const CPellin* element) {
  for (; element; element = element->parent)
    if (element->style && !element->style->text.wordBreak.empty()) return element->style->text.wordBreakCode;
  return kWordBreakNormal;
}

// The margin, border and padding on one side of `element`, in pixels.
int32_t sideEdgeOf(const CPellin& element, BoxSide side) {
  const StyleRecord& style = styleOf(&element);
  const BoxStyle& box = style.box;
  const int32_t em = style.font.sizePx;
  int64_t sum = std::max(box.paddingPx[side], 0);
  sum += std::max(cssLengthOrPercentToPixels(box.margin[side], 0, em), 0);
  sum += std::max(cssLengthOrPercentToPixels(box.border[side].widthText, 0, em), 0);
  return int32_t(std::min<int64_t>(sum, kLengthLimit));
}

class Measure {
 public:
  explicit Measure(LayoutContext& context) : context_(context) {}

  void contents(const CPellin& element) {
    for (const IPellin* child = element.firstChild; child; child = child->nextSibling) {
      if (child->gapBefore != kGapNone) gap(element);
      if (child->kind == kPellinElement)
        this->element(static_cast<const CPellin&>(*child));
      else if (child->kind == kPellinText)
        text(static_cast<const CPellinChunk&>(*child));
    }
  }

  ContentWidths finish() {
    ContentWidths widths = measured();
    widths.lines = std::max(widths.lines, 1);
    return widths;
  }

  // What was measured, with no line for no content.
  ContentWidths measured() {
    endLine();
    return widths_;
  }

 private:
  void element(const CPellin& element) {
    const int32_t display = styleOf(&element).box.displayCode;
    if (display == kDisplayNone) return;
    if (element.name == u"br") return endLine();
    if (element.name == u"img") return picture(element);
    // Boxes measured on their own once, for the layout asks for them again.
    if (display == kDisplayInlineBlock) return onLine(contentWidthsOf(context_, element));
    if (display == kDisplayTableCell || display == kDisplayTable)
      return lineOfItsOwn(contentWidthsOf(context_, element));
    if (element.name == u"wbr") return endWord();
    // An inline element's margins, borders and padding stand on the line
    // beside its first and last pieces, in the word they are part of.
    if (display == kDisplayInline) {
      besideWord(sideEdgeOf(element, kSideLeft));
      contents(element);
      return besideWord(sideEdgeOf(element, kSideRight));
    }
    // A block inside stands on lines of its own, as wide as its content and
    // its own margins, borders and padding beside it (a list's indent, a
    // quotation's margins).
    Measure inside(context_);
    inside.contents(element);
    ContentWidths widths = inside.measured();
    if (widths.lines == 0) return endLine();
    const int32_t edges = horizontalEdgesOf(element);
    widths.least = std::min(widths.least + edges, kLengthLimit);
    widths.most = std::min(widths.most + edges, kLengthLimit);
    lineOfItsOwn(widths);
  }

  void onLine(const ContentWidths& box) {
    endWord();
    widths_.least = std::max(widths_.least, box.least);
    line_ = std::min(line_ + box.most, kLengthLimit);
  }

  void lineOfItsOwn(const ContentWidths& box) {
    endLine();
    widths_.least = std::max(widths_.least, box.least);
    widths_.most = std::max(widths_.most, box.most);
    widths_.lines += box.lines;
    widths_.total += box.total;
  }

  void besideWord(int32_t width) {
    word_ = std::min(word_ + width, kLengthLimit);
    line_ = std::min(line_ + width, kLengthLimit);
  }

  // A dropped line break drawn as a word space in `element`'s content,
  // which lines wrap at where the element wraps (and not at a line's
  // start, where it is not drawn).
  void gap(const CPellin& element) {
    if (line_ <= 0) return;
    ITavik* font = selectRenderer(context_, &element);
    const int32_t space = font ? Tavik_getWhiteSpaceWidth(font) : 0;
    line_ = std::min(line_ + space, kLengthLimit);
    if (wrapsLines(inheritedWhiteSpaceCode(&element)))
      endWord();
    else
      word_ = std::min(word_ + space, kLengthLimit);
  }

  // The pieces of a text are parted where a line may end in running text
  // (break_chances.h).  The last piece goes on into the next text, of this
  // element or another, unless a blank or a CJK letter ends it: "12,000.00"
  // may be kept as several texts, and "<i>John</i>'s" is one word.
  void text(const CPellinChunk& chunk) {
    ITavik* font = selectRenderer(context_, chunk.parent);
    const std::u16string_view text = chunk.text;
    if (text.empty()) return;
    if (!wrapsLines(inheritedWhiteSpaceCode(chunk.parent))) return unwrapped(chunk, font);
    const int32_t width = widthOf(font, text);
    line_ = std::min(line_ + width, kLengthLimit);
    const std::vector<uint8_t> chances = breakChancesOf(text, wordBreakOf(chunk.parent));
    size_t start = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (!chances[i]) continue;
      word_ = std::min(word_ + pieceWidthOf(font, text.substr(start, i + 1 - start)), kLengthLimit);
      endWord();
      start = i + 1;
    }
    word_ = std::min(word_ + pieceWidthOf(font, text.substr(start)), kLengthLimit);
    if (isBlank(text.back()) || isCjkLetter(text.back())) endWord();
  }

  // Text that does not wrap (`nowrap`, `pre`) is one piece with its
  // blanks, across its elements too, up to each line end it keeps: a line
  // feed, or where a source line starts.
  void unwrapped(const CPellinChunk& chunk, ITavik* font) {
    const std::u16string_view text = chunk.text;
    std::vector<size_t> lineStarts;
    const auto& kept = context_.state->document->keptLineStarts;
    const bool keepsFeeds = keepsLineFeeds(inheritedWhiteSpaceCode(chunk.parent));
    if (const auto found = kept.find(&chunk); keepsFeeds && found != kept.end()) {
      for (const KeptLineStart& start : found->second)
        lineStarts.push_back(std::clamp(size_t(std::max(start.offset, 0)), size_t(0), text.size()));
    } else if (keepsFeeds) {
      for (size_t feed = text.find(u'\n'); feed != std::u16string_view::npos; feed = text.find(u'\n', feed + 1))
        lineStarts.push_back(feed + 1);
    }
    size_t start = 0;
    for (const size_t next : lineStarts) {
      if (next < start) continue;
      const int32_t width = pieceWidthOf(font, text.substr(start, next - start));
      word_ = std::min(word_ + width, kLengthLimit);
      line_ = std::min(line_ + width, kLengthLimit);
      endLine();
      start = next;
    }
    const int32_t width = widthOf(font, text.substr(start));
    word_ = std::min(word_ + width, kLengthLimit);
    line_ = std::min(line_ + width, kLengthLimit);
  }

  void picture(const CPellin& element) {
    endWord();
    if (!element.rare().imageSize) return;
    const int32_t width = std::clamp(int32_t(element.rare().imageSize->cx), 0, kLengthLimit);
    widths_.least = std::max(widths_.least, width);
    line_ += width;
  }

  void endWord() {
    widths_.least = std::max(widths_.least, word_);
    word_ = 0;
  }

  void endLine() {
    endWord();
    if (line_ <= 0) return;
    widths_.most = std::max(widths_.most, line_);
    widths_.total += line_;
    ++widths_.lines;
    line_ = 0;
  }

  LayoutContext& context_;
  ContentWidths widths_;
  int32_t line_ = 0;
  int32_t word_ = 0;  // the word the last text ended in, so far
};

}  // namespace

int32_t horizontalEdgesOf(const CPellin& element) {
  return std::min(sideEdgeOf(element, kSideLeft) + sideEdgeOf(element, kSideRight), kLengthLimit);
}

ContentWidths contentWidthsOf(LayoutContext& context, const CPellin& element) {
  auto& measured = context.state->measuredWidths;
  if (const auto found = measured.find(&element); found != measured.end()) return found->second;
  ContentWidths widths;
  const std::optional<ContentWidths> table =
      styleOf(&element).box.displayCode == kDisplayTable ? tableContentWidths(context, element) : std::nullopt;
  if (table) {
    widths = *table;
  } else {
    Measure measure(context);
    measure.contents(element);
    widths = measure.finish();
  }
  const int32_t edges = horizontalEdgesOf(element);
  widths.least = std::min(widths.least + edges, kLengthLimit);
  widths.most = std::min(std::max(widths.most, widths.least - edges) + edges, kLengthLimit);
  measured.emplace(&element, widths);
  return widths;
}

}  // namespace Qorin
