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
// counter-increment value names, with its integer or `fallback`.  What is
// read, blanks included, costs its length from `left`; reading stops before
// the first word it cannot pay for, so a counter cut off is not touched.
template <typename Take>
void forEachCounter(std::u16string_view value, int32_t fallback, size_t& left, Take take) {
  size_t at = 0;
  bool cut = false;
  const auto read = [&] {
    const size_t from = at;
    const std::u16string_view word = nextWord(value, at);
    if (at - from <= left) {
      left -= at - from;
      return word;
    }
    cut = true;
    left = 0;
    return std::u16string_view();
  };
  std::u16string_view name = read();
  if (lumeno::equalsIgnoreCase(name, u"none")) return;
  while (!name.empty()) {
    std::u16string_view next = read();
    if (cut) return;
    if (isInteger(name)) {  // an integer without its name
      name = next;
      continue;
    }
    if (isInteger(next)) {
      take(name, leadingInteger(next));
      name = read();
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
  innermost_.clear();
  spent_ = 0;
}

bool CounterScopes::inScope(const CPellin* scope) const {
  return !scope || (size_t(scope->depth) < path_.size() && path_[size_t(scope->depth)] == scope);
}

void CounterScopes::popInnermost() {
  const Counter& counter = counters_.back();
  auto entry = innermost_.find(*counter.name);
  if (counter.outer < 0)
    innermost_.erase(entry);
  else
    entry->second = counter.outer;
  counters_.pop_back();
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
  while (!counters_.empty() && !inScope(counters_.back().scope)) popInnermost();
}

CounterScopes::Counter& CounterScopes::reset(const CPellin* scope, std::u16string_view name, int32_t value) {
  auto entry = innermost_.find(name);
  // A reset of a sibling before replaces its counter: nothing else could
  // see the old one any more.
  if (entry != innermost_.end() && counters_[size_t(entry->second)].scope == scope) {
    Counter& counter = counters_[size_t(entry->second)];
    counter.value = value;
    return counter;
  }
  int32_t outer = -1;
  if (entry == innermost_.end())
    entry = innermost_.emplace(std::u16string(name), 0).first;
  else
    outer = entry->second;
  entry->second = int32_t(counters_.size());
  return counters_.emplace_back(Counter{&entry->first, scope, value, outer});
}

CounterScopes::Counter& CounterScopes::innermost(const CPellin* scope, std::u16string_view name) {
  if (auto entry = innermost_.find(name); entry != innermost_.end()) return counters_[size_t(entry->second)];
  return reset(scope, name, 0);
}

void CounterScopes::apply(const CPellin& element, bool pseudo, std::u16string_view resets,
                          std::u16string_view increments, size_t budget) {
  enter(element);
  const CPellin* scope = pseudo ? &element : element.parent;
  size_t left = budget;
  forEachCounter(resets, 0, left, [&](std::u16string_view name, int32_t value) { reset(scope, name, value); });
  forEachCounter(increments, 1, left, [&](std::u16string_view name, int32_t step) {
    Counter& counter = innermost(scope, name);
    counter.value = int32_t(std::clamp<int64_t>(int64_t(counter.value) + step, INT32_MIN, INT32_MAX));
  });
  spent_ += budget - left;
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
  const Counter& counter = innermost(&element, name);
  if (!nested) return counterText(code, counter.value, counter.value);
  std::vector<int32_t> values;
  for (const Counter* each = &counter;; each = &counters_[size_t(each->outer)]) {
    values.push_back(each->value);
    if (each->outer < 0) break;
  }
  std::u16string text;
  for (auto value = values.rbegin(); value != values.rend(); ++value) {
    const std::u16string number = counterText(code, *value, *value);
    const size_t joined = text.empty() ? 0 : separator.size();
    if (text.size() + joined + number.size() > kMostNestedText) break;
    if (joined > 0) text += separator;
    text += number;
  }
  return text;
}

}  // namespace Qorin
