// The text of ::before and ::after rules, and the pseudo-elements that
// carry it into the layout.
#include "corvel/generated_content.h"

#include <algorithm>
#include <vector>

#include "corvel/pellin.h"
#include "corvel/render_document.h"
#include "corvel/rule_record.h"
#include "corvel/rule_store.h"
#include "platform/text.h"

namespace Qorin {
namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Appends the string whose opening quote is at `at`; answers where reading
// goes on, past the closing quote.
size_t readString(std::u16string_view content, size_t at, std::u16string& text) {
  const char16_t quote = content[at++];
  while (at < content.size() && content[at] != quote) {
    if (content[at] == u'\\' && at + 1 < content.size()) ++at;
    text += content[at++];
  }
  return at + 1;
}

// A pseudo-element that exists (its content is no "none" or "normal")
// resets and increments the counters its rules name before its content
// reads them.
void applyPseudoElementCounters(CounterScopes& counters, const CPellin& element,
                                const std::vector<const RuleRecord*>& rules) {
  std::u16string_view resets, increments;
  for (const RuleRecord* rule : rules) {
    const BoxStyle& box = rule->style().box;
    if (!box.counterReset.empty()) resets = box.counterReset;
    if (!box.counterIncrement.empty()) increments = box.counterIncrement;
  }
  if (!resets.empty() || !increments.empty()) counters.apply(element, true, resets, increments);
}

// The element's pseudo-element `name` ("::before" or "::after"), when its
// rules generate text.  Its style is built only then: most elements match
// no such rule, or one without text.
GeneratedText pseudoElement(RenderDocument& document, CPellin& element, std::u16string_view name) {
  const std::vector<const RuleRecord*> rules = document.rules->pseudoElementRules(element, name);
  std::u16string_view content;
  for (const RuleRecord* rule : rules)
    if (!rule->content.empty()) content = rule->content;
  if (content.empty()) return {};
  applyPseudoElementCounters(document.counters, element, rules);
  std::u16string text = generatedText(content, element, &document.counters);
  if (text.empty()) return {};
  auto style = std::make_unique<StyleRecord>();
  for (const RuleRecord* rule : rules) applyRuleRecord(*style, rule->style());
  GeneratedText generated;
  generated.element = std::make_unique<CPellin>(std::u16string(name));
  CPellin& pseudo = *generated.element;
  pseudo.parent = &element;
  pseudo.depth = element.depth + 1;
  pseudo.style = std::move(style);
  inheritParentStyle(pseudo);
  generated.text = std::make_unique<CPellinChunk>(pseudo.name, std::move(text));
  pseudo.appendChild(generated.text.get());
  return generated;
}

}  // namespace

std::u16string generatedText(std::u16string_view content, const CPellin& element, CounterScopes* counters) {
  std::u16string text;
  size_t at = 0;
  while (at < content.size()) {
    if (content[at] == u'"' || content[at] == u'\'') {
      at = readString(content, at, text);
      continue;
    }
    if (isBlank(content[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < content.size() && !isBlank(content[end]) && content[end] != u'(') ++end;
    if (end < content.size() && content[end] == u'(') {
      const size_t close = std::min(content.find(u')', end), content.size());
      const std::u16string_view function = content.substr(at, end - at);
      const std::u16string_view arguments = content.substr(end + 1, close - end - 1);
      if (lumeno::equalsIgnoreCase(function, u"attr")) {
        const std::u16string name = lumeno::asciiLowered(lumeno::trim(arguments));
        if (const std::u16string* value = attributeOf(element, name)) text += *value;
      } else if (counters && lumeno::equalsIgnoreCase(function, u"counter")) {
        text += counters->text(element, arguments, false);
      } else if (counters && lumeno::equalsIgnoreCase(function, u"counters")) {
        text += counters->text(element, arguments, true);
      }
      end = close + 1;
    }
    at = end;
  }
  return text;
}

void resolveGeneratedContent(RenderDocument& document, CPellin& element) {
  if (!document.rules->hasPseudoElementRules()) return;
  GeneratedContent generated{pseudoElement(document, element, u"::before"),
                             pseudoElement(document, element, u"::after")};
  if (generated.before.element || generated.after.element)
    document.generatedContent[&element] = std::move(generated);
  else
    document.generatedContent.erase(&element);
}

}  // namespace Qorin
