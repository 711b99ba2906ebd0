// Text that ::before and ::after rules generate (`content` strings and
// attr() values).  It is drawn where CSS puts it, at the start and the end
// of the element's content, in the pseudo-element's style; but it is no
// text of the book: it makes no node of the document, so it counts as no
// object, has no UTF-8 offset, and search, sentences, highlights and
// positions never see it.  Reading places and notes exchanged with the
// store keep naming the same characters whether or not a sheet generates
// text (the same rule as the word space a dropped line break draws).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "corvel/pellin.h"

namespace Qorin {

class CounterScopes;
class RenderDocument;

// One side's generated text: an inline element whose parent is the element
// that generated it, though it is none of its children (sibling selectors,
// counting and search walk the tree without it), holding one text node.
struct GeneratedText {
  std::unique_ptr<CPellin> element;
  std::unique_ptr<CPellinChunk> text;
};

struct GeneratedContent {
  GeneratedText before, after;
};

// Generated text is held to the budget of the book's own text: all of a
// document's together, whatever its pseudo-elements and attr() repeat, is
// no longer than the document's source (in UTF-16 units, and at least the
// floor, so a short document still numbers its headings); the
// pseudo-element that reaches the budget is cut there, and those after it
// generate nothing.  So a sheet at most doubles the text a document lays
// out, and a 100 KB string over thousands of elements costs one cut copy.
// The names counter-reset and counter-increment read are paid from the
// same budget (CounterScopes).
inline constexpr size_t kGeneratedTextFloor = 4096;
size_t generatedTextBudget(const RenderDocument& document);
// What the document's generated text and counter names have left of it.
size_t generatedTextLeft(const RenderDocument& document);

// The text a `content` value generates for `element`: its strings, the
// value of each attribute attr() names, and with `counters` what counter()
// and counters() write; nothing for none, normal, quotes and pictures.
// Strings are read as the style-sheet handler writes them (double quotes,
// "\" before a quote or a backslash).  At most `limit` units, cut before a
// surrogate pair rather than inside it, and before what a counter writes
// rather than inside its numbers; the value is read no further than the cut.
std::u16string generatedText(std::u16string_view content, const CPellin& element, size_t limit,
                             CounterScopes* counters = nullptr);

// Looks up the element's ::before and ::after rules and keeps what they
// generate, within the budget, in the document's table (or drops what an
// earlier resolution kept, giving its units back).  The pseudo-element's font sizes are resolved by the layout.
void resolveGeneratedContent(RenderDocument& document, CPellin& element);

}  // namespace Qorin
