// The parsed CSS structures: chain destruction, lists and the value text.
#include "corvel/css_structures.h"

#include <stdexcept>

namespace Qorin {

// Units and selectors own their chains link by link, so both destructors detach one node at a
// time; plain member destruction would recurse once per node and could exhaust the stack on a long
// chain. The rest writes a unit chain out as text and guards the list lookups.
ICssLexicalUnit::~ICssLexicalUnit() {
  std::unique_ptr<ICssLexicalUnit> unit = std::move(predecessor);
  while (unit) unit = std::move(unit->predecessor);
}

ICssSimpleSelector::~ICssSimpleSelector() {
  std::unique_ptr<ICssSimpleSelector> selector = std::move(next);
  while (selector) selector = std::move(selector->next);
}

// The chain runs from last to first, so it is gathered and then read in reverse: 1px, solid, red
// gives "1px solid red".
std::u16string cssValueText(const ICssLexicalUnit* last, bool important) {
  std::vector<const ICssLexicalUnit*> units;
  for (const ICssLexicalUnit* unit = last; unit; unit = unit->predecessor.get()) units.push_back(unit);
  std::u16string text;
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    if (it != units.rbegin()) text += u' ';
    text += (*it)->text();
  }
  if (important) text += u" !important";
  return text;
}

const std::u16string& CCssMediaList::item(size_t index) const {
  if (index >= names_.size()) throw std::invalid_argument("media list index out of range");
  return names_[index];
}

// A null selector is dropped, so item never meets one added here.
void CCssSelectorList::add(std::unique_ptr<CCssSelector> selector) {
  if (selector) selectors_.push_back(std::move(selector));
}

const CCssSelector& CCssSelectorList::item(size_t index) const {
  if (index >= selectors_.size()) throw std::invalid_argument("selector list index out of range");
  return *selectors_[index];
}

}  // namespace Qorin
