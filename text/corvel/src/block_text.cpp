// Reading a document block by block: see block_text.h.
#include "block_text.h"

#include <algorithm>

#include "corvel/object_counting.h"
#include "corvel/pellin.h"
#include "corvel/render_document.h"
#include "tavik/tavik.h"

namespace Qorin {

ObjectRange BlockText::objectsOf(size_t from, size_t to) const {
  to = std::min(to, text_.size());
  if (from >= to) return {};
  size_t first = runOf(from);
  while (first < runs_.size() && runs_[first].firstObject == kNoObject) ++first;
  size_t last = runOf(to - 1);
  while (last > first && runs_[last].firstObject == kNoObject) --last;
  if (first >= runs_.size() || runs_[first].firstObject == kNoObject) return {};
  const size_t firstUnit = std::max(from, runs_[first].start);
  const size_t lastRunEnd = last + 1 < runs_.size() ? runs_[last + 1].start : text_.size();
  const size_t lastUnit = std::min(to, lastRunEnd) - 1;
  if (firstUnit > lastUnit) return {};
  return {runs_[first].firstObject + int32_t(firstUnit - runs_[first].start),
          runs_[last].firstObject + int32_t(lastUnit - runs_[last].start) + 1};
}

size_t BlockText::runOf(size_t unit) const {
  auto after = std::upper_bound(runs_.begin(), runs_.end(), unit, [](size_t at, const Run& run) { return at < run.start; });
  return size_t(after - runs_.begin()) - 1;
}

// A run of objects that goes on numbering the run before it extends it.
void BlockText::startRun(int32_t firstObject) {
  if (!runs_.empty()) {
    const Run& last = runs_.back();
    if (firstObject == kNoObject ? last.firstObject == kNoObject
                                 : last.firstObject != kNoObject &&
                                       last.firstObject + int32_t(text_.size() - last.start) == firstObject)
      return;
  }
  runs_.push_back({text_.size(), firstObject});
}

void BlockText::appendObjects(std::u16string_view units, int32_t firstObject) {
  // A soft hyphen is an object no reader sees: it is left out of the text,
  // and the units after it keep their own object numbers, so a word it
  // splits reads whole and a hit across it still spans it.
  for (size_t at = 0; at <= units.size();) {
    const size_t hyphen = std::min(units.find(kSoftHyphen, at), units.size());
    appendVisibleObjects(units.substr(at, hyphen - at), firstObject + int32_t(at));
    at = hyphen + 1;
  }
}

void BlockText::appendVisibleObjects(std::u16string_view units, int32_t firstObject) {
  if (units.empty()) return;
  // A word space drawn for a dropped break followed by a space of the book
  // reads as one space: the book's.
  if (endsInWordSpace_ && units.front() == u' ') {
    text_.pop_back();
    if (runs_.back().start == text_.size()) runs_.pop_back();
  }
  startRun(firstObject);
  text_ += units;
  endsInWordSpace_ = false;
}

void BlockText::appendWordSpace() {
  if (text_.empty() || text_.back() == u' ' || text_.back() == u'\n') return;
  appendUncounted(u' ');
  endsInWordSpace_ = true;
}

void BlockText::appendUncounted(char16_t unit) {
  startRun(kNoObject);
  text_ += unit;
  endsInWordSpace_ = false;
}

void BlockText::clear() {
  text_.clear();
  runs_.clear();
  endsInWordSpace_ = false;
}

namespace {

// A text's units in a block: whole outside `pre`, where a dropped line break
// inside it (before a character reference) is a drawn word space; inside
// `pre`, line by line, as the layout counts it.
void appendText(BlockText& block, const CPellinChunk& chunk, bool inPre, const RenderDocument& document,
                int32_t firstObject) {
  const std::u16string_view text = chunk.text;
  if (inPre) {
    size_t readUpTo = 0;
    int32_t object = firstObject;
    for (const TextPiece& piece : prePieces(text)) {
      if (piece.start > readUpTo) block.appendUncounted(u'\n');
      block.appendObjects(text.substr(piece.start, piece.length), object);
      object += int32_t(piece.length);
      readUpTo = piece.start + piece.length;
    }
    if (readUpTo < text.size()) block.appendUncounted(u'\n');
    return;
  }
  size_t at = 0;
  if (auto gaps = document.wordGaps.find(&chunk); gaps != document.wordGaps.end()) {
    for (const int32_t gap : gaps->second) {
      const size_t to = std::clamp(size_t(std::max(gap, 0)), at, text.size());
      block.appendObjects(text.substr(at, to - at), firstObject + int32_t(at));
      block.appendWordSpace();
      at = to;
    }
  }
  block.appendObjects(text.substr(at), firstObject + int32_t(at));
}

}  // namespace

void readBlockTexts(const RenderDocument& document, const CHtmlDictionary& dictionary,
                    const std::function<bool(const BlockText&)>& read) {
  NodeObjectWalker walker(dictionary);
  BlockText block;
  int32_t counter = 0;
  auto endBlock = [&] {
    const bool goOn = block.empty() || read(block);
    block.clear();
    return goOn;
  };
  for (const std::unique_ptr<IPellin>& node : document.nodes) {
    const bool inPre = walker.inPre();
    const bool hiddenBefore = walker.hidden();
    const int32_t objects = walker.visit(*node);
    const DisplayClass displayClass = displayClassOf(*node, dictionary);
    if (node->kind == kPellinText) {
      if (!walker.hidden()) {
        if (node->gapBefore != kGapNone) block.appendWordSpace();
        appendText(block, static_cast<const CPellinChunk&>(*node), inPre, document, counter);
      }
    } else if (!hiddenBefore && displayClass != kClassNone) {
      // As in the layout, these three are what they are whatever their
      // display: a line break, a picture and a rule between paragraphs.
      const bool element = node->kind == kPellinElement;
      if (element && node->name == u"br") {
        block.appendWordSpace();
      } else if (element && node->name == u"img") {
        if (node->gapBefore != kGapNone) block.appendWordSpace();
        if (objects > 0)
          block.appendObjects(std::u16string_view(&kImageUnit, 1), counter);
        else
          block.appendUncounted(kImageUnit);
      } else if (displayClass == kClassBlock || (element && node->name == u"hr")) {
        if (!endBlock()) return;
      } else if (element && node->gapBefore != kGapNone) {
        block.appendWordSpace();
      }
    }
    counter += objects;
  }
  endBlock();
}

}  // namespace Qorin
