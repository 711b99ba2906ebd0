// The layout dump and the invariant checks.
#include "layout_dump.h"

#include <set>
#include <sstream>

#include "corvel/layout_queries.h"
#include "corvel/object_counting.h"
#include "corvel/pellin.h"
#include "memory_package.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// Escapes after the conversion to UTF-8. Testing single bytes is enough, because the bytes of a
// multi-byte character are all 0x80 or above and cannot equal a quote or backslash. Line breaks in
// the text pass through unescaped.
std::string quoted(const std::u16string& text) {
  std::string out = "\"";
  for (char c : lumeno::utf16ToUtf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Counts the parent links up to the root, so a box without a parent has depth 0, whether it is a
// root or was cut from its line.
int depthOf(const IBox* box) {
  int depth = 0;
  for (const IBox* up = box->parent; up; up = up->parent) ++depth;
  return depth;
}

// A box made for no element prints as "-".
std::string elementName(const CPellin* element) { return element ? lumeno::utf16ToUtf8(element->name) : "-"; }

void dumpBox(std::ostream& out, IBox& box, size_t index) {
  // Two spaces a level plus one separator: a box at depth 2 has five spaces after its index.
  out << index << std::string(size_t(depthOf(&box)) * 2 + 1, ' ');
  const BoxSize& size = *box.getBoxSize();
  switch (box.kind) {
    case kBlockBox: {
      auto& block = static_cast<CBlockBox&>(box);
      out << "block <" << elementName(block.element) << "> at " << box.x << "," << box.y << " size " << size.width
          << "x" << size.height << " content " << block.contentWidth;
      // Float, flags and counter are printed just when they differ from their defaults, which
      // keeps ordinary block lines short.
      if (block.floatCode) out << " float " << block.floatCode;
      if (block.flags) out << " flags " << int(block.flags);
      if (block.listCounter != kNoListCounter) out << " counter " << block.listCounter;
      break;
    }
    case kLineBox: {
      auto& line = static_cast<CLineBox&>(box);
      out << "line at " << box.x << "," << box.y << " size " << size.width << "x" << size.height << " ascent "
          << line.largestAscent << " objects " << line.getObjectCount();
      if (line.forcedBreak) out << " forced";
      // A line is marked when its natural end is missing, so the unmarked lines are those that
      // ended by themselves.
      if (!line.naturalEnd) out << " wrapped";
      break;
    }
    case kInlineBox: {
      auto& inlineBox = static_cast<CInlineBox&>(box);
      out << "inline <" << elementName(inlineBox.element) << "> at " << box.x << "," << box.y << " size " << size.width
          << "x" << size.height << " objects " << inlineBox.getObjectCount();
      if (inlineBox.splitState) out << " split " << int(inlineBox.splitState);
      break;
    }
    case kAnonymousBox: {
      auto& anonymous = static_cast<CAnonymousBox&>(box);
      out << (anonymous.image() ? "image" : "text") << " at " << box.x << "," << box.y << " size " << size.width << "x"
          << size.height << " objects " << anonymous.objectCount;
      if (const CMarothText* text = anonymous.text()) out << " " << quoted(text->text);
      if (const CMarothImage* image = anonymous.image()) out << " src " << quoted(image->element->rare().src);
      if (!anonymous.link.empty()) out << " link " << quoted(anonymous.link);
      // Such a box is still in the layout's box list and keeps its index, but its missing parent
      // puts it at depth 0 in the dump. The note tells it apart from a real root.
      if (!box.parent) out << " (cut from its line)";
      break;
    }
  }
  out << "\n";
}

}  // namespace

LaidOutDocument layOutPackageDocument(MemoryPackage& package, const std::u16string& name, LayoutHost& host) {
  LaidOutDocument result;
  result.document = package.loadDocument(name);
  if (!result.document) return result;
  // The host keeps a pointer into the package, so the package must outlive further use of the
  // host. It is set before layoutDocument, which receives the host.
  host.dictionary = &package.dictionary();
  result.layout = std::make_unique<PageLayout>(host.pageWidth, host.pageHeight);
  layoutDocument(host, *result.document, *result.layout);
  return result;
}

std::string dumpLayout(PageLayout& layout) {
  std::ostringstream out;
  for (size_t i = 0; i < layout.boxes.size(); ++i) dumpBox(out, *layout.boxes[i], i);
  for (int32_t n = 0; n < layout.pageCount(); ++n) {
    const PageRecord& page = *layout.pages[size_t(n)];
    // The box range is half-open: "boxes 0-12" means boxes 0 to 11, and the next page starts at
    // 12. The objects are printed as first index "+" count.
    out << "page " << n << " top " << page.top << " bottom " << page.bottom << " boxes " << page.firstBox << "-"
        << layout.pageEndBox(n) << " objects " << layout.objectIndexOfPage(n) << "+" << layout.objectCountOfPage(n);
    for (const std::unique_ptr<CBlockBox>& clone : page.clones) out << " clone <" << elementName(clone->element) << ">";
    out << "\n";
  }
  return out.str();
}

// Gathers the failures of all the checks instead of stopping at the first. The object total is
// reached in three ways, from the page records, from the boxes and from the document's nodes, so a
// disagreement shows which side drifted. The later checks cover the page ranges and then the
// offset conversions.
std::vector<std::string> layoutProblems(const RenderDocument& document, PageLayout& layout,
                                        const CHtmlDictionary& dictionary) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& text) { problems.push_back(text); };

  NodeObjectWalker walker(dictionary);
  int32_t kept = 0;
  // One walker visits the nodes in document order, and the sum of its results is the node side of
  // the object count.
  for (const std::unique_ptr<IPellin>& node : document.nodes) kept += walker.visit(*node);
  int32_t boxObjects = 0, boxBytes = 0;
  walkObjectBoxes(layout, 0, layout.boxCount(), 0, [&](const CAnonymousBox& box, int32_t) {
    boxObjects += box.objectCount;
    boxBytes += box.utf8Length;
    if (const CMarothText* text = box.text()) {
      // A text box has one object for each UTF-16 unit, while its byte length is that of the UTF-8
      // form: "é" is one object and two bytes.
      if (int32_t(text->text.size()) != box.objectCount) problem("text box objects differ from its text");
      if (utf8Length(text->text) != box.utf8Length) problem("text box UTF-8 length differs from its text");
    }
    return true;
  });
  if (layout.totalObjects() != boxObjects)
    problem("page objects " + std::to_string(layout.totalObjects()) + " != box objects " + std::to_string(boxObjects));
  if (kept != boxObjects)
    problem("kept lengths " + std::to_string(kept) + " != box objects " + std::to_string(boxObjects));
  // Asking for the page after the last gives the end of the document, which is the total number of
  // bytes.
  if (layout.utf8IndexOfPage(layout.pageCount()) != boxBytes) problem("page UTF-8 bytes != box bytes");

  // Together the range checks prove that the pages split the box list without gaps or overlaps:
  // the first starts at 0, every end is the next start, and the last end is the box count.
  if (layout.pageCount() < 1 || layout.pageFirstBox(0) != 0) problem("the first page does not start at box 0");
  for (int32_t n = 0; n < layout.pageCount(); ++n) {
    if (layout.pageFirstBox(n) >= layout.pageEndBox(n)) problem("page " + std::to_string(n) + " has no boxes");
    if (n + 1 < layout.pageCount()) {
      if (layout.pageEndBox(n) != layout.pageFirstBox(n + 1)) problem("page " + std::to_string(n) + " end != next");
      if (layout.pages[size_t(n)]->top > layout.pages[size_t(n + 1)]->top)
        problem("page " + std::to_string(n + 1) + " starts above its predecessor");
    }
  }
  // Without the guard an empty layout would be asked for page -1; the check above has already
  // reported that case.
  if (layout.pageCount() > 0 && layout.pageEndBox(layout.pageCount() - 1) != layout.boxCount())
    problem("the last page does not end at the last box");

  const int32_t total = layout.totalObjects();
  std::set<int32_t> images;
  walkObjectBoxes(layout, 0, layout.boxCount(), 0, [&](const CAnonymousBox& box, int32_t first) {
    // A box without text is taken for an image and remembered by its first object index, since the
    // round trip below treats these indexes differently.
    if (!box.text()) images.insert(first);
    return true;
  });
  // Samples about 200 indexes, so that long documents stay quick to check. A total of 1000 gives a
  // stride of 5, and below 400 every index is tested. The minimum of 1 keeps the loop moving when
  // the division gives 0.
  const int32_t stride = std::max(1, total / 200);
  for (int32_t index = 0; index <= total; index += stride) {
    int32_t offset = utf8OffsetOfObject(layout, index);
    int32_t back = objectOfUtf8Offset(layout, offset);
    // An image's index converts to the offset after it, which reads as a later object.
    if (images.contains(index)) {
      if (back <= index) problem("image " + std::to_string(index) + " converts backwards");
      continue;
    }
    // The second unit of a surrogate pair shares its bytes with the first.
    if (back != index && back != index + 1) problem("object " + std::to_string(index) + " does not round-trip");
    // The answer index + 1 was accepted above for surrogate pairs, so its offset is not held to
    // equality here.
    if (utf8OffsetOfObject(layout, back) != offset && back != index + 1)
      problem("UTF-8 offset " + std::to_string(offset) + " does not round-trip");
  }
  // The sampling can step over the last index: with a total of 1001 the stride is 5 and the loop
  // stops at 1000. The end is therefore checked by itself.
  if (utf8OffsetOfObject(layout, total) != boxBytes) problem("the end object is not at the end byte");
  return problems;
}

}  // namespace Qorin
