// corvel-dump: parses one XHTML file with its style sheets, as the layout
// engine would inside a book, and prints every node with its element codes
// and the key fields of its computed style.
//
//   corvel-dump [--root FOLDER] [--base-font-size PX] FILE.xhtml
//
// Every file under the root (default: the file's folder) is the package the
// document reads its style sheets, fonts and images from; PNG images get
// their pixel size from their header.
#include <filesystem>
#include <iostream>
#include <string>

#include "document_dump.h"
#include "folder_package.h"
#include "memory_package.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::cerr << "usage: corvel-dump [--root FOLDER] [--base-font-size PX] FILE.xhtml\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path file, root;
  int baseFontSize = 17;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc)
      root = argv[++i];
    else if (arg == "--base-font-size" && i + 1 < argc)
      baseFontSize = std::atoi(argv[++i]);
    else if (!arg.starts_with("--") && file.empty())
      file = arg;
    else
      return usage();
  }
  if (file.empty()) return usage();
  std::error_code error;
  if (!fs::is_regular_file(file, error)) {
    std::cerr << "corvel-dump: cannot read " << file << "\n";
    return 1;
  }
  if (root.empty()) root = file.parent_path().empty() ? fs::path(".") : file.parent_path();

  Qorin::MemoryPackage package;
  package.baseFontSize = baseFontSize;
  Qorin::addFolderToPackage(root, package);
  std::u16string name = lumeno::utf8ToUtf16(fs::relative(file, root).generic_string());
  if (!package.files.contains(name)) {
    std::cerr << "corvel-dump: " << file << " is not under " << root << "\n";
    return 1;
  }
  std::unique_ptr<Qorin::RenderDocument> document = package.loadDocument(name);
  std::cout << Qorin::dumpDocument(*document, package);
  return 0;
}
