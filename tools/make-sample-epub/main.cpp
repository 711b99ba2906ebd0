// Writes the project's sample EPUB, or a large generated one, to a file (the
// books themselves are made in testing/samplebooks):
//   make-sample-epub OUT.epub
//   make-sample-epub --large CHAPTERS PARAGRAPHS OUT.epub
//   make-sample-epub --novel CHAPTERS OUT.epub
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/atomic_file.h"
#include "sample_books/sample_epub.h"

int main(int argc, char** argv) {
  std::string bytes;
  const char* out = nullptr;
  // argc includes the program's own name, so a lone output path makes 2. The count is tested
  // before the switch, so a single argument is taken as the path whatever it says.
  if (argc == 2) {
    bytes = lumeno::samples::makeSampleEpub();
    out = argv[1];
  } else if (argc == 5 && std::string(argv[1]) == "--large") {
    // atoi gives 0 for text that does not start with a number, so "abc" fails the lower bound
    // below and ends with exit code 2.
    int chapters = std::atoi(argv[2]), paragraphs = std::atoi(argv[3]);
    if (chapters < 1 || chapters > 10000 || paragraphs < 1 || paragraphs > 100000) {
      std::fprintf(stderr, "make-sample-epub: chapters 1..10000, paragraphs 1..100000\n");
      return 2;
    }
    bytes = lumeno::samples::makeLargeEpub(chapters, paragraphs);
    out = argv[4];
  } else if (argc == 4 && std::string(argv[1]) == "--novel") {
    int chapters = std::atoi(argv[2]);
    if (chapters < 1 || chapters > 10000) {
      std::fprintf(stderr, "make-sample-epub: chapters 1..10000\n");
      return 2;
    }
    bytes = lumeno::samples::makeNovelEpub(chapters);
    out = argv[3];
  } else {
    std::fprintf(stderr,
                 "usage: make-sample-epub OUT.epub | make-sample-epub --large CHAPTERS PARAGRAPHS OUT.epub | "
                 "make-sample-epub --novel CHAPTERS OUT.epub\n");
    return 2;
  }
  // Checked before writing, so a failed build leaves a file already at the output path untouched.
  // Every branch that gets this far has set out.
  if (bytes.empty()) {
    std::fprintf(stderr, "make-sample-epub: the archive could not be made\n");
    return 1;
  }
  if (!lumeno::writeFileAtomically(out, bytes)) {
    std::fprintf(stderr, "make-sample-epub: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
