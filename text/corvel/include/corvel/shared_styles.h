// Computed style records shared between the elements of one document whose
// cascade gives the same values.  A chapter repeats a few kinds of element
// many times (the cells of a table, the paragraphs of a text), and each
// holding a record of its own made the records most of the document's
// memory.  A shared record never changes: what changes an element's style
// (the cascade again, the layout's pixel fields) works on a copy, which is
// then shared again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "corvel/pellin.h"
#include "corvel/style_record.h"

namespace Qorin {

// A change of an element's pixel fields, named by the place that makes it
// and the values it writes.
struct PixelChange {
  int32_t place = 0;
  std::array<int32_t, 8> values{};
  bool operator==(const PixelChange&) const = default;
};

class SharedStyles : public std::enable_shared_from_this<SharedStyles> {
 public:
  // The shared record equal to `record`, made from it when there is none.
  std::shared_ptr<StyleRecord> share(StyleRecord&& record);
  // The element's own record, once its cascade is done, shared.
  void shareStyleOf(CPellin& element);
  // The shared records now held by some element.
  size_t size() const { return records_.size(); }
  // The set that shares `record`, or null for a record of one element's own.
  static SharedStyles* owner(const std::shared_ptr<StyleRecord>& record);
  // The record the same change made of `from` before: the layout makes one
  // change to many elements of a record (every cell of a column, each
  // paragraph), and this spares copying and looking up each.  The records
  // changed to are held here (a few hundred at most), since the element
  // that made one may change it again at once.
  std::shared_ptr<StyleRecord> changed(const std::shared_ptr<StyleRecord>& from, const PixelChange& change) const;
  void rememberChange(const std::shared_ptr<StyleRecord>& from, const PixelChange& change,
                      const std::shared_ptr<StyleRecord>& to);
  // Lets the changed-to records go: they hold this set, which would
  // otherwise outlive the document.
  void forgetChanges() { changes_ = {}; }

 private:
  struct Change {
    const StyleRecord* from = nullptr;
    std::weak_ptr<StyleRecord> fromHeld;
    std::shared_ptr<StyleRecord> to;
    PixelChange change;
  };
  static size_t slotOf(const StyleRecord* from, const PixelChange& change);
  std::array<Change, 256> changes_;

  struct Hash {
    size_t operator()(const StyleRecord* record) const;
  };
  struct Equal {
    bool operator()(const StyleRecord* a, const StyleRecord* b) const;
  };
  // Forgets a shared record once no element holds it.
  struct Release {
    std::shared_ptr<SharedStyles> styles;
    void operator()(StyleRecord* record) const;
  };

  std::unordered_map<const StyleRecord*, std::weak_ptr<StyleRecord>, Hash, Equal> records_;
};

// The element's style record to change in place: its own, copied from the
// shared one it held (an element without a style gets a fresh record).
StyleRecord& ownStyle(CPellin& element);

// Changes the element's style record by `change`: in place when the record
// is the element's own, else on a copy that is shared again, so elements
// whose pixel fields come out the same go on sharing one record.  A
// reference into the element's record taken before does not see the change.
void restyle(CPellin& element, const auto& change) {
  SharedStyles* styles = element.style ? SharedStyles::owner(element.style) : nullptr;
  if (!styles) {
    change(ownStyle(element));
    return;
  }
  StyleRecord copy(*element.style);
  change(copy);
  element.style = styles->share(std::move(copy));
}

// The same for a change of pixel fields that `key` names in full: a change
// made before to an element of the same shared record is taken as made.
void restyle(CPellin& element, const PixelChange& key, const auto& change) {
  SharedStyles* styles = element.style ? SharedStyles::owner(element.style) : nullptr;
  if (!styles) {
    change(ownStyle(element));
    return;
  }
  if (std::shared_ptr<StyleRecord> known = styles->changed(element.style, key)) {
    element.style = std::move(known);
    return;
  }
  StyleRecord copy(*element.style);
  change(copy);
  std::shared_ptr<StyleRecord> from = std::move(element.style);
  element.style = styles->share(std::move(copy));
  styles->rememberChange(from, key, element.style);
}

}  // namespace Qorin
