// The atom tables: one per character type, each a map from content to its
// hold count under one mutex.  The map's keys are the atoms themselves: the
// nodes of an unordered_map never move, so a key's characters keep their
// address for as long as the entry lives (short texts sit inside the node).  A second map from address to
// entry lets Retain and Release recognise (and ignore) foreign pointers.
#include <mutex>
#include <string>
#include <unordered_map>

#include "cii/atom.h"

namespace {

template <class Char>
class AtomTable {
 public:
  static AtomTable& instance() {
    // Never destroyed: atoms may be released by other libraries' static
    // destructors after this file's would have run.
    static AtomTable* table = new AtomTable;
    return *table;
  }

  const Char* intern(const Char* text, int length) {
    if (text == nullptr || length < 0) return nullptr;
    std::lock_guard lock(mutex_);
    auto [entry, added] = byContent_.try_emplace(std::basic_string<Char>(text, length), 0);
    const Char* atom = entry->first.c_str();
    if (added) byAddress_.emplace(atom, &*entry);
    return atom;
  }

  void retain(const Char* atom) {
    std::lock_guard lock(mutex_);
    if (auto found = byAddress_.find(atom); found != byAddress_.end()) ++found->second->second;
  }

  // An atom that reaches zero holds after having had some is freed.
  void release(const Char* atom) {
    std::lock_guard lock(mutex_);
    auto found = byAddress_.find(atom);
    if (found == byAddress_.end() || found->second->second == 0) return;
    if (--found->second->second == 0) {
      Entry* entry = found->second;
      byAddress_.erase(found);
      byContent_.erase(entry->first);
    }
  }

  int holds(const Char* atom) {
    std::lock_guard lock(mutex_);
    auto found = byAddress_.find(atom);
    return found == byAddress_.end() ? -1 : found->second->second;
  }

 private:
  // Content to hold count.  Rehashing moves no node, so pointers to entries
  // (unlike iterators) stay valid in byAddress_.
  using ContentMap = std::unordered_map<std::basic_string<Char>, int>;
  using Entry = typename ContentMap::value_type;

  std::mutex mutex_;
  ContentMap byContent_;
  std::unordered_map<const Char*, Entry*> byAddress_;
};

template <class Char>
int measure(const Char* text) {
  return static_cast<int>(std::char_traits<Char>::length(text));
}

}  // namespace

const char* AtomA_new(const char* text, int length) { return AtomTable<char>::instance().intern(text, length); }
const char16_t* AtomW_new(const char16_t* text, int length) {
  return AtomTable<char16_t>::instance().intern(text, length);
}
const char* AtomA_string(const char* text) { return text ? AtomA_new(text, measure(text)) : nullptr; }
const char16_t* AtomW_string(const char16_t* text) { return text ? AtomW_new(text, measure(text)) : nullptr; }
void AtomA_Retain(const char* atom) { AtomTable<char>::instance().retain(atom); }
void AtomW_Retain(const char16_t* atom) { AtomTable<char16_t>::instance().retain(atom); }
void AtomA_Release(const char* atom) { AtomTable<char>::instance().release(atom); }
void AtomW_Release(const char16_t* atom) { AtomTable<char16_t>::instance().release(atom); }
int AtomA_holds(const char* atom) { return AtomTable<char>::instance().holds(atom); }
int AtomW_holds(const char16_t* atom) { return AtomTable<char16_t>::instance().holds(atom); }
