// CSS counters: counter-reset and counter-increment applied as elements are
// styled in document order, and the values counter() and counters() give a
// ::before or ::after rule's `content`.  Both pseudo-elements are resolved
// with their element, before its children: an ::after reads the counters
// as they stand at the element's start, not as its children left them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Qorin {

class CPellin;

// The counters in scope are one stack for the whole document, not a copy
// per element: an element that resets or increments nothing shares what
// its parent and earlier siblings left, and one that does changes only the
// counters it names.  Each name read costs its length from the document's
// generated-text budget, so a sheet naming a hundred thousand counters on
// every paragraph costs no more than a text as long as the document; the
// names past the budget are not read, and number nothing.
class CounterScopes {
 public:
  // Forgets every counter and the budget it spent: styling starts again at
  // the first element.
  void clear();
  // Resets, then increments, the counters the element's counter-reset and
  // counter-increment name ("none", or names each with an optional
  // integer), as far as `budget` units of names go.  With `pseudo` they are
  // those of a pseudo-element of `element`, whose counters the element's
  // content sees.  A counter reset is seen by the element, the elements
  // after it inside its parent and all they hold; incrementing one not in
  // scope resets it to 0 first.
  void apply(const CPellin& element, bool pseudo, std::u16string_view reset, std::u16string_view increment,
             size_t budget);
  // The units of names apply has read since the last clear.
  size_t spent() const { return spent_; }
  // What counter(`arguments`) or, with `nested`, counters(`arguments`)
  // writes for `element` and its pseudo-elements: the innermost counter of
  // the name (0 if none is in scope), or every one from the outermost joined
  // by the given string (as far as 4096 units go), in the list-style-type
  // the arguments name (decimal by default).
  std::u16string text(const CPellin& element, std::u16string_view arguments, bool nested);

 private:
  struct Counter {
    const std::u16string* name;  // the key of its entry in innermost_
    const CPellin* scope;        // the element whose content sees the counter; null for the whole document
    int32_t value;
    int32_t outer;  // the counter of the same name it hides; -1 for none
  };
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>()(name); }
  };
  // Brings the path to `element` and drops the counters whose scope it is
  // outside of.
  void enter(const CPellin& element);
  bool inScope(const CPellin* scope) const;
  // The innermost counter of the name, reset to 0 in `scope` when none is in
  // scope.
  Counter& innermost(const CPellin* scope, std::u16string_view name);
  Counter& reset(const CPellin* scope, std::u16string_view name, int32_t value);
  void popInnermost();

  // The element last entered and its ancestors, by depth.
  std::vector<const CPellin*> path_;
  // The counters in scope there, outermost first; their scopes lie on the path.
  std::vector<Counter> counters_;
  // For each name in scope, where its innermost counter stands in counters_.
  std::unordered_map<std::u16string, int32_t, NameHash, std::equal_to<>> innermost_;
  size_t spent_ = 0;
};

}  // namespace Qorin
