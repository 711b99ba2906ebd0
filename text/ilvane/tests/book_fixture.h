// Test books for the reader: an in-memory host that serves package entries
// through the read-file callback and records what it is told, and a reader
// opened over a list of spine items whose documents are fake-engine scripts
// (see fake_engine/fake_engine.h), with no XML involved.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "ilvane/epub_reader.h"

namespace ilvane::testing {

// Serves `files` by package path, and their sizes without reading them; a
// missing path is refused.
struct Host {
  std::map<std::u16string, std::string> files;
  std::vector<std::u16string> released;
  int readCount = 0;
  std::vector<std::u16string> readPaths;  // in the order asked

  // Settings with this host's callbacks, a 600 x 100 page and "10px" type,
  // so the fake engine puts 10 objects on a page.
  EpubReaderSettings settings();
};

struct SpineEntry {
  std::u16string href;          // manifest href, relative to "OEBPS/"
  std::string script;           // document served for it; empty = the host refuses it
  std::u16string properties{};  // the itemref's properties
};

// A reader over the package "OEBPS/content.opf" with one spine item per
// entry, served by its own host; freed with the object.
class TestBook {
 public:
  explicit TestBook(const std::vector<SpineEntry>& spine);
  ~TestBook();
  TestBook(const TestBook&) = delete;
  TestBook& operator=(const TestBook&) = delete;

  EpubReader* reader() const { return reader_; }
  Host& host() { return host_; }

 private:
  Host host_;
  EpubReader* reader_ = nullptr;
};

}  // namespace ilvane::testing
