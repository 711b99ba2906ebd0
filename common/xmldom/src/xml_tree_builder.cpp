// XmlNode::parse: the node tree built from the parser's events, and the
// choice of the node a caller asked for.
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "xml_node_record.h"

namespace lumeno {

namespace {

bool isComment(const char16_t* openTag) { return std::u16string_view(openTag) == u"<!--"; }

// Builds records below a top record, one level per open element.
class XmlTreeBuilder : public XmlEventSink {
 public:
  explicit XmlTreeBuilder(XmlNodeRecord* top) : open_{top} {}

  void elementStarted(std::u16string_view name, bool isDeclaration) override {
    XmlNodeRecord* node = open_.back();
    auto* child = new XmlNodeRecord;
    child->name.emplace(name);
    child->isDeclaration = isDeclaration;
    child->parent = node;
    node->children.push_back(child);
    appendToOrder(*node, XmlOrderKind::Child);
    open_.push_back(child);
  }

  void attributeRead(XmlAttribute& attribute) override {
    open_.back()->rareForWriting().attributes.push_back(std::move(attribute));
  }

  // A comment between two texts is dropped and the texts joined, so a
  // comment inside a value does not split it.
  void textRead(std::u16string_view text) override {
    XmlNodeRecord& node = *open_.back();
    const std::vector<int32_t>& order = node.order();
    const auto kindOf = [](int32_t entry) { return XmlOrderKind(entry & 3); };
    if (order.size() >= 2 && kindOf(order.back()) == XmlOrderKind::ClearSection &&
        isComment(node.clearSections()[size_t(order.back() >> 2)].openTag) &&
        kindOf(order[order.size() - 2]) == XmlOrderKind::Text) {
      XmlNodeRarities& rarities = node.rareForWriting();
      rarities.clearSections.erase(rarities.clearSections.begin() + (rarities.order.back() >> 2));
      rarities.order.pop_back();
      node.texts[size_t(rarities.order.back() >> 2)] += text;
    } else {
      node.texts.emplace_back(text);
      appendToOrder(node, XmlOrderKind::Text);
    }
  }

  void clearSectionRead(std::u16string_view text, const char16_t* openTag, const char16_t* closeTag) override {
    XmlNodeRecord& node = *open_.back();
    node.rareForWriting().clearSections.push_back({std::u16string(text), openTag, closeTag});
    appendToOrder(node, XmlOrderKind::ClearSection);
  }

  void elementEnded() override {
    XmlNodeRecord* node = open_.back();
    open_.pop_back();
    node->children.shrink_to_fit();
    node->texts.shrink_to_fit();
    if (!node->rarities) return;
    node->rarities->clearSections.shrink_to_fit();
    node->rarities->attributes.shrink_to_fit();
    node->rarities->order.shrink_to_fit();
  }

 private:
  std::vector<XmlNodeRecord*> open_;
};

}  // namespace

XmlNode XmlNode::parse(const char16_t* text, const char16_t* rootTag, XmlDeepElements deep) {
  XmlParseOptions options;
  options.deep = deep;
  return parse(text, rootTag, options);
}

XmlNode XmlNode::parse(const char16_t* text, const char16_t* rootTag, const XmlParseOptions& options) {
  XmlNode top(new XmlNodeRecord);
  XmlTreeBuilder builder(top.record_);
  if (!readXmlEvents(text, options, builder)) return XmlNode();

  XmlNode current = top;
  const XmlNodeRecord& topRecord = *top.record_;
  if (topRecord.children.size() == 1 && topRecord.texts.empty() && !topRecord.rarities) {
    current = share(topRecord.children.front());
    top = XmlNode();  // frees the top record and detaches its only element
  }
  if (rootTag && *rootTag && (!current.name() || !equalsIgnoreCase(current.name(), rootTag)))
    return current.findChild(rootTag);
  return current;
}

}  // namespace lumeno
