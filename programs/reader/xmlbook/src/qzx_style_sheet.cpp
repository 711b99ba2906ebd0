// The style-sheet holder: locating the rules of the CSS subset once, the
// selector walk with its cursor, and property look-up inside a rule's block.
#include "platform/text.h"
#include "xmlbook/qzx_style_sheet.h"

namespace Qorin {

namespace {

// A sheet shorter than this has no rules located, and GetProperty answers it with an empty string.
constexpr size_t kMinimumLength = 10;

}  // namespace

bool QzxStyleSheet::SetText(std::u16string text) {
  // Only the first call counts, even one with empty text: the rules hold offsets into text_, so
  // the text must not change under them.
  if (hasText_) return false;
  text_ = std::move(text);
  hasText_ = true;
  LocateRules();
  return true;
}

void QzxStyleSheet::LocateRules() {
  rules_.clear();
  firstRuleOf_.clear();
  ruleCount_ = 0;
  if (text_.size() < kMinimumLength) return;
  // Counts the braces, not the blocks, so the count can exceed rules_: "@x{p{a:b}}" counts 2 but
  // lists one rule, "@x", because the search resumes after the first "}".
  for (size_t i = 1; i < text_.size(); ++i)
    if (text_[i] == u'{') ++ruleCount_;
  size_t start = text_.front() == u'\xFEFF' ? 1 : 0;
  size_t open = text_.find(u'{', start);
  while (open != std::u16string::npos) {
    std::u16string selector(lumeno::trim(std::u16string_view(text_).substr(start, open - start)));
    // try_emplace keeps the first rule of a repeated selector. The later one is still listed for
    // the selector walk, but look-ups by name reach the first.
    if (!selector.empty()) firstRuleOf_.try_emplace(selector, rules_.size());
    rules_.push_back({std::move(selector), open});
    const size_t close = text_.find(u'}', open);
    if (close == std::u16string::npos) break;
    start = close + 1;
    open = text_.find(u'{', start);
  }
}

int32_t QzxStyleSheet::RuleCount() const { return ruleCount_; }

std::u16string QzxStyleSheet::FirstSelector() {
  if (rules_.empty()) return {};
  currentRule_ = 0;
  cursor_ = rules_[0].open;
  return rules_[0].selector;
}

std::u16string QzxStyleSheet::NextSelector() {
  // With no current rule the walk begins at the first one. At the end the cursor stays put, so
  // further calls keep returning an empty string.
  const size_t next = currentRule_ == kNoRule ? 0 : currentRule_ + 1;
  if (next >= rules_.size()) return {};
  currentRule_ = next;
  cursor_ = rules_[next].open;
  return rules_[next].selector;
}

std::u16string QzxStyleSheet::GetProperty(std::u16string_view selector, std::u16string_view name) {
  if (selector.empty() || name.empty() || text_.size() < kMinimumLength) return {};
  const auto found = firstRuleOf_.find(std::u16string(selector));
  if (found == firstRuleOf_.end() || found->second >= size_t(ruleCount_)) return {};
  // The look-up moves the cursor shared with FirstSelector and NextSelector, so a walk continued
  // after it goes on from this rule.
  currentRule_ = found->second;
  cursor_ = rules_[currentRule_].open;
  const size_t close = text_.find(u'}', cursor_);
  if (close == std::u16string::npos) return {};
  const std::u16string_view block = std::u16string_view(text_).substr(cursor_ + 1, close - cursor_ - 1);

  // Each declaration starts after the "{" or a ";"; the name must be the
  // whole name before its ":".
  size_t declaration = 0;
  // "<=" admits the empty piece after a closing ";", which has no colon and ends the loop.
  while (declaration <= block.size()) {
    size_t end = block.find(u';', declaration);
    const bool terminated = end != std::u16string_view::npos;
    if (!terminated) end = block.size();
    const std::u16string_view text = block.substr(declaration, end - declaration);
    const size_t colon = text.find(u':');
    // The comparison is exact and minds case: "size" does not find "font-size". The first
    // declaration of that name decides, and its value counts only when a ";" ends it.
    if (colon != std::u16string_view::npos && lumeno::trim(text.substr(0, colon)) == name)
      return terminated ? std::u16string(lumeno::trim(text.substr(colon + 1))) : std::u16string();
    if (!terminated) break;
    declaration = end + 1;
  }
  return {};
}

}  // namespace Qorin
