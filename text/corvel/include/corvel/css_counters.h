// CSS counters: counter-reset and counter-increment applied as elements are
// styled in document order, and the values counter() and counters() give a
// ::before or ::after rule's `content`.  Both pseudo-elements are resolved
// with their element, before its children: an ::after reads the counters
// as they stand at the element's start, not as its children left them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Qorin {

class CPellin;

class CounterScopes {
 public:
  // Forgets every counter: styling starts again at the first element.
  void clear();
  // Resets, then increments, the counters the element's counter-reset and
  // counter-increment name ("none", or names each with an optional
  // integer).  With `pseudo` they are those of a pseudo-element of
  // `element`, whose counters the element's content sees.  A counter reset
  // is seen by the element, the elements after it inside its parent and all
  // they hold; incrementing one not in scope resets it to 0 first.
  void apply(const CPellin& element, bool pseudo, std::u16string_view reset, std::u16string_view increment);
  // What counter(`arguments`) or, with `nested`, counters(`arguments`)
  // writes for `element` and its pseudo-elements: the innermost counter of
  // the name (0 if none is in scope), or every one from the outermost joined
  // by the given string (as far as 4096 units go), in the list-style-type
  // the arguments name (decimal by default).
  std::u16string text(const CPellin& element, std::u16string_view arguments, bool nested);

 private:
  struct Counter {
    std::u16string name;
    int32_t value;
    const CPellin* scope;  // the element whose content sees the counter; null for the whole document
  };
  // Brings the path to `element` and drops the counters whose scope it is
  // outside of.
  void enter(const CPellin& element);
  bool inScope(const CPellin* scope) const;
  // The innermost counter of the name, reset to 0 in `scope` when none is in
  // scope; null past the limit of counters.
  Counter* innermost(const CPellin* scope, std::u16string_view name);
  void reset(const CPellin* scope, std::u16string_view name, int32_t value);

  // The element last entered and its ancestors, by depth.
  std::vector<const CPellin*> path_;
  // The counters in scope there, outermost first; their scopes lie on the path.
  std::vector<Counter> counters_;
};

}  // namespace Qorin
