// Computed style records shared between the elements of one document whose
// cascade gives the same values.  A chapter repeats a few kinds of element
// many times (the cells of a table, the paragraphs of a text), and each
// holding a record of its own made the records most of the document's
// memory.  A shared record never changes: what changes an element's style
// (the cascade again, the layout's pixel fields) works on a copy, which is
// then shared again.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "corvel/pellin.h"
#include "corvel/style_record.h"

namespace Qorin {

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

 private:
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

}  // namespace Qorin
