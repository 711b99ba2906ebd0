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
#include "platform/text_cut.h"

namespace Qorin {
namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Appends the string whose opening quote is at `at`; answers where reading
// goes on, past the closing quote, or the end once the text holds `limit`
// units.
size_t readString(std::u16string_view content, size_t at, std::u16string& text, size_t limit) {
  const char16_t quote = content[at++];
  while (at < content.size() && content[at] != quote) {
    if (text.size() == limit) return content.size();
    if (content[at] == u'\\' && at + 1 < content.size()) ++at;
    text += content[at++];
  }
  return at + 1;
}

// Appends as much of `piece` as keeps `text` within `limit` units.
void appendWithin(std::u16string& text, std::u16string_view piece, size_t limit) {
  if (text.size() < limit) text.append(piece.substr(0, limit - text.size()));
}

// Appends what a counter writes whole, when `text` stays within `limit`
// units: a number cut short would read as another number.
bool appendWhole(std::u16string& text, std::u16string_view numbers, size_t limit) {
  if (text.size() + numbers.size() > limit) return false;
  text += numbers;
  return true;
}

// A pseudo-element that exists (its content is no "none" or "normal")
// resets and increments the counters its rules name before its content
// reads them.
void applyPseudoElementCounters(RenderDocument& document, const CPellin& element,
                                const std::vector<const RuleRecord*>& rules) {
  std::u16string_view resets, increments;
  for (const RuleRecord* rule : rules) {
    const BoxStyle& box = rule->style().box;
    if (!box.counterReset.empty()) resets = box.counterReset;
    if (!box.counterIncrement.empty()) increments = box.counterIncrement;
  }
  if (!resets.empty() || !increments.empty())
    document.counters.apply(element, true, resets, increments, generatedTextLeft(document));
}

size_t unitsOf(const GeneratedContent& generated) {
  size_t units = 0;
  for (const GeneratedText* side : {&generated.before, &generated.after})
    if (side->text) units += side->text->text.size();
  return units;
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
  applyPseudoElementCounters(document, element, rules);
  std::u16string text = generatedText(content, element, generatedTextLeft(document), &document.counters);
  if (text.empty()) return {};
  document.generatedTextUnits += text.size();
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

size_t generatedTextBudget(const RenderDocument& document) { return std::max(document.size, kGeneratedTextFloor); }

size_t generatedTextLeft(const RenderDocument& document) {
  const size_t spent = document.generatedTextUnits + document.counters.spent();
  const size_t budget = generatedTextBudget(document);
  return budget > spent ? budget - spent : 0;
}

std::u16string generatedText(std::u16string_view content, const CPellin& element, size_t limit,
                             CounterScopes* counters) {
  std::u16string text;
  if (limit == 0) return text;
  // One unit past the limit is read, to tell whether the cut falls inside a
  // surrogate pair.
  const size_t read = limit + 1;
  size_t at = 0;
  while (at < content.size() && text.size() < read) {
    if (content[at] == u'"' || content[at] == u'\'') {
      at = readString(content, at, text, read);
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
        if (const std::optional<std::u16string_view> value = attributeOf(element, name))
          appendWithin(text, *value, read);
      } else if (const bool nested = lumeno::equalsIgnoreCase(function, u"counters");
                 counters && (nested || lumeno::equalsIgnoreCase(function, u"counter"))) {
        // The text is cut before numbers that do not fit: nothing after them.
        if (!appendWhole(text, counters->text(element, arguments, nested), limit)) break;
      }
      end = close + 1;
    }
    at = end;
  }
  text.resize(lumeno::leadingUnits(text, limit).size());
  return text;
}

void resolveGeneratedContent(RenderDocument& document, CPellin& element) {
  if (!document.rules->hasPseudoElementRules()) return;
  // Resolved again (a sheet linked late): what it kept before is given back.
  if (auto kept = document.generatedContent.find(&element); kept != document.generatedContent.end())
    document.generatedTextUnits -= unitsOf(kept->second);
  GeneratedContent generated{pseudoElement(document, element, u"::before"),
                             pseudoElement(document, element, u"::after")};
  if (generated.before.element || generated.after.element)
    document.generatedContent[&element] = std::move(generated);
  else
    document.generatedContent.erase(&element);
}

}  // namespace Qorin
