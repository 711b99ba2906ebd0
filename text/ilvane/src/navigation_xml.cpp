// The navigation document gives the title and authors as the publisher
// wants them shown and the table of contents as a tree of points.
#include "navigation_xml.h"

#include <cstdio>

#include "xml_text.h"

namespace ilvane {
namespace {

using lumeno::XmlNode;

// The first text of the element's text child.
std::u16string textOf(const XmlNode& element) { return firstText(element.findChild(u"text")); }

std::u16string_view nameOf(const XmlNode& node) { return node.name() ? node.name() : u""; }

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
    std::u16string_view name = nameOf(child);
    if (name == u"navLabel") {
      point.labels.push_back(textOf(child));
    } else if (name == u"content") {
      point.contentSource = attributeText(child, u"src");
    } else if (name == u"navPoint") {
      point.children.push_back(readPoint(child));
      point.descendantCount += 1 + point.children.back().descendantCount;
    }
  }
  return point;
}

}  // namespace

void readNavigation(const std::u16string& text, Navigation& navigation) {
  // A table of contents nested beyond what the model reads still gives its
  // upper levels, rather than no contents at all.
  XmlNode root = XmlNode::parse(text.c_str(), u"ncx", lumeno::XmlDeepElements::Drop);
  XmlNode head = root.findChild(u"head");
  if (head.childCount() == 0) std::puts("head count == 0");
  navigation.title = textOf(root.findChild(u"docTitle"));
  // The authors in order, in one pass over the root's children (any letter case).
  int32_t position = 0;
  for (XmlNode author = root.findChild(u"docAuthor", &position); !author.isEmpty();
       author = root.findChild(u"docAuthor", &position)) {
    navigation.authors.push_back(textOf(author));
  }
  XmlNode map = root.findChild(u"navMap");
  for (int32_t i = 0; i < map.childCount(); ++i) {
    XmlNode child = map.childAt(i);
    if (nameOf(child) != u"navPoint") continue;
    navigation.points.push_back(readPoint(child));
    navigation.pointCount += 1 + navigation.points.back().descendantCount;
  }
}

}  // namespace ilvane
