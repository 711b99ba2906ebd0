// The XmlNode handle: reference counting, release of detached subtrees, and
// the read-only queries the readers of package documents, replies and the
// update manifest walk a tree with.
#include <string_view>

#include "platform/text.h"
#include "xml_node_record.h"

namespace lumeno {

// The decrement sits in the condition, so each call on a non-null record drops exactly one
// reference, and the call that brings it to zero goes on to free. The recursion goes one level
// deeper for each tree level it frees.
void releaseRecord(XmlNodeRecord* record) {
  if (!record || --record->referenceCount > 0) return;
  // A child still held by some handle survives as a detached tree.
  for (XmlNodeRecord* child : record->children) {
    // The parent pointer is not counted and would dangle once this record is deleted. It is
    // cleared before the release, which may free the child.
    child->parent = nullptr;
    releaseRecord(child);
  }
  delete record;
}

namespace {

size_t itemsOf(const XmlNodeRecord& record, XmlOrderKind kind) {
  switch (kind) {
    case XmlOrderKind::Child:
      return record.children.size();
    case XmlOrderKind::Text:
      return record.texts.size();
    case XmlOrderKind::ClearSection:
      return record.clearSections().size();
  }
  return 0;
}

constexpr XmlOrderKind kItemKinds[] = {XmlOrderKind::Child, XmlOrderKind::Text, XmlOrderKind::ClearSection};

// The kind of every item of a record that keeps no order list.
XmlOrderKind soleKind(const XmlNodeRecord& record) {
  // Only meaningful while at most one list has items, which appendToOrder ensures by starting an
  // order list at the second kind. An empty record falls through to Child.
  for (XmlOrderKind kind : kItemKinds)
    if (itemsOf(record, kind) > 0) return kind;
  return XmlOrderKind::Child;
}

}  // namespace

size_t orderCountOf(const XmlNodeRecord& record) {
  if (!record.order().empty()) return record.order().size();
  return record.children.size() + record.texts.size() + record.clearSections().size();
}

// Without an order list, position and list index are the same: index 2 gives 8 plus the kind's
// value. The index is not checked here, so callers keep it below orderCountOf.
int32_t orderEntryAt(const XmlNodeRecord& record, size_t index) {
  return record.order().empty() ? orderEntryOf(index, soleKind(record)) : record.order()[index];
}

// Call this after the item is in its list, since the new item's index is taken as the count less
// one. With two texts and then a first child, the counts are 1 and 3, so texts 0 and 1 are written
// out, then child 0.
void appendToOrder(XmlNodeRecord& record, XmlOrderKind kind) {
  const size_t ofKind = itemsOf(record, kind);
  if (record.order().empty()) {
    if (ofKind == orderCountOf(record)) return;
    // The first item of a second kind: the items so far, all of one other
    // kind, come first.
    for (XmlOrderKind earlier : kItemKinds)
      if (earlier != kind)
        for (size_t i = 0; i < itemsOf(record, earlier); ++i)
          record.rareForWriting().order.push_back(orderEntryOf(i, earlier));
  }
  record.rareForWriting().order.push_back(orderEntryOf(ofKind - 1, kind));
}

// Takes over a reference the caller already owns, such as the count of 1 a new record starts with.
// For a record owned elsewhere use share, which adds one.
XmlNode::XmlNode(XmlNodeRecord* record) : record_(record) {}

XmlNode XmlNode::share(XmlNodeRecord* record) {
  if (record) ++record->referenceCount;
  return XmlNode(record);
}

XmlNode::XmlNode(const XmlNode& other) : record_(other.record_) {
  if (record_) ++record_->referenceCount;
}

XmlNode& XmlNode::operator=(const XmlNode& other) {
  if (this != &other) {
    XmlNodeRecord* previous = record_;
    record_ = other.record_;
    if (record_) ++record_->referenceCount;
    releaseRecord(previous);
  }
  return *this;
}

XmlNode::~XmlNode() { releaseRecord(record_); }

const char16_t* XmlNode::name() const { return record_ && record_->name ? record_->name->c_str() : nullptr; }
bool XmlNode::isDeclaration() const { return record_ && record_->isDeclaration; }
// A child does not keep its parent alive: once the parent record is freed, this returns an empty
// handle.
XmlNode XmlNode::parent() const { return record_ ? share(record_->parent) : XmlNode(); }

// These counts are 0 for an empty handle, so the range checks below also guard against a null
// record.
int32_t XmlNode::childCount() const { return record_ ? int32_t(record_->children.size()) : 0; }
int32_t XmlNode::textCount() const { return record_ ? int32_t(record_->texts.size()) : 0; }
int32_t XmlNode::clearSectionCount() const { return record_ ? int32_t(record_->clearSections().size()) : 0; }
int32_t XmlNode::attributeCount() const { return record_ ? int32_t(record_->attributes().size()) : 0; }
int32_t XmlNode::orderCount() const { return record_ ? int32_t(orderCountOf(*record_)) : 0; }

XmlNode XmlNode::childAt(int32_t index) const {
  if (index < 0 || index >= childCount()) return XmlNode();
  return share(record_->children[size_t(index)]);
}

// On a match, position moves one past it, so repeated calls walk all matches: for a, b, a it
// becomes 1, then 3. A miss leaves it unchanged.
XmlNode XmlNode::findChild(const char16_t* name, int32_t* position) const {
  if (!record_ || !name) return XmlNode();
  const std::u16string_view wanted(name);
  for (int32_t i = position ? *position : 0; i >= 0 && i < childCount(); ++i) {
    XmlNodeRecord* child = record_->children[size_t(i)];
    if (child->name && equalsIgnoreCase(*child->name, wanted)) {
      if (position) *position = i + 1;
      return share(child);
    }
  }
  return XmlNode();
}

XmlNode XmlNode::nthChild(const char16_t* name, int32_t n) const {
  if (!record_ || !name) return XmlNode();
  // Any negative n means the last match; -2 does not mean the one before it.
  if (n < 0) {
    const std::u16string_view wanted(name);
    for (int32_t i = childCount() - 1; i >= 0; --i) {
      XmlNodeRecord* child = record_->children[size_t(i)];
      if (child->name && equalsIgnoreCase(*child->name, wanted)) return share(child);
    }
    return XmlNode();
  }
  int32_t position = 0;
  XmlNode found;
  // Each pass resumes after the previous match. Too few matches leave found empty.
  for (int32_t i = 0; i <= n; ++i) {
    found = findChild(name, &position);
    if (found.isEmpty()) break;
  }
  return found;
}

int32_t XmlNode::countChildren(const char16_t* name) const {
  if (!record_ || !name) return 0;
  const std::u16string_view wanted(name);
  int32_t count = 0;
  for (XmlNodeRecord* child : record_->children)
    if (child->name && equalsIgnoreCase(*child->name, wanted)) ++count;
  return count;
}

// The first of duplicate names wins. Null means either no such attribute or one written without a
// value; an empty quoted value gives an empty string.
const char16_t* XmlNode::attribute(const char16_t* name) const {
  if (!record_ || !name) return nullptr;
  const std::u16string_view wanted(name);
  for (const XmlAttribute& attribute : record_->attributes())
    if (equalsIgnoreCase(attribute.name, wanted)) return attribute.value ? attribute.value->c_str() : nullptr;
  return nullptr;
}

XmlAttributeView XmlNode::attributeAt(int32_t index) const {
  if (index < 0 || index >= attributeCount()) return {};
  const XmlAttribute& attribute = record_->attributes()[size_t(index)];
  return {attribute.name.c_str(), attribute.value ? attribute.value->c_str() : nullptr};
}

const char16_t* XmlNode::text() const { return textAt(0); }

const char16_t* XmlNode::textAt(int32_t index) const {
  if (index < 0 || index >= textCount()) return nullptr;
  return record_->texts[size_t(index)].c_str();
}

XmlClearSectionView XmlNode::clearSectionAt(int32_t index) const {
  if (index < 0 || index >= clearSectionCount()) return {};
  const XmlClearSection& section = record_->clearSections()[size_t(index)];
  // The tags point to the parser's constants, but the text lives only as long as the record.
  return {section.text.c_str(), section.openTag, section.closeTag};
}

int32_t XmlNode::orderEntry(int32_t index) const {
  // Real entries are never negative, so -1 is unambiguous. An entry splits into entry >> 2 for the
  // index and entry & 3 for the kind.
  if (index < 0 || index >= orderCount()) return -1;
  return orderEntryAt(*record_, size_t(index));
}

}  // namespace lumeno
