// Writing ZIP archives and book packages: the one writer of the project,
// used by `bookpack`, the sample and fixture books, the store simulator's
// files and the tests.
//
// A package is its entries in the order given, then, when there is any
// metadata, the entry "META-INF/package.ini" with the section [metadata]
// (see book_package.h for the keys).  The writer refuses what the reader
// would refuse: unsafe or duplicate entry names, names or metadata that are
// not UTF-8, keys and values that would break the metadata's lines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumeno::bookpackage {

struct Entry {
  std::string name;     // UTF-8, "/"-separated
  std::string content;  // the entry's bytes
  bool stored = false;  // no compression (an EPUB's "mimetype" must be stored)
};

// Metadata keys and values (UTF-8), written in this order.
using Metadata = std::vector<std::pair<std::string, std::string>>;

// The ZIP archive's bytes, entries in the given order, names as given;
// empty when libzip fails.  No name checks: tests use it for hostile
// archives too.
std::string makeZipArchive(const std::vector<Entry>& entries);

// The text of "META-INF/package.ini" for this metadata.  A value that would
// lose white space at its ends or a pair of enclosing quotes when read back
// is written inside one more pair of quotes.
std::string metadataText(const Metadata& metadata);

// Why these entries and metadata cannot make a package (a message naming the
// culprit), or nothing when they can.
std::optional<std::string> packageProblem(const std::vector<Entry>& entries, const Metadata& metadata);

// The package's bytes; nothing, with `error` set, when packageProblem finds
// one or the archive cannot be made.
std::optional<std::string> makeBookPackage(const std::vector<Entry>& entries, const Metadata& metadata,
                                           std::string* error);

// Makes the package and writes it to `file` atomically (the folder must
// exist); false with `error` set on failure, leaving `file` as it was.
bool writeBookPackage(const std::filesystem::path& file, const std::vector<Entry>& entries, const Metadata& metadata,
                      std::string* error);

}  // namespace lumeno::bookpackage
