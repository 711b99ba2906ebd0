// The element record behind an XmlNode handle, shared by the handle code and
// the parser.  Nothing outside this module sees it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xmldom/xml_events.h"
#include "xmldom/xml_node.h"

namespace lumeno {

struct XmlClearSection {
  std::u16string text;  // never empty: empty sections are not stored
  const char16_t* openTag;
  const char16_t* closeTag;
};

// What most elements of a long book never have, kept apart so that each of
// its millions of paragraphs pays one pointer for them.
struct XmlNodeRarities {
  std::vector<XmlClearSection> clearSections;
  std::vector<XmlAttribute> attributes;
  // index * 4 + XmlOrderKind; empty while every item is of one kind, whose
  // list is then the order.
  std::vector<int32_t> order;
};

struct XmlNodeRecord {
  std::optional<std::u16string> name;  // none only for the unnamed top node
  bool isDeclaration = false;
  int32_t referenceCount = 1;
  XmlNodeRecord* parent = nullptr;       // not counted
  std::vector<XmlNodeRecord*> children;  // each holds one counted reference
  std::vector<std::u16string> texts;
  std::unique_ptr<XmlNodeRarities> rarities;  // made at the first rare item

  const std::vector<XmlClearSection>& clearSections() const { return rare().clearSections; }
  const std::vector<XmlAttribute>& attributes() const { return rare().attributes; }
  const std::vector<int32_t>& order() const { return rare().order; }
  XmlNodeRarities& rareForWriting() {
    if (!rarities) rarities = std::make_unique<XmlNodeRarities>();
    return *rarities;
  }

 private:
  const XmlNodeRarities& rare() const {
    static const XmlNodeRarities kNone;
    return rarities ? *rarities : kNone;
  }
};

constexpr int32_t orderEntryOf(size_t index, XmlOrderKind kind) { return int32_t(index) * 4 + int32_t(kind); }

size_t orderCountOf(const XmlNodeRecord& record);
int32_t orderEntryAt(const XmlNodeRecord& record, size_t index);
// Places the item just added to the end of its kind's list in the order.
void appendToOrder(XmlNodeRecord& record, XmlOrderKind kind);

// Drops one reference and frees the record (and, recursively, children no
// handle still holds) when it was the last.
void releaseRecord(XmlNodeRecord* record);

}  // namespace lumeno
