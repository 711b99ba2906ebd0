// Text on lines: font selection for an element, the cutting of text nodes
// into runs that fit the room left on the line (with and without `pre`),
// and the closing of one line and opening of the next, continuing an open
// inline element on it.
//
// Every unit of a text node ends up in exactly one run, and a run's object
// count is its text's length: the spaces skipped at a break open the next
// run (kept, not drawn), and those left at the end of the node make a run
// of no width.  So the node's objects are its kept length whatever the
// font, the page width or where the breaks fall (object_counting.h).
// Where a line may break inside a run is Tavik's decision (spaces and
// tabs, then the break opportunities of the line-break library); a line
// that cannot take even one word breaks the word, and a fresh line always
// takes at least one character, so the walk always moves on.  A cancelled
// layout stops between runs.
#include <algorithm>

#include "break_chances.h"
#include "corvel/glyph_source.h"
#include "corvel/html_dictionary.h"
#include "corvel/pellin.h"
#include "corvel/render_document.h"
#include "corvel/text_values.h"
#include "layout_walk.h"
#include "platform/text.h"
#include "small_caps.h"
#include "text_case.h"
#include "text_language.h"

namespace Qorin {

namespace {

int32_t spacesAt(std::u16string_view text, size_t at) {
  int32_t count = 0;
  while (at + size_t(count) < text.size() && text[at + size_t(count)] == u' ') ++count;
  return count;
}

std::u16string trimmedWhiteSpace(std::u16string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && (text[first] == u' ' || text[first] == u'\t' || text[first] == u'\n' || text[first] == u'\r'))
    ++first;
  while (last > first &&
         (text[last - 1] == u' ' || text[last - 1] == u'\t' || text[last - 1] == u'\n' || text[last - 1] == u'\r'))
    --last;
  return std::u16string(text.substr(first, last - first));
}

int32_t ascentOf(ITavik* font) {
  const TavikMetrics* metrics = Tavik_getMetrics(font);
  return metrics ? metrics->ascent : 0;
}

void hide(CMarothText& text) {
  text.hidden = true;
  text.spaceCount = 0;  // justification spreads nothing there
}

// A run of `boxText` measured `size` wide, appended to the current box.
// The first `skipped` units are spaces kept as objects but not drawn;
// `hidden` text is not drawn at all.
CAnonymousBox* appendRun(LayoutContext& context, ITavik* font, std::u16string boxText, int32_t skipped, SIZE size,
                         bool hidden = false) {
  LayoutState& state = *context.state;
  // On a line indented off the page the text takes the room it would have
  // there, but none on the page.
  const bool offPage = context.currentLine && context.currentLine->offPage;
  const int32_t objects = state.generating ? 0 : int32_t(boxText.size());
  const int32_t bytes = state.generating ? 0 : utf8Length(boxText);
  auto box = std::make_unique<CAnonymousBox>(POINT{context.penX, 0}, std::move(boxText), skipped > 0);
  box->font = font;
  box->outer.width = offPage ? 0 : size.cx;
  box->outer.height = size.cy;
  box->objectCount = objects;
  box->utf8Length = bytes;
  CMarothText& drawable = *box->text();
  drawable.generated = state.generating;
  if (offPage || hidden) hide(drawable);
  box->y = -ascentOf(font);
  if (context.currentBox->kind == kInlineBox) {
    // On its inline's baseline, also in a font smaller than the inline's.
    const auto& inlineBox = static_cast<const CInlineBox&>(*context.currentBox);
    box->y = inlineBox.y + (inlineBox.metrics ? inlineBox.metrics->ascent : ascentOf(font)) - ascentOf(font);
  }
  if (!state.openLinks.empty()) box->link = state.openLinks.back().link;
  CAnonymousBox* run = state.registerBox(std::move(box));
  context.currentBox->appendChild(run);
  context.availableWidth -= size.cx;
  if (!offPage) context.penX += size.cx;
  return run;
}

// Narrows a run that ends in a space its line will not show.
void dropTrailingSpace(CAnonymousBox& run) {
  if (!run.text()->trimTrailingSpaces()) return;
  int32_t space = Tavik_getWhiteSpaceWidth(run.font);
  run.outer.width -= space;
  if (run.parent) run.parent->dirty = 1;
}

// A run cut at a soft hyphen ends its line with a hyphen, one unit for the
// soft hyphen's one, so no position moves.
void showHyphenAtLineEnd(CAnonymousBox& run) {
  CMarothText* text = run.text();
  if (text->text.empty() || text->text.back() != kSoftHyphen || text->trailingSpaces > 0) return;
  text->hyphenated = true;
  SIZE hyphen{0, 0};
  Tavik_getSize(run.font, u"-", 1, &hyphen);
  run.outer.width += hyphen.cx;
  if (run.parent) run.parent->dirty = 1;
}

size_t withoutTrailingBlanks(std::u16string_view text, size_t count) {
  while (count > 0 && text[count - 1] == u' ') --count;
  return count;
}

// Units of `text` that fit in `width` breaking where word-break allows:
// anywhere (break-all), at the line-break opportunities, or those but not
// between two CJK letters (keep-all: a Korean word breaks only at its
// spaces).  A text that does not wrap fits whole, the blanks that end it
// hanging at the line's end, or not at all.
int32_t fitWords(ITavik* font, std::u16string_view text, int32_t width, SIZE& size, BreakRule rule) {
  size = SIZE{0, 0};
  int32_t n = Tavik_getLineSize(font, text.data(), int32_t(text.size()), width, &size,
                                rule.wordBreak == kWordBreakBreakAll);
  if (!rule.wraps && n > 0 && size_t(n) < withoutTrailingBlanks(text, text.size())) {
    size = SIZE{0, 0};
    return 0;
  }
  if (n <= 0 || size_t(n) >= text.size() || !wordBreakHolds(rule.wordBreak, text[size_t(n) - 1], text[size_t(n)]))
    return n;
  const size_t blank = text.substr(0, size_t(n)).find_last_of(u" \t");
  n = blank == std::u16string_view::npos ? 0 : int32_t(blank + 1);
  size = SIZE{0, 0};
  if (n > 0) Tavik_getSize(font, text.data(), n, &size);
  return n;
}

// How many units of `text` go on the line: by word (fitWords), or on a
// fresh line by character with at least one unit, so the walk always moves
// on.  A text that does not wrap and is wider than a fresh line breaks
// there as running text does, at its blanks first: the last resort, which
// keeps every letter of it within the page's sides.
int32_t fitRun(ITavik* font, std::u16string_view text, int32_t& width, SIZE& size, bool fresh, BreakRule rule) {
  int32_t n = fitWords(font, text, width, size, rule);
  if (n > 0 || !fresh) return n;
  if (!rule.wraps) {
    n = fitWords(font, text, width, size, BreakRule{rule.wordBreak, true});
    if (n > 0) return n;
  }
  // The first character is both units of a surrogate pair: split, each
  // unit would stand for a replacement character of its own.
  const int32_t firstUnits =
      text.size() > 1 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF ? 2 : 1;
  SIZE first{0, 0};
  Tavik_getSize(font, text.data(), firstUnits, &first);
  width = std::max(width, int32_t(first.cx));
  n = Tavik_getLineSize(font, text.data(), int32_t(text.size()), width, &size, true);
  if (n > 0) return n;
  size = first;
  return firstUnits;
}

// A line that holds no text or image yet is as fresh as a new one: a word
// too wide for it is broken there, not after another, empty line.
bool lineIsEmpty(const LayoutContext& context) { return context.currentLine && !context.currentLine->lastAnonymous; }

void startFreshLine(LayoutContext& context) {
  if (context.currentLine) trimLineEnd(*context.currentLine);
  newLine(false, context, false);
}

// How a line white space keeps ends: at a line feed of `pre`, which ends
// it as a forced break does for the alignment and, when the line holds
// nothing, for its height (lineBottom); or by a forced break.
enum class LineEnd { kLineFeed, kForced };

// A line a kept line feed ends keeps its room on its page, blank or not: a
// page of nothing but blank lines of code or verse is a page.
void endLine(LayoutContext& context, LineEnd end) {
  if (context.currentLine && end == LineEnd::kLineFeed) context.currentLine->endsAtLineFeed = 1;
  newLine(end == LineEnd::kForced, context, false);
  if (PageRecord* page = context.state->layout->currentPage) page->hasContent = 1;
}

// How many blank lines the fresh current line can stand for: those that
// fill the rest of its page (at least one, which starts the next page when
// none fits), or a page's worth where pages do not break (a float, a cell).
int64_t blankLinesOnPage(const LayoutContext& context, int32_t lineHeight) {
  const LayoutState& state = *context.state;
  const int64_t room =
      context.inFloat ? state.pageHeight() : int64_t(state.pageTop()) + state.pageHeight() - context.penY;
  return std::max<int64_t>(room / lineHeight, 1);
}

// Ends the current line and the `count` - 1 blank lines after it.  The
// blank lines of one page go in one line box as tall as they are, so a run
// of them costs a box a page, not a box a line, and a book of line feeds
// takes its pages in memory in proportion to them, as text does.
void endLines(LayoutContext& context, int64_t count, LineEnd end) {
  if (count <= 0) return;
  endLine(context, end);
  for (int64_t left = count - 1; left > 0 && context.currentLine && !context.state->cancelled();) {
    CLineBox& line = *context.currentLine;
    int32_t ascent = line.largestAscent, descent = line.largestDescent;
    if (ascent + descent <= 0) ascent = line.strutAscent, descent = line.strutDescent;
    const int32_t height = ascent + descent;
    const int64_t lines = height > 0 ? std::min(left, blankLinesOnPage(context, height)) : left;
    line.largestAscent = ascent;
    line.largestDescent = int32_t(std::min<int64_t>(descent + (lines - 1) * int64_t(height), INT32_MAX / 2));
    line.dirty = 1;
    endLine(context, end);
    left -= lines;
  }
}

// Spaces that ended a text after its last run still are objects: they go
// on the line as a run of no width.
void appendSkippedSpaces(LayoutContext& context, ITavik* font, std::u16string_view spaces) {
  const SIZE* space = Tavik_getWhiteSpaceSize(font);
  appendRun(context, font, std::u16string(spaces), int32_t(spaces.size()), SIZE{0, space ? space->cy : 0});
}

// Closing punctuation never begins a line and opening punctuation never
// ends one (CSS Text `line-break: normal`), in Korean text as in any other.
bool isClosingPunctuation(char16_t c) {
  static constexpr std::u16string_view kClosing =
      u",.:;!?)]}\u2019\u201D\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017\uFF01\uFF09\uFF0C\uFF0E"
      u"\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\u2026";
  return kClosing.find(c) != std::u16string_view::npos;
}

bool isOpeningPunctuation(char16_t c) {
  static constexpr std::u16string_view kOpening =
      u"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\uFF08\uFF3B\uFF5B";
  return kOpening.find(c) != std::u16string_view::npos;
}

// The text that follows `node` on the same line of markup: the next text in
// document order, looking into and out of inline elements, unless a block,
// a break or an image comes first.  `gap`: whether a dropped line break
// before it or an element it is in is drawn as a word space between them;
// `gapWraps`: whether lines wrap at that space, by the white-space of the
// element it stands in.
const CPellinChunk* followingText(const IPellin& node, const CHtmlDictionary& dictionary, bool& gap,
                                  bool& gapWraps) {
  const IPellin* at = &node;
  gap = false;
  gapWraps = true;
  for (int32_t steps = 0; steps < 32; ++steps) {
    while (!at->nextSibling) {
      at = at->parent;
      if (!at || displayClassOf(*at, dictionary) != kClassInline) return nullptr;
    }
    at = at->nextSibling;
    while (true) {
      if (!gap && at->gapBefore != kGapNone) {
        gap = true;
        gapWraps = wrapsLines(inheritedWhiteSpaceCode(at->parent));
      }
      if (at->kind == kPellinText) break;
      const CPellin* element = asElement(at);
      if (!element || displayClassOf(*element, dictionary) != kClassInline || element->name == u"br" ||
          element->name == u"wbr" || element->name == u"img")
        return nullptr;
      if (!element->firstChild) break;
      at = element->firstChild;
    }
    if (at->kind == kPellinText) return static_cast<const CPellinChunk*>(at);
  }
  return nullptr;
}

// Letters and digits after a full stop keep it (UAX #14: no break between
// an infix separator and a number or an alphabetic character): a decimal
// number, a host name or an abbreviation, which the text nodes split after
// each full stop.  Arrows are alphabetic there too, with the variation
// selector that may follow them: a note's back-link "↩" after its last
// sentence.
bool joinsFullStop(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         (c >= 0xC0 && c <= 0x24F) || (c >= 0x2190 && c <= 0x21FF) || (c >= 0xFE00 && c <= 0xFE0F);
}

// Quotation marks, which no line breaks before or after unless a space
// stands there (UAX #14), whichever way they face.
bool isQuotationMark(char16_t c) {
  static constexpr std::u16string_view kQuotationMarks = u"'\"\u2018\u2019\u201C\u201D\u00AB\u00BB\u2039\u203A";
  return kQuotationMarks.find(c) != std::u16string_view::npos;
}

// Whether the quotation mark at `at` stands before a letter, where it opens
// the word (an elision: ’em, ’tis) rather than close the one before; a line
// may break at blanks before it (UAX #14: after a space, none after the
// quotation mark).
bool opensWord(std::u16string_view text, size_t at) {
  return isQuotationMark(text[at]) && at + 1 < text.size() && text[at + 1] != u' ' &&
         !isClosingPunctuation(text[at + 1]);
}

// Whether the unit at `at` stays with what ends before the text: closing
// punctuation, unless after blanks it opens a word, or right after a word
// any quotation mark.
bool heldBack(std::u16string_view text, size_t at, bool afterBlank) {
  if (!afterBlank) return isClosingPunctuation(text[at]) || isQuotationMark(text[at]);
  return isClosingPunctuation(text[at]) && !opensWord(text, at);
}

// Whether `c` goes on the word before it: neither a blank nor punctuation
// that opens or closes.
bool continuesWord(char16_t c) {
  return c != u' ' && !isClosingPunctuation(c) && !isOpeningPunctuation(c) && !isQuotationMark(c);
}

// Units a line may end after inside a word, as it may in running text:
// hyphens and dashes, a slash, a soft hyphen, a zero-width space.
bool breaksAfter(char16_t c) {
  static constexpr std::u16string_view kBreaksAfter = u"-/\u00AD\u200B\u2010\u2012\u2013\u2014";
  return kBreaksAfter.find(c) != std::u16string_view::npos;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Whether a line may break between `before` and `after` as it may inside
// one text, where the two meet at an element's edge: after a blank or a
// mark that breaks after it, between CJK letters unless keep-all holds
// them, anywhere with break-all.  Between two letters of a word (a word
// and its footnote marker, a word set in spans letter by letter) it may
// not.  Punctuation is the rules' own (unitsKept).
bool breaksAtEdge(char16_t before, char16_t after, int32_t wordBreak) {
  if (wordBreak == kWordBreakBreakAll || before == u'\0' || isBlank(before) || isBlank(after) || breaksAfter(before))
    return true;
  if (isCjkLetter(before) || isCjkLetter(after))
    return wordBreak != kWordBreakKeepAll || !isCjkLetter(before) || !isCjkLetter(after);
  return false;
}

// The units of the word `text` begins with: up to its first blank, or the
// first place inside it where a line may break (breaksAtEdge); the whole
// of a text that does not wrap.
size_t leadingWordLength(std::u16string_view text, BreakRule rule) {
  if (!rule.wraps) return text.size();
  size_t at = 0;
  while (at < text.size() && !isBlank(text[at]) &&
         (at + 1 >= text.size() || !breaksAtEdge(text[at], text[at + 1], rule.wordBreak)))
    ++at;
  return at < text.size() && !isBlank(text[at]) ? at + 1 : at;
}

// Whether `text` goes on the word that `before` ends, across an element's
// edge where no break may come.
bool continuesTheWord(char16_t before, std::u16string_view text, int32_t wordBreak) {
  return !text.empty() && continuesWord(before) && continuesWord(text[0]) && !breaksAtEdge(before, text[0], wordBreak);
}

// How many units of `text` stay with what ends before it: its leading
// closing punctuation and quotation marks (also after blanks: "word ;",
// unless it opens a word: heldBack) with the rest of the word a quotation
// mark is inside, its first word when what ends before it is opening
// punctuation or a quotation mark with no blank after it, or after a full
// stop its letters and digits with the marks that end them (where a line
// may break again: "net/" of a long address), or the rest of a word an
// element's edge cuts (breaksAtEdge); the blanks after them too, as the
// line must hold them with the unit before them.  Of a text that does not
// wrap, the units kept take the whole text along.
size_t unitsKept(char16_t before, std::u16string_view text, BreakRule rule) {
  size_t count = 0;
  if (isOpeningPunctuation(before) || (isQuotationMark(before) && !text.empty() && text[0] != u' ')) {
    count = std::min(text.find(u' '), text.size());
  } else if (before == u'.' && !text.empty() && joinsFullStop(text[0])) {
    while (count < text.size() && joinsFullStop(text[count])) ++count;
    while (count < text.size() && text[count] != u' ' && !joinsFullStop(text[count])) ++count;
  } else if (continuesTheWord(before, text, rule.wordBreak)) {
    count = leadingWordLength(text, rule);
  } else {
    const size_t blanks = size_t(spacesAt(text, 0));
    count = blanks;
    const bool afterBlank = blanks > 0 || before == u' ';
    while (count < text.size() && heldBack(text, count, afterBlank)) ++count;
    if (count == blanks) count = 0;
    // A quotation mark with a letter right after it is inside a word (an
    // apostrophe: <i>John</i>’s): the rest of the word stays with it.
    if (count > blanks && isQuotationMark(text[count - 1]) && count < text.size() && continuesWord(text[count]))
      count = std::min(text.find(u' ', count), text.size());
  }
  if (count == 0) return 0;
  if (!rule.wraps) return text.size();
  while (count < text.size() && text[count] == u' ') ++count;
  return count;
}

// The unit a text ends with, as what follows it sees it: opening
// punctuation holds the word after it across blanks too (UAX #14: no break
// after it, even before spaces).
char16_t endingUnit(std::u16string_view text) {
  const size_t shown = withoutTrailingBlanks(text, text.size());
  if (shown > 0 && shown < text.size() && isOpeningPunctuation(text[shown - 1])) return text[shown - 1];
  return text.empty() ? u'\0' : text.back();
}

// Stands for a quotation mark that opens the word after it: as opening
// punctuation does, it holds that word.
constexpr char16_t kWordOpening = u'\u201C';

// Whether `text` ends with a quotation mark that opens the word the next
// text begins (’<i>Vantage</i>): one after a blank, or the whole text where
// a blank or the line's start comes before it (`afterBlank`).
bool opensTheNextWord(std::u16string_view text, bool afterBlank) {
  const size_t size = text.size();
  return size > 0 && isQuotationMark(text[size - 1]) && (size > 1 ? text[size - 2] == u' ' : afterBlank);
}

// Whether a blank comes right before `node` on the line being filled: the
// line is empty or ends with one, or a dropped white space drawn as a word
// space stands before the node or an element it begins.
bool blankBefore(const LayoutContext& context, const IPellin& node) {
  for (const IPellin* at = &node; at; at = at->previousSibling ? nullptr : at->parent)
    if (at->gapBefore != kGapNone) return true;
  const CAnonymousBox* last = context.currentLine ? context.currentLine->lastAnonymous : nullptr;
  const CMarothText* run = last ? last->text() : nullptr;
  return !run || run->text.empty() || run->text.back() == u' ';
}

// Whether `text` goes on the word the current line ends with, across an
// element's edge (continuesTheWord), with no dropped break drawn as a word
// space between them.
bool continuesLineEndWord(const LayoutContext& context, std::u16string_view text, int32_t wordBreak) {
  const CAnonymousBox* last = context.currentLine ? context.currentLine->lastAnonymous : nullptr;
  const CMarothText* run = last ? last->text() : nullptr;
  if (!run || run->text.empty()) return false;
  if (context.gapLine == context.currentLine && context.gapEndX == context.penX) return false;
  return continuesTheWord(endingUnit(run->text), text, wordBreak);
}

// The units at the start of `text` that no break may part from the text
// the current line ends with (its closing punctuation, the rest of a word
// a full stop split off into this text, or the rest of a word an element's
// edge cuts), when all but their trailing blanks fit beside it: they stay
// there, their blanks hanging at the line's end.  The text before chose
// its line counting them so (punctuationToKeep).
int32_t unitsHeldOnLine(const LayoutContext& context, ITavik* font, std::u16string_view text, BreakRule rule,
                        SIZE& size) {
  const CAnonymousBox* last = context.currentLine ? context.currentLine->lastAnonymous : nullptr;
  const CMarothText* run = last ? last->text() : nullptr;
  if (!run || run->text.empty()) return 0;
  const size_t held = unitsKept(endingUnit(run->text), text, rule);
  const size_t shown = withoutTrailingBlanks(text, held);
  if (shown == 0) return 0;
  SIZE word{0, 0};
  Tavik_getSize(font, text.data(), int32_t(shown), &word);
  if (word.cx >= context.availableWidth) return 0;
  Tavik_getSize(font, text.data(), int32_t(held), &size);
  return int32_t(held);
}

// The width the texts after `node` need beside its end when nothing there
// allows a break between them: a run of texts joined that way, each of
// them kept whole (a host name split into nodes at every full stop, a word
// set in spans letter by letter, texts that do not wrap).  Past the room
// the line has left it changes nothing, so the walk stops there.
// `runWraps`: the node goes on a run of text that does not wrap as
// running text, the rest of the run with it.
int32_t punctuationToKeep(const LayoutContext& context, const CPellinChunk& node, ITavik* font, BreakRule rule,
                          bool runWraps) {
  constexpr int32_t kJoinedTexts = 64;
  const CHtmlDictionary& dictionary = *context.state->host->dictionary;
  int32_t width = 0;
  const CPellinChunk* at = &node;
  bool atWraps = rule.wraps;
  bool afterBlank = blankBefore(context, node);
  for (int32_t joined = 0; joined < kJoinedTexts && width < context.availableWidth && !at->text.empty() &&
                           (endingUnit(at->text) != u' ' || !atWraps);
       ++joined) {
    bool gap = false, gapWraps = true;
    const CPellinChunk* next = followingText(*at, dictionary, gap, gapWraps);
    if (!next) break;
    const BreakRule nextRule{rule.wordBreak, runWraps || wrapsLines(inheritedWhiteSpaceCode(next->parent))};
    // No line breaks between two texts that do not wrap, at their blanks
    // or at a dropped line break that does not wrap either.
    const bool unbroken = !atWraps && !nextRule.wraps && !(gap && gapWraps);
    const char16_t ending = !gap && opensTheNextWord(at->text, afterBlank) ? kWordOpening : endingUnit(at->text);
    // A dropped line break is a word space: only punctuation holds across one.
    const size_t blanks = size_t(spacesAt(next->text, 0));
    if (gap && !unbroken && !isOpeningPunctuation(ending) &&
        !(blanks < next->text.size() && isClosingPunctuation(next->text[blanks])))
      break;
    const size_t count = unbroken ? next->text.size() : unitsKept(ending, next->text, nextRule);
    if (count == 0) break;
    // Blanks that end the kept units need no room: at a line end they are
    // not drawn.
    SIZE size{0, 0};
    // A word a quotation mark opens is fitted with the blank after it, as
    // the line fitting of its own text measures it.
    const size_t measured = ending == kWordOpening ? count : withoutTrailingBlanks(next->text, count);
    Tavik_getSize(font, next->text.data(), int32_t(measured), &size);
    width += size.cx;
    if (gap) width += Tavik_getWhiteSpaceWidth(font);
    if (count < next->text.size()) break;
    afterBlank = next->text.back() == u' ';
    at = next;
    atWraps = nextRule.wraps;
  }
  return width;
}

// `keep`: room the text's last run leaves for what follows it
// (punctuationToKeep); the last word goes down with it rather than let
// punctuation begin or end a line.
void layoutNormalText(LayoutContext& context, std::u16string_view text, ITavik* font, BreakRule rule, int32_t keep) {
  size_t cur = 0;
  const size_t end = text.size();
  int32_t skipped = 0;
  bool fresh = false;
  while (cur < end) {
    if (context.state->cancelled()) return;
    int32_t width = context.availableWidth;
    SIZE size{};
    const bool freshLine = fresh || lineIsEmpty(context);
    int32_t n = fitRun(font, text.substr(cur), width, size, freshLine, rule);
    if (cur == 0 && !freshLine) {
      SIZE held{0, 0};
      if (const int32_t units = unitsHeldOnLine(context, font, text, rule, held); units > n)
        n = units, size = held;
    }
    // The kept text needs room narrower than what is left (word fitting).
    // What goes down with it is at most the last word: a kept text wider
    // than the line goes on the next line whatever comes before it.
    if (keep > 0 && n > 0 && cur + size_t(n) == end && size.cx + keep >= context.availableWidth) {
      const int32_t narrower = context.availableWidth - keep;
      SIZE shorter{0, 0};
      int32_t fewer = narrower > 0 ? fitWords(font, text.substr(cur), narrower, shorter, rule) : 0;
      // Blanks that end the text belong to its last word ("( " before the
      // word it holds); a text that does not wrap is one word.
      const size_t lastBlank = text.substr(cur, withoutTrailingBlanks(text.substr(cur), end - cur)).find_last_of(u' ');
      if (const int32_t beforeLastWord =
              lastBlank == std::u16string_view::npos || !rule.wraps ? 0 : int32_t(lastBlank + 1);
          beforeLastWord > fewer && size_t(beforeLastWord) < end - cur) {
        fewer = beforeLastWord;
        Tavik_getSize(font, text.data() + cur, fewer, &shorter);
      }
      // A fresh line keeps at least what it took, so the walk moves on;
      // the rest of a word the line ends with stays with it: a break
      // before it would part the same word, and the line has no earlier
      // break or the word's start would have gone down already.
      if (fewer > 0 || (!freshLine && !(cur == 0 && continuesLineEndWord(context, text, rule.wordBreak)))) {
        n = fewer;
        size = shorter;
      }
    }
    if (n == 0) {
      // Spaces at a line's end hang there (CSS Text), however far they
      // reach: those that end the text make no line of their own.
      if (!freshLine && text.find_first_not_of(u' ', cur) == std::u16string_view::npos) {
        appendSkippedSpaces(context, font, text.substr(cur - size_t(skipped)));
        return;
      }
      startFreshLine(context);
      fresh = true;
      int32_t spaces = spacesAt(text, cur);
      skipped += spaces;
      cur += size_t(spaces);
      continue;
    }
    fresh = false;
    CAnonymousBox* run =
        appendRun(context, font, std::u16string(text.substr(cur - size_t(skipped), size_t(n + skipped))), skipped, size);
    cur += size_t(n);
    skipped = spacesAt(text, cur);
    cur += size_t(skipped);
    if (cur < end) {
      dropTrailingSpace(*run);
      showHyphenAtLineEnd(*run);
      newLine(false, context, false);
      // The line just opened holds nothing yet: a word too wide for it is
      // broken here rather than after another empty line.
      fresh = true;
    }
  }
  if (skipped > 0) appendSkippedSpaces(context, font, text.substr(end - size_t(skipped)));
}

// The first tab stop at least half a space past `x`: stops stand every
// eight spaces from the block's content edge (CSS Text), so a tab always
// shows as room.
int32_t nextTabStop(const LayoutContext& context, ITavik* font, int32_t x) {
  const int32_t space = Tavik_getWhiteSpaceWidth(font);
  const int64_t tab = int64_t(kTabColumns) * space;
  if (tab <= 0) return x;
  const CBlockBox& block = *context.block;
  const int64_t left = int64_t(block.x) + block.paddingLeft + block.borderLeft;
  // The smallest whole number of tabs from the edge reaching that far.
  const int64_t reach = int64_t(x) - left + (space + 1) / 2;
  const int64_t stops = reach > 0 ? (reach + tab - 1) / tab : -((-reach) / tab);
  return int32_t(std::min<int64_t>(left + stops * tab, INT32_MAX / 2));
}

// Room for white space kept as written (`run`: spaces and tabs) from the
// pen, less `drawn`: the width of the text's own space that follows it
// there (the space the run collapsed into).  At the line's end the white
// space stops, hanging there, unless it `wraps` (break-spaces), when the
// rest goes on at the start of the next line.
void advanceOverKeptSpaces(LayoutContext& context, ITavik* font, std::u16string_view run, int32_t drawn, bool wraps) {
  const int32_t space = Tavik_getWhiteSpaceWidth(font);
  size_t at = 0;
  for (;;) {
    const int32_t end = context.penX + std::max(context.availableWidth, 0);
    const size_t lineStart = at;
    int32_t x = context.penX;
    for (; at < run.size(); ++at) {
      const int32_t next = run[at] == u'\t' ? nextTabStop(context, font, x) : x + space;
      if (next > end) break;
      x = next;
    }
    const bool goesOn = at < run.size() && wraps && !(at == lineStart && lineIsEmpty(context));
    const int32_t room = at < run.size() && !goesOn ? end - context.penX : std::max(x - context.penX - drawn, 0);
    context.penX += room;
    context.availableWidth -= room;
    if (room > 0) {
      context.gapLine = context.currentLine;
      context.gapEndX = context.penX;
    }
    if (!goesOn || context.state->cancelled()) return;
    newLine(false, context, false);
  }
}

// A tab of `pre` text: its unit, in a run that draws nothing (a font has no
// glyph for it), reaches the next tab stop, or the line's end.
void layoutTab(LayoutContext& context, ITavik* font, std::u16string_view tab) {
  const int32_t room =
      std::clamp(nextTabStop(context, font, context.penX) - context.penX, 0, std::max(context.availableWidth, 0));
  const SIZE* space = Tavik_getWhiteSpaceSize(font);
  appendRun(context, font, std::u16string(tab), 0, SIZE{room, space ? space->cy : 0}, true);
}

void layoutPreRun(LayoutContext& context, std::u16string_view piece, ITavik* font, bool lineEnds) {
  int32_t skipped = 0;
  bool fresh = false;
  while (!piece.empty()) {
    if (context.state->cancelled()) return;
    std::u16string_view rest = piece.substr(size_t(skipped));
    if (rest.empty()) {
      appendSkippedSpaces(context, font, piece);
      return;
    }
    int32_t width = context.availableWidth;
    SIZE size{};
    int32_t n = fitRun(font, rest, width, size, fresh || lineIsEmpty(context), BreakRule{});
    if (n == 0) {
      startFreshLine(context);
      fresh = true;
      continue;
    }
    fresh = false;
    if (lineEnds) size.cx = std::max(width, int32_t(0));
    CAnonymousBox* run = appendRun(context, font, std::u16string(piece.substr(0, size_t(n + skipped))), skipped, size);
    piece.remove_prefix(size_t(n + skipped));
    skipped = spacesAt(piece, 0);
    if (size_t(skipped) < piece.size()) {
      dropTrailingSpace(*run);
      newLine(false, context, false);
      fresh = true;
    }
  }
}

// A line of `pre` text, each tab in it advancing to the next tab stop.
void layoutPreLine(LayoutContext& context, std::u16string_view line, ITavik* font, bool lineEnds) {
  for (size_t tab = line.find(u'\t'); tab != std::u16string_view::npos; tab = line.find(u'\t')) {
    if (context.state->cancelled()) return;
    layoutPreRun(context, line.substr(0, tab), font, false);
    layoutTab(context, font, line.substr(tab, 1));
    line.remove_prefix(tab + 1);
  }
  layoutPreRun(context, line, font, lineEnds);
}

// Every line feed ends a line, an empty one included, so blank lines of
// code and verse keep their room; the text between two feeds, without the
// carriage returns that end it, is one line of objects.
void layoutPreText(LayoutContext& context, std::u16string_view text, ITavik* font) {
  for (size_t start = 0; !context.state->cancelled();) {
    const size_t feed = text.find(u'\n', start);
    const size_t end = feed == std::u16string_view::npos ? text.size() : feed;
    size_t length = end - start;
    while (length > 0 && text[start + length - 1] == u'\r') --length;
    if (length > 0) layoutPreLine(context, text.substr(start, length), font, feed != std::u16string_view::npos);
    if (feed == std::u16string_view::npos) return;
    // The feeds right after this one, carriage returns before them, end
    // blank lines.
    int64_t feeds = 1;
    for (start = feed + 1;; ++feeds) {
      size_t next = start;
      while (next < text.size() && text[next] == u'\r') ++next;
      if (next >= text.size() || text[next] != u'\n') break;
      start = next + 1;
    }
    endLines(context, feeds, LineEnd::kLineFeed);
  }
}

// text-transform changes letters one unit for one unit, so the objects keep
// their count.  "capitalize" raises only the first letter of the element's
// first text node, as the engine always has.  The node's own text when
// nothing changes (most texts: no copy), else the changed text in `changed`.
std::u16string_view transformed(const CPellinChunk& node, std::u16string& changed) {
  const CPellin* element = node.parent;
  const std::u16string_view text = node.text;
  switch (styleOf(element).text.transformCode) {
    case 1: {
      changed = text;
      bool first = !element || element->firstChild == &node;
      if (first && !changed.empty()) changed[0] = upperUnit(changed[0]);
      return changed;
    }
    case 2:
      return changed = uppered(text);
    case 3:
      return changed = lowered(text);
    case 4: {
      // full-width: the printable ASCII letters, digits and signs become
      // their full-width forms (spaces stay, so lines still break there).
      changed = text;
      for (char16_t& c : changed)
        if (c >= 0x21 && c <= 0x7E) c = char16_t(c + 0xFEE0);
      return changed;
    }
    default:
      return text;
  }
}

// The width of the word `text` begins with, up to its first space.
int32_t leadingWordWidth(ITavik* font, std::u16string_view text) {
  const size_t end = std::min(text.find(u' '), text.size());
  SIZE size{0, 0};
  if (end > 0) Tavik_getSize(font, text.data(), int32_t(end), &size);
  return size.cx;
}

// Lower-case letters go on the line as capitals of the smaller font, the
// rest in the element's; a word cut between the two fonts keeps its pieces
// on one line, as punctuation keeps its word, and text that does not wrap
// all the pieces after each.
void layoutSmallCaps(LayoutContext& context, const CPellinChunk& node, std::u16string_view text, ITavik* font,
                     BreakRule rule, int32_t keep) {
  ITavik* reduced = selectRenderer(context, node.parent, kSmallCapsPercent);
  const std::u16string capitals = uppered(text);
  const std::vector<CasePiece> pieces = smallCapsPieces(text);
  std::vector<int32_t> widthAfter(pieces.size() + 1, keep);
  for (size_t i = pieces.size(); !rule.wraps && i-- > 0;) {
    SIZE size{0, 0};
    Tavik_getSize(pieces[i].reduced ? reduced : font, capitals.data() + pieces[i].start, int32_t(pieces[i].length),
                  &size);
    widthAfter[i] = int32_t(std::min<int64_t>(int64_t(widthAfter[i + 1]) + size.cx, INT32_MAX / 2));
  }
  for (size_t i = 0; i < pieces.size() && !context.state->cancelled(); ++i) {
    const std::u16string_view piece = std::u16string_view(capitals).substr(pieces[i].start, pieces[i].length);
    int32_t pieceKeep = keep;
    if (!rule.wraps) {
      pieceKeep = widthAfter[i + 1];
    } else if (i + 1 < pieces.size()) {
      const CasePiece& next = pieces[i + 1];
      pieceKeep = piece.back() == u' '
                      ? 0
                      : leadingWordWidth(next.reduced ? reduced : font,
                                         std::u16string_view(capitals).substr(next.start, next.length));
    }
    layoutNormalText(context, piece, pieces[i].reduced ? reduced : font, rule, pieceKeep);
  }
}

// word-break is the text's own element's, or else its block's (an inline
// element keeps only the text settings it sets itself); white-space is
// inherited.
BreakRule breakRuleOf(const LayoutContext& context, const CPellinChunk& node) {
  const TextStyle& own = styleOf(node.parent).text;
  const int32_t wordBreak = !own.wordBreak.empty() ? own.wordBreakCode
                            : context.block       ? styleOf(context.block->element).text.wordBreakCode
                                                  : kWordBreakNormal;
  return BreakRule{wordBreak, wrapsLines(inheritedWhiteSpaceCode(node.parent))};
}

// A box continuing `element` on the current line, its left edges removed.
CInlineBox* continueInline(LayoutContext& context, CPellin* element) {
  LayoutState& state = *context.state;
  auto box = std::make_unique<CInlineBox>(POINT{context.penX, 0}, SIZE{context.availableWidth, context.availableHeight},
                                          selectRenderer(context, element), element, state.host->userLineHeight,
                                          state.host->userSizesOnly, *context.currentLine);
  box->markContinued();
  CInlineBox* kept = state.registerBox(std::move(box));
  context.currentLine->appendChild(kept);
  return kept;
}

}  // namespace

// The families of a list are tried in order, skipping those without a face
// of their own (the factory would answer them with its stand-in face), then
// the user's family, then the glyph source's last resort, so a text never
// goes unmeasured while any font is installed.  With user sizes only, the
// user's family replaces the book's.  A generic family and the user's
// family take the face of the text's language; a face the book names and
// the system has sets the text it covers, whatever its language.
ITavik* selectRenderer(LayoutContext& context, const CPellin* element, int32_t sizePercent) {
  const LayoutHost& host = *context.state->host;
  IGlyphSource* glyphs = host.glyphs;
  if (!glyphs) return nullptr;
  const FontStyle& font = styleOf(element).font;
  const bool bookFamily = !host.userSizesOnly && !font.family.empty();
  const std::u16string& family = bookFamily ? font.family.str() : host.userFontFamily;
  int32_t size = font.sizePx != 0 ? font.sizePx : host.baseFontSize;
  if (sizePercent != 100) size = std::max(1, int32_t(int64_t(size) * sizePercent / 100));
  const TextLanguage language(host, element);
  const RendererRequest request{family, language.language(), size, font.weightValue, font.italicCode, bookFamily};
  if (ITavik* known = context.state->renderers.find(request)) return known;
  ITavik* renderer = nullptr;
  // A lone family without a face is still asked for (the factory answers
  // with its stand-in) unless the language chooses the default face.
  const bool skipsMissing =
      family.find(u',') != std::u16string::npos || (bookFamily && language.choosesFaces());
  for (size_t start = 0; !renderer && !family.empty() && start <= family.size();) {
    const size_t comma = std::min(family.find(u',', start), family.size());
    const std::u16string piece = trimmedWhiteSpace(std::u16string_view(family).substr(start, comma - start));
    start = comma + 1;
    if (piece.empty() || (skipsMissing && !glyphs->hasFamily(piece.c_str()))) continue;
    const char16_t* asked = bookFamily ? language.namedFamily(piece) : language.family(piece);
    renderer = glyphs->getTavik(asked, size, font.weightValue, font.italicCode);
  }
  if (!renderer && !host.userFontFamily.empty())
    renderer = glyphs->getTavik(language.family(host.userFontFamily), size, font.weightValue, font.italicCode);
  // Not even the user's family: the factory's own last resort.
  if (!renderer) renderer = glyphs->getTavik(language.family(u"sans-serif"), size, font.weightValue, font.italicCode);
  if (renderer) context.state->renderers.remember(request, renderer);
  return renderer;
}

namespace {

// The room of a kept line's indentation, at most what the line has left.
void indentLine(LayoutContext& context, ITavik* font, int32_t columns) {
  const int32_t room =
      int32_t(std::min<int64_t>(int64_t(columns) * Tavik_getWhiteSpaceWidth(font), context.availableWidth));
  if (room <= 0) return;
  context.penX += room;
  context.availableWidth -= room;
}

// The white space before a node that begins a kept line.
int32_t keptIndentOf(const LayoutContext& context, const IPellin& node) {
  const auto& indents = context.state->document->keptIndents;
  const auto found = indents.find(&node);
  return found == indents.end() ? 0 : found->second;
}

// A dropped break between words: a word space that counts as no object,
// where the line holds something before it and has room for it.
void drawWordGap(LayoutContext& context, ITavik* font) {
  if (lineIsEmpty(context)) return;
  const int32_t space = Tavik_getWhiteSpaceWidth(font);
  if (space <= 0 || space >= context.availableWidth) return;
  context.penX += space;
  context.availableWidth -= space;
  context.gapLine = context.currentLine;
  context.gapEndX = context.penX;
}

}  // namespace

// Where white-space keeps line feeds, a dropped line break starts a line
// instead, and a node that begins a line there is drawn after its
// indentation; a dropped word space stays a word space.
void advanceOverDroppedBreak(LayoutContext& context, const IPellin& node, ITavik* font) {
  if (!context.currentLine) return;
  if (keepsLineFeeds(inheritedWhiteSpaceCode(node.parent))) {
    if (node.gapBefore == kGapLineBreak && !lineIsEmpty(context)) newLine(true, context, false);
    if (lineIsEmpty(context))
      indentLine(context, font, keptIndentOf(context, node));
    else if (node.gapBefore == kGapWordSpace)
      drawWordGap(context, font);
    return;
  }
  if (node.gapBefore != kGapNone) drawWordGap(context, font);
}

void endLinesAtKeptFeeds(LayoutContext& context, const IPellin& node) {
  const auto& feeds = context.state->document->keptFeedsBefore;
  if (feeds.empty()) return;
  const auto found = feeds.find(&node);
  if (found == feeds.end()) return;
  // The element the feeds were read in: the one the end tag closes, or the
  // parent of the block that starts (a sheet linked later may have changed
  // its white-space).
  const CPellin* element = node.kind == kPellinClose ? static_cast<const CPellinClose&>(node).element : node.parent;
  if (!keepsLineFeeds(inheritedWhiteSpaceCode(element))) return;
  if (context.currentBox->kind == kBlockBox) openLine(context);
  // At a block's end the last feed ends the line the end closes anyway:
  // no line opens after it.
  const int32_t opened = node.kind == kPellinClose ? found->second - 1 : found->second;
  endLines(context, opened, LineEnd::kForced);
  if (opened < found->second && context.currentLine) context.currentLine->forcedBreak = 1;
}

namespace {

// Where the text's source lines start, when its element still keeps line
// feeds (a sheet linked later may have changed its white-space).
const std::vector<KeptLineStart>* keptLineStarts(const LayoutContext& context, const CPellinChunk& node) {
  if (!keepsLineFeeds(inheritedWhiteSpaceCode(node.parent))) return nullptr;
  const auto& starts = context.state->document->keptLineStarts;
  const auto found = starts.find(&node);
  return found == starts.end() ? nullptr : &found->second;
}

// Line feeds reach the normal handler only from a block of its own inside
// `pre` (a `code` made a block, as converters style it).  Each stays the
// object it is but is drawn as a space, never as a glyph; where white-space
// keeps line feeds, a line starts after it.
std::u16string_view lineFeedsAsSpaces(std::u16string_view text, std::u16string& changed) {
  if (text.data() != changed.data()) changed = text;
  std::replace_if(
      changed.begin(), changed.end(), [](char16_t c) { return c == u'\n' || c == u'\r'; }, u' ');
  return changed;
}

// The offsets inside the text where a dropped break is drawn.
const std::vector<int32_t>* wordGaps(const LayoutContext& context, const CPellinChunk& node) {
  const auto& gaps = context.state->document->wordGaps;
  const auto found = gaps.find(&node);
  return found == gaps.end() ? nullptr : &found->second;
}

// A piece of a text that keeps no line feeds, small capitals or not.
void layoutPiece(LayoutContext& context, const CPellinChunk& node, std::u16string_view text, ITavik* font,
                 BreakRule rule, int32_t keep) {
  if (styleOf(node.parent).font.smallCapsCode == 1)
    layoutSmallCaps(context, node, text, font, rule, keep);
  else
    layoutNormalText(context, text, font, rule, keep);
}

// The runs of white space a text keeps as written, when its element still
// keeps its spaces (a sheet linked later may have changed its white-space).
const std::vector<KeptSpaces>* keptSpacesOf(const LayoutContext& context, const CPellinChunk& node) {
  if (!keepsSpaces(inheritedWhiteSpaceCode(node.parent))) return nullptr;
  const auto& spaces = context.state->document->keptSpaces;
  const auto found = spaces.find(&node);
  return found == spaces.end() ? nullptr : &found->second;
}

// A text's kept runs of white space, taken in order as its pieces are laid out.
struct KeptSpacesWalk {
  const std::vector<KeptSpaces>* runs;
  size_t next;
  bool wraps;  // break-spaces: white space past the line's end goes on at the next line's start
};

// The room what follows a piece of a text that does not wrap needs beside
// it: the kept white space at the walk's next run and the text after it up
// to `to`, with `keep` after them, each kept space or tab a space wide.
// Past the room the line has left it changes nothing, so the measure stops
// there.
int32_t unwrappedRestWidth(const LayoutContext& context, ITavik* font, std::u16string_view text, size_t at, size_t to,
                           const KeptSpacesWalk& spaces, int32_t keep) {
  const int64_t room = std::max(context.availableWidth, 0);
  const int64_t space = Tavik_getWhiteSpaceWidth(font);
  int64_t width = keep;
  for (size_t i = spaces.next; i < spaces.runs->size() && width <= room; ++i) {
    const KeptSpaces& run = (*spaces.runs)[i];
    if (size_t(std::max(run.offset, 0)) > to) break;
    width += int64_t(run.run.size() - (run.counted ? 1 : 0)) * space;
  }
  if (width <= room && at < to) {
    SIZE size{0, 0};
    const int32_t units =
        Tavik_getLineSize(font, text.data() + at, int32_t(to - at), int32_t(room - width + 1), &size, true);
    width = size_t(units) < to - at ? room + 1 : width + size.cx;
  }
  return int32_t(std::min(width, room + 1));
}

// Lays out text[from, to) with the kept white space that falls among its
// units drawn as written between the pieces around it.  `byPiece`: the
// pieces follow small capitals (a text whose element keeps no line feeds).
void layoutAmongKeptSpaces(LayoutContext& context, const CPellinChunk& node, std::u16string_view text, size_t from,
                           size_t to, ITavik* font, BreakRule rule, int32_t keep, KeptSpacesWalk& spaces,
                           bool byPiece) {
  auto layOut = [&](std::u16string_view piece, int32_t pieceKeep) {
    if (byPiece)
      layoutPiece(context, node, piece, font, rule, pieceKeep);
    else
      layoutNormalText(context, piece, font, rule, pieceKeep);
  };
  size_t start = from;
  for (; spaces.runs && spaces.next < spaces.runs->size() && !context.state->cancelled(); ++spaces.next) {
    const KeptSpaces& run = (*spaces.runs)[spaces.next];
    const size_t at = std::clamp(size_t(std::max(run.offset, 0)), start, text.size());
    const bool counted = run.counted && at < text.size() && text[at] == u' ';
    if (at + (counted ? 1 : 0) > to) break;
    // The space the run became begins the next piece: the line may break
    // there as at any space, unless the text does not wrap, and it holds
    // its object as always.
    layOut(text.substr(start, at - start), rule.wraps ? 0 : unwrappedRestWidth(context, font, text, at, to, spaces, keep));
    advanceOverKeptSpaces(context, font, run.run, counted ? Tavik_getWhiteSpaceWidth(font) : 0, spaces.wraps);
    start = at;
  }
  layOut(text.substr(start, to - start), keep);
}

std::vector<KeptLineStart> lineFeedStarts(std::u16string_view text) {
  std::vector<KeptLineStart> starts;
  for (size_t at = text.find(u'\n'); at != std::u16string_view::npos; at = text.find(u'\n', at + 1))
    starts.push_back(KeptLineStart{int32_t(at + 1), 0});
  return starts;
}

}  // namespace

void layoutText(LayoutContext& context, CPellinChunk& node) {
  if (context.currentBox->kind == kBlockBox)
    openLine(context);
  else if (context.currentBox->kind != kLineBox && context.currentBox->kind != kInlineBox)
    return;
  if (node.text.empty()) return;
  ITavik* font = selectRenderer(context, node.parent);
  if (styleOf(node.parent).font.hidesText) {
    appendRun(context, font, node.text, 0, SIZE{0, 0}, true);
    return;
  }
  advanceOverDroppedBreak(context, node, font);
  if (context.preDepth > 0) {
    layoutPreText(context, node.text, font);
    return;
  }
  std::u16string changed;
  std::u16string_view text = transformed(node, changed);
  BreakRule rule = breakRuleOf(context, node);
  // Text that does not wrap, on a line that holds nothing but such text, is
  // part of a run that goes on from the line's start: where the rest of it
  // does not fit there, it fits on no line, and it breaks as running text
  // does, the last resort that keeps every letter within the page's sides.
  const CLineBox* line = context.currentLine;
  const bool unwrapped = !rule.wraps, lineEmpty = !line || !line->lastAnonymous;
  const bool onUnwrappedLine = lineEmpty || line->lastAnonymous == context.unwrappedEnd;
  const bool lastResort = unwrapped && !lineEmpty && onUnwrappedLine;
  if (lastResort) rule.wraps = true;
  const auto markUnwrappedLine = [&] {
    if (unwrapped && context.currentLine && (onUnwrappedLine || context.currentLine != line))
      context.unwrappedEnd = context.currentLine->lastAnonymous;
  };
  // The rest of a word the line ends with, with no break inside it, stays
  // on the line whatever follows it: what does need not be measured.
  const bool staysWhole =
      leadingWordLength(text, rule) == text.size() && continuesLineEndWord(context, text, rule.wordBreak);
  const int32_t keep = staysWhole ? 0 : punctuationToKeep(context, node, font, rule, lastResort);
  const std::vector<KeptLineStart>* lineStarts = keptLineStarts(context, node);
  std::vector<KeptLineStart> feedStarts;
  if (text.find_first_of(u"\n\r") != std::u16string_view::npos) {
    if (!lineStarts && keepsLineFeeds(inheritedWhiteSpaceCode(node.parent))) {
      feedStarts = lineFeedStarts(text);
      lineStarts = &feedStarts;
    }
    text = lineFeedsAsSpaces(text, changed);
  }
  KeptSpacesWalk spaces{keptSpacesOf(context, node), 0, inheritedWhiteSpaceCode(node.parent) == kWhiteSpaceBreakSpaces};
  if (!lineStarts) {
    size_t start = 0;
    if (const std::vector<int32_t>* gaps = wordGaps(context, node)) {
      for (int32_t gap : *gaps) {
        const size_t at = std::clamp(size_t(gap), start, text.size());
        layoutAmongKeptSpaces(context, node, text, start, at, font, rule, 0, spaces, true);
        drawWordGap(context, font);
        start = at;
      }
    }
    layoutAmongKeptSpaces(context, node, text, start, text.size(), font, rule, keep, spaces, true);
    markUnwrappedLine();
    return;
  }
  // Each source line is laid out on its own; the space a line feed became
  // ends the line before it, so the objects are those of the text as is.
  size_t start = 0;
  for (size_t i = 0; i < lineStarts->size() && !context.state->cancelled();) {
    const size_t at = std::clamp(size_t((*lineStarts)[i].offset), start, text.size());
    layoutAmongKeptSpaces(context, node, text, start, at, font, rule, 0, spaces, false);
    // Lines that start where this one does are blank, unless white space
    // kept as written stands there.
    size_t last = i;
    const bool spacesThere = spaces.runs && spaces.next < spaces.runs->size() &&
                             size_t(std::max((*spaces.runs)[spaces.next].offset, 0)) <= at;
    while (!spacesThere && last + 1 < lineStarts->size() &&
           std::clamp(size_t((*lineStarts)[last + 1].offset), at, text.size()) == at)
      ++last;
    endLines(context, int64_t(last - i + 1), LineEnd::kForced);
    indentLine(context, font, (*lineStarts)[last].indent);
    start = at;
    i = last + 1;
  }
  layoutAmongKeptSpaces(context, node, text, start, text.size(), font, rule, keep, spaces, false);
  markUnwrappedLine();
}

CLineBox* makeLine(LayoutContext& context) {
  LayoutState& state = *context.state;
  CPellin* blockElement = context.block->element;
  auto line = std::make_unique<CLineBox>(
      POINT{context.penX, context.penY}, SIZE{context.availableWidth, context.availableHeight},
      selectRenderer(context, blockElement), blockElement, state.host->userLineHeight, state.host->userSizesOnly);
  CLineBox* kept = state.registerBox(std::move(line));
  context.block->appendChild(kept);
  context.currentLine = kept;
  context.currentBox = kept;
  return kept;
}

int32_t lineBottom(const LayoutContext& context, CLineBox& line) {
  if (line.outerHeight() == 0 && (line.forcedBreak || line.endsAtLineFeed)) {
    line.largestAscent = line.strutAscent;
    line.largestDescent = line.strutDescent;
    line.dirty = 1;
  }
  return context.penY + line.outerHeight();
}

// Closes the current line and opens the next at the pen.  An inline element
// open at the break goes on on the new line in a box of its own, open on
// its left, with its y kept, so borders, links and vertical alignment
// continue across the break.
void newLine(bool forced, LayoutContext& context, bool natural) {
  IBox* current = context.currentBox;
  if (!context.currentLine || (current->kind != kLineBox && current->kind != kInlineBox)) return;
  CInlineBox* openInline = current->kind == kInlineBox ? static_cast<CInlineBox*>(current) : nullptr;
  for (IBox* box = openInline; box && box->kind == kInlineBox; box = box->parent)
    static_cast<CInlineBox*>(box)->markContinuing();

  CLineBox& line = *context.currentLine;
  line.forcedBreak = forced ? 1 : 0;
  line.naturalEnd = natural ? 1 : 0;
  line.dirty = 1;
  const CBlockBox& block = *context.block;
  context.penX = block.x + block.paddingLeft + block.borderLeft;
  const int32_t newY = lineBottom(context, line);
  finishLine(context, line, newY);
  context.penY = newY;
  context.availableWidth = block.contentWidth;
  fitLine(*context.floats, context.penX, context.penY, context.availableWidth);
  makeLine(context);
  if (!openInline) return;

  std::vector<CPellin*> ancestors;
  for (CPellin* element = block.element ? block.element->parent : nullptr;
       element && displayClassOf(*element, *context.state->host->dictionary) == kClassInline; element = element->parent)
    ancestors.push_back(element);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) continueInline(context, *it);
  CInlineBox* continued = continueInline(context, openInline->element);
  continued->y = openInline->y;
  context.currentBox = continued;
}

}  // namespace Qorin
