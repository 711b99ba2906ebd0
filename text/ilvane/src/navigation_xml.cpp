// The navigation document gives the title and authors as the publisher
// wants them shown and the table of contents as a tree of points.
#include "navigation_xml.h"

#include <cstdio>

#include "platform/text.h"
#include "xml_names.h"
#include "xml_text.h"

namespace ilvane {
namespace {

using lumeno::XmlNode;

// The first text of the element's text child.
std::u16string textOf(const XmlNode& element) { return firstText(findElement(element, kNcx, u"text")); }

NavPoint readPoint(const XmlNode& element) {
  NavPoint point{attributeText(element, u"id"),
                 attributeText(element, u"class"),
                 attributeText(element, u"playOrder"),
                 {},
                 u"",
                 {},
                 0};
  for (int32_t i = 0; i < element.childCount(); ++i) {
    XmlNode child = element.childAt(i);
    if (isElement(child, kNcx, u"navLabel")) {
      point.labels.push_back(textOf(child));
    } else if (isElement(child, kNcx, u"content")) {
      point.contentSource = attributeText(child, u"src");
    } else if (isElement(child, kNcx, u"navPoint")) {
      point.children.push_back(readPoint(child));
      point.descendantCount += 1 + point.children.back().descendantCount;
    }
  }
  return point;
}

// Every text inside the element in document order, as one string; a
// picture counts as its alternative text, so an entry that is a picture
// still has a label to list.
void appendAllText(const XmlNode& element, std::u16string& out) {
  if (isElement(element, kXhtml, u"img")) {
    out += attributeText(element, u"alt");
    return;
  }
  for (int32_t i = 0, count = element.orderCount(); i < count; ++i) {
    const int32_t entry = element.orderEntry(i);
    const auto kind = lumeno::XmlOrderKind(entry % 4);
    if (kind == lumeno::XmlOrderKind::Text) {
      if (const char16_t* text = element.textAt(entry / 4)) out += text;
    } else if (kind == lumeno::XmlOrderKind::Child) {
      appendAllText(element.childAt(entry / 4), out);
    }
  }
}

bool isTocNav(const XmlNode& element) {
  if (!isElement(element, kXhtml, u"nav")) return false;
  std::u16string types = u" " + attributeText(element, u"epub:type") + u" ";
  return types.find(u" toc ") != std::u16string::npos;
}

XmlNode findTocNav(const XmlNode& element) {
  if (isTocNav(element)) return element;
  for (int32_t i = 0; i < element.childCount(); ++i) {
    XmlNode found = findTocNav(element.childAt(i));
    if (!found.isEmpty()) return found;
  }
  return XmlNode();
}

// The entries of one `ol`: each `li` gives its `a` (or, for a heading
// without a target, its `span`) and the entries of its own `ol`.
std::vector<NavPoint> readNavList(const XmlNode& list, const std::u16string& folder) {
  std::vector<NavPoint> points;
  int32_t itemPosition = 0;
  for (XmlNode item = findElement(list, kXhtml, u"li", &itemPosition); !item.isEmpty();
       item = findElement(list, kXhtml, u"li", &itemPosition)) {
    NavPoint point;
    XmlNode label = findElement(item, kXhtml, u"a");
    if (label.isEmpty()) label = findElement(item, kXhtml, u"span");
    std::u16string text;
    appendAllText(label, text);
    point.labels.push_back(collapsedWhiteSpace(text));
    if (std::u16string href = attributeText(label, u"href"); !href.empty())
      point.contentSource = resolvePackagePath(folder, href);
    point.children = readNavList(findElement(item, kXhtml, u"ol"), folder);
    for (const NavPoint& child : point.children) point.descendantCount += 1 + child.descendantCount;
    points.push_back(std::move(point));
  }
  return points;
}

}  // namespace

void readNavDocument(const std::u16string& text, const std::u16string& folder, Navigation& navigation) {
  lumeno::XmlParseOptions options;
  options.keepWhitespace = true;  // labels keep the spaces between their inline elements
  options.deep = lumeno::XmlDeepElements::Drop;
  XmlNode document = XmlNode::parse(text.c_str(), nullptr, options);
  XmlNode nav = findTocNav(document);
  navigation.points = readNavList(findElement(nav, kXhtml, u"ol"), folder);
  navigation.pointCount = 0;
  for (const NavPoint& point : navigation.points) navigation.pointCount += 1 + point.descendantCount;
}

void readNavigation(const std::u16string& text, Navigation& navigation) {
  // A table of contents nested beyond what the model reads still gives its
  // upper levels, rather than no contents at all.
  lumeno::XmlParseOptions options;
  options.deep = lumeno::XmlDeepElements::Drop;
  XmlNode root = parseDocumentElement(text, kNcx, u"ncx", options);
  XmlNode head = findElement(root, kNcx, u"head");
  if (head.childCount() == 0) std::puts("head count == 0");
  navigation.title = textOf(findElement(root, kNcx, u"docTitle"));
  // The authors in order, in one pass over the root's children (any letter case).
  int32_t position = 0;
  for (XmlNode author = findElement(root, kNcx, u"docAuthor", &position); !author.isEmpty();
       author = findElement(root, kNcx, u"docAuthor", &position)) {
    navigation.authors.push_back(textOf(author));
  }
  XmlNode map = findElement(root, kNcx, u"navMap");
  for (int32_t i = 0; i < map.childCount(); ++i) {
    XmlNode child = map.childAt(i);
    if (!isElement(child, kNcx, u"navPoint")) continue;
    navigation.points.push_back(readPoint(child));
    navigation.pointCount += 1 + navigation.points.back().descendantCount;
  }
}

}  // namespace ilvane
