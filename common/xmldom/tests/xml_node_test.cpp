// Lookups on a parsed tree and the lifetime rules of node handles.
#include <gtest/gtest.h>

#include <string>

#include "tree_dump.h"

namespace lumeno {
namespace {

using testing::dumpTree;

// Checks lookups on one shared sample list, then what handles do when they are empty, copied or
// outlive their tree. The list's children are row at 0, Item at 1, ROW at 2, row at 3 and x at 4,
// and the expected positions below depend on that order. The mixed case is deliberate input for
// the name matching, and x holds two texts around a child.
constexpr const char16_t* kList = u"<list><row n='1'/><Item/><ROW n='2'/><row n='3' flag/><x>text<y/>more</x></list>";

std::u16string attributeOf(const XmlNode& node, const char16_t* name) {
  const char16_t* value = node.attribute(name);
  return value ? value : u"(null)";
}

TEST(XmlNode, FindChildMovesThePositionOnlyOnAMatch) {
  XmlNode list = XmlNode::parse(kList);
  int32_t position = 0;
  EXPECT_EQ(attributeOf(list.findChild(u"row", &position), u"n"), u"1");
  // The position becomes the index after the match: row at 0 gives 1, then ROW at 2 gives 3, so
  // passing it back continues the search.
  EXPECT_EQ(position, 1);
  EXPECT_EQ(attributeOf(list.findChild(u"row", &position), u"n"), u"2");
  EXPECT_EQ(position, 3);
  EXPECT_EQ(attributeOf(list.findChild(u"row", &position), u"n"), u"3");
  EXPECT_TRUE(list.findChild(u"row", &position).isEmpty());
  // The third match at 3 left the position at 4; the failed search looked at x and did not move
  // it.
  EXPECT_EQ(position, 4);
  EXPECT_EQ(attributeOf(list.findChild(u"ROW"), u"n"), u"1");
  EXPECT_TRUE(list.findChild(u"ro").isEmpty());
}

TEST(XmlNode, NthChildCountChildrenAndChildAt) {
  XmlNode list = XmlNode::parse(kList);
  EXPECT_EQ(list.countChildren(u"row"), 3);
  EXPECT_EQ(list.countChildren(u"none"), 0);
  // Any negative n means the last match, not a count back from the end: -5 gives the third row
  // just as -1 does.
  const struct {
    int32_t n;
    const char16_t* value;
  } cases[] = {{0, u"1"}, {1, u"2"}, {2, u"3"}, {-1, u"3"}, {-5, u"3"}};
  for (const auto& c : cases) EXPECT_EQ(attributeOf(list.nthChild(u"row", c.n), u"n"), c.value) << c.n;
  EXPECT_TRUE(list.nthChild(u"row", 3).isEmpty());
  EXPECT_TRUE(list.nthChild(u"none", -1).isEmpty());

  EXPECT_EQ(dumpTree(list.childAt(1)), "Item");
  EXPECT_TRUE(list.childAt(-1).isEmpty());
  EXPECT_TRUE(list.childAt(list.childCount()).isEmpty());
}

TEST(XmlNode, AttributesTextsAndNames) {
  XmlNode list = XmlNode::parse(kList);
  XmlNode third = list.nthChild(u"row", 2);
  EXPECT_EQ(attributeOf(third, u"N"), u"3");
  // A null value does not tell a bare attribute from a missing one; the count of 2 below shows
  // that flag is there.
  EXPECT_EQ(attributeOf(third, u"flag"), u"(null)");  // written without a value
  EXPECT_EQ(attributeOf(third, u"missing"), u"(null)");
  EXPECT_EQ(third.attributeCount(), 2);

  XmlNode x = list.findChild(u"x");
  EXPECT_EQ(std::u16string(x.text()), u"text");
  EXPECT_EQ(std::u16string(x.textAt(1)), u"more");
  EXPECT_EQ(x.textAt(2), nullptr);
  EXPECT_EQ(std::u16string(x.name()), u"x");
  EXPECT_TRUE(x.parent().sameElement(list));
  EXPECT_TRUE(list.parent().isEmpty());
  EXPECT_EQ(list.findChild(u"Item").text(), nullptr);
}

TEST(XmlNode, EmptyNodeAnswersNothing) {
  XmlNode empty;
  EXPECT_TRUE(empty.findChild(u"a").isEmpty());
  EXPECT_TRUE(empty.nthChild(u"a", 0).isEmpty());
  EXPECT_TRUE(empty.childAt(0).isEmpty());
  EXPECT_TRUE(empty.parent().isEmpty());
  EXPECT_EQ(empty.attribute(u"a"), nullptr);
  EXPECT_EQ(empty.text(), nullptr);
  EXPECT_EQ(empty.name(), nullptr);
  EXPECT_EQ(empty.countChildren(u"a"), 0);
  EXPECT_EQ(empty.childCount() + empty.textCount() + empty.attributeCount() + empty.clearSectionCount(), 0);
  EXPECT_EQ(empty.orderEntry(0), -1);
  EXPECT_EQ(empty.attributeAt(0).name, nullptr);
  EXPECT_EQ(empty.clearSectionAt(0).text, nullptr);
}

TEST(XmlNode, InnerHandleKeepsItsSubtreeAfterTheTreeIsGone) {
  XmlNode inner;
  {
    XmlNode list = XmlNode::parse(kList);
    inner = list.findChild(u"x");
  }
  // The list handle was the only one on the top element, so x loses its parent but keeps its own
  // children.
  EXPECT_TRUE(inner.parent().isEmpty());  // detached
  EXPECT_EQ(dumpTree(inner), R"(x{"text",y,"more"})");
  EXPECT_TRUE(inner.findChild(u"y").parent().sameElement(inner));
}

TEST(XmlNode, CopiesShareAndAssignmentReleases) {
  XmlNode a = XmlNode::parse(u"<a/>");
  XmlNode b = XmlNode::parse(u"<b/>");
  XmlNode copy = a;
  EXPECT_TRUE(copy.sameElement(a));
  const XmlNode& alias = copy;
  // Assigns the handle to itself through a reference; the element must survive that.
  copy = alias;
  copy = b;
  EXPECT_TRUE(copy.sameElement(b));
  // Letting go of the first element must not disturb copy, which by now shares b's.
  a = XmlNode();
  EXPECT_EQ(dumpTree(copy), "b");
}

}  // namespace
}  // namespace lumeno
