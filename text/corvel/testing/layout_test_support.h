// A package, a fixed-advance glyph source and a layout host wired together,
// so a test lays out markup in two lines.  Images "images/photo.png"
// (400 x 300), "images/icon.png" (20 x 20) and "images/huge.png"
// (2000 x 3000) have sizes; any other image is unsized.
#pragma once

#include <string>
#include <vector>

#include "corvel/drawables.h"
#include "fixed_glyphs.h"
#include "layout_dump.h"
#include "memory_package.h"

namespace Qorin {

struct LayoutFixture {
  LayoutFixture(int32_t pageWidth, int32_t pageHeight) {
    host.pageWidth = pageWidth;
    host.pageHeight = pageHeight;
    host.baseFontSize = package.baseFontSize;
    host.userFontFamily = u"serif";
    host.glyphs = &glyphs;
    package.imageSizes[u"images/photo.png"] = SIZE{400, 300};
    package.imageSizes[u"images/icon.png"] = SIZE{20, 20};
    package.imageSizes[u"images/huge.png"] = SIZE{2000, 3000};
  }
  LaidOutDocument layOut(const std::u16string& name) { return layOutPackageDocument(package, name, host); }
  // Lays out a document whose body is `body` (and whose style element holds `css`).
  LaidOutDocument layOutBody(const std::string& body, const std::string& css = "") {
    package.addFile(u"doc.xhtml",
                    "<html><head><style>body { margin: 0 } " + css + "</style></head><body>" + body + "</body></html>");
    return layOut(u"doc.xhtml");
  }

  MemoryPackage package;
  FixedGlyphSource glyphs;
  LayoutHost host;
};

// The layout's boxes of one kind, in the order they were made.
inline std::vector<IBox*> boxesOfKind(PageLayout& layout, int32_t kind) {
  std::vector<IBox*> found;
  for (auto& box : layout.boxes)
    if (box->kind == kind) found.push_back(box.get());
  return found;
}

// The layout's blocks of elements named `name`, in the order they were made.
inline std::vector<CBlockBox*> blocksNamed(PageLayout& layout, std::u16string_view name) {
  std::vector<CBlockBox*> found;
  for (IBox* box : boxesOfKind(layout, kBlockBox)) {
    auto* block = static_cast<CBlockBox*>(box);
    if (block->element && block->element->name == name) found.push_back(block);
  }
  return found;
}

// The text each line shows, its runs joined and its trailing spaces left
// off; lines that show nothing are left out.
inline std::vector<std::u16string> lineTexts(PageLayout& layout) {
  std::vector<std::u16string> lines;
  for (IBox* line : boxesOfKind(layout, kLineBox)) {
    std::u16string drawn;
    for (IBox* box : boxesOfKind(layout, kAnonymousBox)) {
      IBox* on = box->parent;
      while (on && on->kind != kLineBox) on = on->parent;
      if (on == line)
        if (const CMarothText* run = static_cast<CAnonymousBox*>(box)->text()) drawn += run->visibleText();
    }
    while (!drawn.empty() && drawn.back() == u' ') drawn.pop_back();
    if (!drawn.empty()) lines.push_back(drawn);
  }
  return lines;
}

}  // namespace Qorin
