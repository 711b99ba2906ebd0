// CSS counters in document order: their scopes, resets and increments, and
// the text counter() and counters() write.
#include "corvel/css_counters.h"

#include <algorithm>

#include "corvel/pellin.h"
#include "corvel/style_record.h"
#include "corvel/text_values.h"
#include "list_markers.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// Counters live at once, past which a book's further resets are ignored:
// each look-up walks them, and a hostile book may name a counter per element.
constexpr size_t kMostCounters = 256;
// What one counters() writes at most: a long separator between every live
// counter's number would otherwise multiply a sheet's size.
constexpr size_t kMostNestedText = 4096;

constexpr int32_t kDecimalCode = 3;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// The next blank-separated word of `text` from `at`; empty at the end.
std::u16string_view nextWord(std::u16string_view text, size_t& at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  const size_t start = at;
  while (at < text.size() && !isBlank(text[at])) ++at;
  return text.substr(start, at - start);
}

bool isInteger(std::u16string_view word) {
  if (!word.empty() && (word[0] == u'+' || word[0] == u'-')) word.remove_prefix(1);
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Calls `take(name, value)` for each counter a counter-reset or
// counter-increment value names, with its integer or `fallback`.
template <typename Take>
void forEachCounter(std::u16string_view value, int32_t fallback, Take take) {
  size_t at = 0;
  std::u16string_view name = nextWord(value, at);
  if (lumeno::equalsIgnoreCase(name, u"none")) return;
  while (!name.empty()) {
    std::u16string_view next = nextWord(value, at);
    if (isInteger(name)) {  // an integer without its name
      name = next;
      continue;
    }
    if (isInteger(next)) {
      take(name, leadingInteger(next));
      name = nextWord(value, at);
    } else {
      take(name, fallback);
      name = next;
    }
  }
}

int32_t listStyleCode(std::u16string_view name) {
  if (name.empty()) return kDecimalCode;
  StyleRecord scratch;
  scratch.applyProperty(u"list-style-type", name);
  // An unknown style reads as disc, its code 0; counters fall back to decimal.
  if (scratch.list.markerCode == 0 && !lumeno::equalsIgnoreCase(name, u"disc")) return kDecimalCode;
  return scratch.list.markerCode;
}

}  // namespace

void CounterScopes::clear() {
  path_.clear();
  counters_.clear();
}

bool CounterScopes::inScope(const CPellin* scope) const {
  return !scope || (size_t(scope->depth) < path_.size() && path_[size_t(scope->depth)] == scope);
}

// Each element joins the path once per walk in document order: an ancestor
// not on the path yet began after the element entered before, so the walks
// up cost no more than the elements of the document.
void CounterScopes::enter(const CPellin& element) {
  for (const CPellin* node = &element; node && !inScope(node); node = node->parent) {
    if (path_.size() <= size_t(node->depth)) path_.resize(size_t(node->depth) + 1);
    path_[size_t(node->depth)] = node;
  }
  path_.resize(size_t(element.depth) + 1);
  while (!counters_.empty() && !inScope(counters_.back().scope)) counters_.pop_back();
}

void CounterScopes::reset(const CPellin* scope, std::u16string_view name, int32_t value) {
  // A reset of a sibling before replaces its counter: nothing else could
  // see the old one any more.
  for (auto it = counters_.rbegin(); it != counters_.rend() && it->scope == scope; ++it)
    if (it->name == name) {
      it->value = value;
      return;
    }
  if (counters_.size() < kMostCounters) counters_.push_back(Counter{std::u16string(name), value, scope});
}

CounterScopes::Counter* CounterScopes::innermost(const CPellin* scope, std::u16string_view name) {
  for (auto it = counters_.rbegin(); it != counters_.rend(); ++it)
    if (it->name == name) return &*it;
  reset(scope, name, 0);
  return !counters_.empty() && counters_.back().name == name ? &counters_.back() : nullptr;
}

void CounterScopes::apply(const CPellin& element, bool pseudo, std::u16string_view resets,
                          std::u16string_view increments) {
  enter(element);
  const CPellin* scope = pseudo ? &element : element.parent;
  forEachCounter(resets, 0, [&](std::u16string_view name, int32_t value) { reset(scope, name, value); });
  forEachCounter(increments, 1, [&](std::u16string_view name, int32_t step) {
    if (Counter* counter = innermost(scope, name))
      counter->value = int32_t(std::clamp<int64_t>(int64_t(counter->value) + step, INT32_MIN, INT32_MAX));
  });
}

std::u16string CounterScopes::text(const CPellin& element, std::u16string_view arguments, bool nested) {
  enter(element);
  const size_t comma = std::min(arguments.find(u','), arguments.size());
  const std::u16string_view name = lumeno::trim(arguments.substr(0, comma));
  std::u16string_view rest = comma < arguments.size() ? arguments.substr(comma + 1) : std::u16string_view();
  std::u16string_view separator;
  if (nested) {
    rest = lumeno::trim(rest);
    if (!rest.empty() && (rest[0] == u'"' || rest[0] == u'\'')) {
      const size_t close = std::min(rest.find(rest[0], 1), rest.size());
      separator = rest.substr(1, close - 1);
      rest = close < rest.size() ? rest.substr(close + 1) : std::u16string_view();
    }
    const size_t styleComma = rest.find(u',');
    rest = styleComma == std::u16string_view::npos ? std::u16string_view() : rest.substr(styleComma + 1);
  }
  const int32_t code = listStyleCode(lumeno::trim(rest));
  const Counter* counter = innermost(&element, name);
  if (!nested) {
    const int32_t value = counter ? counter->value : 0;
    return counterText(code, value, value);
  }
  std::u16string text;
  for (const Counter& each : counters_) {
    if (each.name != name) continue;
    const std::u16string number = counterText(code, each.value, each.value);
    const size_t joined = text.empty() ? 0 : separator.size();
    if (text.size() + joined + number.size() > kMostNestedText) break;
    if (joined > 0) text += separator;
    text += number;
  }
  return text;
}

}  // namespace Qorin
