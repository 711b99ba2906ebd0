// corvel-layout-dump: lays out one XHTML file with its style sheets and
// images, as the layout engine would inside a book, and prints every box
// (kind, position, size, object count, text) and the page records, then
// any broken layout invariant.
//
//   corvel-layout-dump [--root FOLDER] [--page WIDTHxHEIGHT] [--font-size PX]
//                      [--fixed-glyphs] FILE.xhtml
//
// Text is measured with the installed fonts, or with --fixed-glyphs by the
// fixed-advance renderers the golden tests use.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "corvel/glyph_source.h"
#include "fixed_glyphs.h"
#include "folder_package.h"
#include "layout_dump.h"
#include "memory_package.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::cerr << "usage: corvel-layout-dump [--root FOLDER] [--page WIDTHxHEIGHT] [--font-size PX] [--fixed-glyphs] "
               "FILE.xhtml\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path file, root;
  int width = 600, height = 800, fontSize = 17;
  bool fixedGlyphs = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      root = argv[++i];
    } else if (arg == "--page" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return usage();
    } else if (arg == "--font-size" && i + 1 < argc) {
      fontSize = std::atoi(argv[++i]);
      if (fontSize <= 0) return usage();
    } else if (arg == "--fixed-glyphs") {
      fixedGlyphs = true;
    } else if (!arg.starts_with("--") && file.empty()) {
      file = arg;
    } else {
      return usage();
    }
  }
  if (file.empty()) return usage();
  std::error_code error;
  if (!fs::is_regular_file(file, error)) {
    std::cerr << "corvel-layout-dump: cannot read " << file << "\n";
    return 1;
  }
  if (root.empty()) root = file.parent_path().empty() ? fs::path(".") : file.parent_path();

  Qorin::MemoryPackage package;
  package.baseFontSize = fontSize;
  Qorin::addFolderToPackage(root, package);
  std::u16string name = lumeno::utf8ToUtf16(fs::relative(file, root).generic_string());
  if (!package.files.contains(name)) {
    std::cerr << "corvel-layout-dump: " << file << " is not under " << root << "\n";
    return 1;
  }
  Qorin::FixedGlyphSource fixed;
  Qorin::TavikGlyphSource installed(nullptr);
  Qorin::LayoutHost host;
  host.pageWidth = width;
  host.pageHeight = height;
  host.baseFontSize = fontSize;
  host.userFontFamily = u"serif";
  host.glyphs = fixedGlyphs ? static_cast<Qorin::IGlyphSource*>(&fixed) : &installed;
  Qorin::LaidOutDocument laidOut = Qorin::layOutPackageDocument(package, name, host);
  std::cout << Qorin::dumpLayout(*laidOut.layout);
  for (const std::string& problem : Qorin::layoutProblems(*laidOut.document, *laidOut.layout, package.dictionary()))
    std::cout << "PROBLEM: " << problem << "\n";
  return 0;
}
