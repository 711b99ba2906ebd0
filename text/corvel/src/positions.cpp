// Point queries, words, page labels and sentences over the box list.
#include "positions.h"

#include <algorithm>
#include <vector>

#include "line_alignment.h"

namespace Qorin {

namespace {

// Narrows an answer on a text box to the word under x.
void narrowToWord(const CAnonymousBox& box, int32_t x, EpubObjectInfo& info, std::u16string& word) {
  const CMarothText& drawable = *box.text();
  std::u16string text = drawable.visibleText();
  if (drawable.spaceCount == 0) {
    word = text;
    return;
  }
  std::vector<int32_t> advances = drawnAdvances(box);
  const size_t n = std::min(advances.size(), text.size());
  const int32_t answeredLeft = info.left;
  const int32_t boxFirst = info.first + drawable.leadingSpaces;
  int32_t g = 0, wordLeft = 0;
  size_t i = 0, wordStart = 0;
  while (i < n && g + advances[i] < x - box.x) {
    g += advances[i];
    if (text[i] == u' ') {
      wordLeft = g;
      wordStart = i + 1;
    }
    ++i;
  }
  while (i < n && text[i] != u' ') g += advances[i++];
  info.first = boxFirst + int32_t(wordStart);
  info.end = boxFirst + int32_t(i);
  info.left = answeredLeft + wordLeft;
  info.right = answeredLeft + g;
  word = text.substr(wordStart, i - wordStart);
}

int32_t textWidth(ITavik* font, const std::u16string& text, size_t length) {
  SIZE size{};
  Tavik_getSize(font, text.data(), int32_t(std::min(length, text.size())), &size);
  return size.cx;
}

// Full texts of a line's anonymous text boxes, inline boxes descended.
void appendLineText(const IBox& parent, std::u16string& text) {
  for (const IBox* child = parent.firstChild; child; child = child->nextSibling) {
    if (child->kind == kInlineBox) appendLineText(*child, text);
    if (child->kind != kAnonymousBox) continue;
    if (const CMarothText* drawable = static_cast<const CAnonymousBox*>(child)->text()) text += drawable->text;
  }
}

// A run of objects that a page draws from one strip, and the object
// reading goes on at after it: the next run the page draws, or after its
// last run the next page's first object.  An ordinary page is one run, its
// own range.
struct ReadRun {
  DrawnStrip strip;
  int32_t followedBy = 0;
  bool last = false;
  // The objects after the run are not the next the page draws: a cell's
  // piece of a table row taller than a page, whose text goes on in the
  // cell's next piece on the next page while this page draws the next cell.
  bool cut() const { return followedBy != strip.endObject; }
};

// The run of page n that holds object `first`, or that reading goes on at
// when `first` is just past a cut run (where a sentence that ran on from
// the page before ends); false when the page draws neither.
bool runHolding(const PageLayout& layout, int32_t n, int32_t first, ReadRun& held) {
  std::vector<DrawnStrip> runs = layout.drawnStrips(n);
  std::erase_if(runs, [](const DrawnStrip& strip) { return strip.endObject <= strip.firstObject; });
  auto hold = [&](size_t i) {
    held.strip = runs[i];
    held.last = i + 1 == runs.size();
    held.followedBy = held.last ? layout.objectIndexOfPage(n + 1) : runs[i + 1].firstObject;
    return true;
  };
  for (size_t i = 0; i < runs.size(); ++i)
    if (first >= runs[i].firstObject && first < runs[i].endObject) return hold(i);
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    if (first == runs[i].endObject) return hold(i + 1);
  return false;
}

}  // namespace

void refreshInlineSizes(IBox& line) {
  for (IBox* child = line.firstChild; child; child = child->nextSibling)
    if (child->kind == kInlineBox) refreshInlineSizes(*child);
  line.getBoxSize();
}

bool objectInfoAt(PageLayout& layout, int32_t n, POINT point, bool anyX, EpubObjectInfo& info, std::u16string& word) {
  int32_t top = 0;
  POINT at{};
  BoxObjectInfo answer;
  IBox* answered = nullptr;
  for (const DrawnStrip& strip : layout.drawnStrips(n)) {
    top = strip.top;
    at = POINT{point.x, point.y + top};
    int32_t counter = strip.firstObject;
    for (int32_t i = strip.firstBox; i < strip.endBox && !answered; ++i) {
      IBox& box = *layout.boxes[size_t(i)];
      if (box.kind != kLineBox) continue;
      refreshInlineSizes(box);
      answered = box.getObjectInfoAt(counter, at, answer, anyX);
    }
    if (answered) break;
  }
  if (!answered) return false;
  info.type = answer.type;
  info.text = answer.text ? answer.text->c_str() : nullptr;
  info.first = answer.first;
  info.end = answer.end;
  // The line walk numbers a line's own boxes first, but a float started
  // inside the line put its objects between them: number the answer as
  // the box list does, like every other walker.
  if (answered->kind == kAnonymousBox) {
    walkObjectBoxes(layout, 0, layout.boxCount(), 0, [&](const CAnonymousBox& box, int32_t first) {
      if (&box != answered) return true;
      info.first = first;
      info.end = first + box.objectCount;
      return false;
    });
  }
  info.left = answer.rect.left;
  info.top = answer.rect.top - top;
  info.right = answer.rect.right;
  info.bottom = answer.rect.bottom - top;
  if ((info.type == kObjectText || info.type == kObjectLinkText) && answered->kind == kAnonymousBox &&
      static_cast<CAnonymousBox*>(answered)->text()) {
    narrowToWord(static_cast<CAnonymousBox&>(*answered), at.x, info, word);
    info.text = word.c_str();
  }
  return true;
}

std::u16string pageLabel(PageLayout& layout, int32_t n) {
  std::u16string text;
  for (const DrawnStrip& strip : layout.drawnStrips(n)) {
    for (int32_t i = strip.firstBox; i < strip.endBox; ++i) {
      const IBox& box = *layout.boxes[size_t(i)];
      if (box.kind != kLineBox) continue;
      appendLineText(box, text);
      if (text.size() > 20) return text;
    }
  }
  return text;
}

// The sentence is read within the run of the page that draws its start: a
// sentence that goes on past the run ends on the next page when reading
// goes on there, and at the run's end when the page draws another run next.
bool findSentence(PageLayout& layout, int32_t n, int32_t first, EpubSentence& sentence, std::u16string& text) {
  text.clear();
  if (n < 0 || n >= layout.pageCount()) return false;
  ReadRun run;
  if (!runHolding(layout, n, first, run)) return false;
  first = std::max(first, run.strip.firstObject);
  const int32_t runEnd = run.strip.endObject;
  // Where the following sentence starts when this one ends at `end`.
  auto following = [&](int32_t end) { return end == runEnd ? run.followedBy : end; };

  enum State { kNothing, kGathering, kEnded, kEndedMidBox };
  State state = kNothing;
  bool started = false;
  int32_t r = run.strip.firstObject, page = n, endIndex = 0, next = 0, continues = 0;
  POINT start{}, finish{};
  int32_t lineY = 0;
  bool forcedBreak = false;
  auto fill = [&] {
    sentence.page = page;
    sentence.first = first;
    sentence.end = endIndex;
    sentence.text = text.c_str();
    sentence.startX = start.x;
    sentence.startY = start.y;
    sentence.endX = finish.x;
    sentence.endY = finish.y;
    sentence.next = next;
    sentence.continues = continues;
  };

  int32_t stop = layout.boxCount();
  for (int32_t i = run.strip.firstBox; i < layout.boxCount(); ++i) {
    if (run.cut() && i >= run.strip.endBox) {
      stop = i;
      break;
    }
    IBox& box = *layout.boxes[size_t(i)];
    if (box.kind == kLineBox) {
      auto& line = static_cast<CLineBox&>(box);
      const int32_t top = page == n ? run.strip.top : layout.pages[size_t(std::min(page, layout.pageCount() - 1))]->top;
      lineY = line.y + line.largestAscent - top;
      forcedBreak = line.forcedBreak != 0;
      continue;
    }
    if (box.kind == kBlockBox) {
      if (state == kGathering) {
        fill();
        stop = i;
        break;
      }
      continue;
    }
    if (box.kind != kAnonymousBox) continue;
    auto& anonymous = static_cast<CAnonymousBox&>(box);
    if (anonymous.text() && anonymous.text()->generated) continue;  // no text of the book
    const int32_t boxEnd = r + anonymous.objectCount;
    if (first >= boxEnd) {
      r = boxEnd;
      continue;
    }
    const int32_t offset = std::max(0, first - r);
    const int32_t left = anonymous.x;
    const int32_t top = lineY + anonymous.y;
    RECT rect{left, top, left + anonymous.outerWidth(), top + anonymous.outerHeight()};
    const CMarothText* drawable = anonymous.text();
    // Spaces skipped at the start of the box are objects but are not drawn.
    const int32_t undrawn = drawable ? std::max(0, drawable->leadingSpaces - offset) : 0;
    if (!started) {
      if (drawable && offset > drawable->leadingSpaces)
        rect.left += textWidth(anonymous.font, drawable->text.substr(size_t(drawable->leadingSpaces)),
                               size_t(offset - drawable->leadingSpaces));
      start = POINT{rect.left, rect.top};
      started = true;
      finish = POINT{rect.right, rect.bottom};
    }
    if (drawable) {
      std::u16string rest = drawable->text.substr(std::min(size_t(offset), drawable->text.size()));
      size_t mark = rest.find_first_of(u".!?");
      if (mark == std::u16string::npos) {
        text += rest;
        state = kGathering;
        r = endIndex = boxEnd;
        if (boxEnd <= runEnd) next = following(boxEnd);
        finish = POINT{rect.right, rect.bottom};
      } else {
        text += rest.substr(0, mark + 1);
        endIndex = r + offset + int32_t(mark) + 1;
        state = kEnded;
        finish = POINT{rect.left + textWidth(anonymous.font, rest.substr(size_t(undrawn)), mark - size_t(undrawn)),
                       rect.bottom};
        if (endIndex > runEnd) {
          page = n + 1;
          continues = 1;
        } else {
          next = following(endIndex);
          if (mark + 1 < rest.size()) state = kEndedMidBox;
        }
      }
    } else {
      r = boxEnd;
      finish = POINT{rect.right, rect.bottom};
    }
    if (state == kEnded) {
      fill();
      if (continues) return true;
      stop = i;
      break;
    }
    if (state == kEndedMidBox) {
      continues = 0;
      fill();
      return true;
    }
    if (state == kGathering && forcedBreak) {
      fill();
      stop = i;
      break;
    }
  }
  if (state == kNothing) return false;
  if (stop >= layout.boxCount()) {
    continues = 1;
  } else if (!continues) {
    int32_t after = stop + 1;
    while (after < layout.boxCount() && layout.boxes[size_t(after)]->kind != kAnonymousBox) ++after;
    if (after >= layout.boxCount() || (after >= run.strip.endBox && run.last)) continues = 1;
  }
  fill();
  return true;
}

}  // namespace Qorin
