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

// The text a `content` value generates for `element`: its strings, the
// value of each attribute attr() names, and with `counters` what counter()
// and counters() write; nothing for none, normal, quotes and pictures.
// Strings are read as the style-sheet handler writes them (double quotes,
// "\" before a quote or a backslash).
std::u16string generatedText(std::u16string_view content, const CPellin& element, CounterScopes* counters = nullptr);

// Looks up the element's ::before and ::after rules and keeps what they
// generate in the document's table (or drops what an earlier resolution
// kept).  The pseudo-element's font sizes are resolved by the layout.
void resolveGeneratedContent(RenderDocument& document, CPellin& element);

}  // namespace Qorin
