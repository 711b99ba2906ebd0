// make-update: builds a signed update set from a folder of program files.
//
//   make-update --key PRIVATE.pem --base-url URL [--notice URL] SOURCE OUT
//
// SOURCE holds the subfolders loader/, lumeno/ and prepared/; OUT receives
// update.xml, update.xml.sig and files/, to be served at URL (the update
// server's "/pc" folder, e.g. https://update.example.com/pc).
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "updateset/update_set.h"

namespace {

int usage() {
  std::cerr << "usage: make-update --key PRIVATE.pem --base-url URL [--notice URL] SOURCE OUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  lumeno::updateset::UpdateSetOptions options;
  std::vector<std::string_view> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--key" && hasValue) {
      options.signingKey = argv[++i];
    } else if (argument == "--base-url" && hasValue) {
      options.baseUrl = argv[++i];
    } else if (argument == "--notice" && hasValue) {
      options.noticeUrl = argv[++i];
    } else if (argument.starts_with("--")) {
      return usage();
    } else {
      folders.push_back(argument);
    }
  }
  if (folders.size() != 2 || options.signingKey.empty() || options.baseUrl.empty()) return usage();
  while (options.baseUrl.ends_with('/')) options.baseUrl.pop_back();
  options.source = folders[0];
  options.out = folders[1];
  if (const std::string error = lumeno::updateset::writeUpdateSet(options); !error.empty()) {
    std::cerr << "make-update: " << error << "\n";
    return 1;
  }
  return 0;
}
