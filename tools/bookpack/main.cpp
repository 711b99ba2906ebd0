// bookpack: writes a book package from files, or lists one.
//
//   bookpack OUT_FILE [--meta KEY=VALUE]... [--dir FOLDER]... [NAME=FILE]...
//   bookpack --list FILE
//
// Entries are written in the order given: "--dir FOLDER" adds every regular
// file below FOLDER (symbolic links are left out), sorted by path and named
// by its path relative to FOLDER; "NAME=FILE" adds one entry NAME holding
// FILE's bytes.  With any "--meta", "META-INF/package.ini" is written last.
// An entry named "mimetype" is stored uncompressed, as an EPUB needs.
// "--list" prints the entry names in order, then the metadata as
// "[metadata]" and "key=value" lines.  Exit status 0 on success, 1 when a
// file cannot be read or written or the package would be unsafe, 2 for a
// wrong command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bookpackage/book_package.h"
#include "bookpackage/package_writer.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using lumeno::bookpackage::Entry;
using lumeno::bookpackage::Metadata;

constexpr char kUsage[] =
    "usage: bookpack OUT_FILE [--meta KEY=VALUE]... [--dir FOLDER]... [NAME=FILE]...\n"
    "       bookpack --list FILE\n";

int fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "bookpack: %s\n", message.c_str());
  return status;
}

bool readWholeFile(const fs::path& file, std::string& bytes) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  if (!in && !in.eof()) return false;
  bytes = content.str();
  return true;
}

Entry makeEntry(std::string name, std::string content) {
  bool stored = name == "mimetype";
  return {std::move(name), std::move(content), stored};
}

// Every regular file below `folder`, sorted by its "/"-separated relative path.
bool addFolder(const fs::path& folder, std::vector<Entry>& entries, std::string& error) {
  std::error_code code;
  if (!fs::is_directory(folder, code)) {
    error = "not a folder: " + folder.string();
    return false;
  }
  std::vector<std::pair<std::string, fs::path>> files;
  for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (it->is_regular_file(code) && !it->is_symlink(code))
      files.emplace_back(it->path().lexically_relative(folder).generic_string(), it->path());
  }
  if (code) {
    error = "cannot read the folder " + folder.string();
    return false;
  }
  std::sort(files.begin(), files.end());
  for (auto& [name, path] : files) {
    std::string content;
    if (!readWholeFile(path, content)) {
      error = "cannot read " + path.string();
      return false;
    }
    entries.push_back(makeEntry(name, std::move(content)));
  }
  return true;
}

int list(const char* file) {
  lumeno::bookpackage::PackageHolder package(BookPackage_open(lumeno::utf8ToUtf16(file).c_str()));
  if (!package) return fail(std::string("not a readable book package: ") + file);
  for (int32_t i = 0; i < BookPackage_entryCount(package.get()); ++i)
    std::printf("%s\n", lumeno::utf16ToUtf8(BookPackage_entryName(package.get(), i)).c_str());
  auto metadata = lumeno::bookpackage::metadataOf(package.get());
  if (!metadata.empty()) std::printf("[%s]\n", lumeno::utf16ToUtf8(lumeno::bookpackage::kMetadataSection).c_str());
  for (const auto& [key, value] : metadata)
    std::printf("%s=%s\n", lumeno::utf16ToUtf8(key).c_str(), lumeno::utf16ToUtf8(value).c_str());
  return 0;
}

int write(int argc, char** argv) {
  const fs::path out = argv[1];
  std::vector<Entry> entries;
  Metadata metadata;
  std::string error;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--meta" || argument == "--dir") {
      if (i + 1 >= argc) return fail(argument + " needs a value\n" + kUsage, 2);
      std::string value = argv[++i];
      if (argument == "--dir") {
        if (!addFolder(value, entries, error)) return fail(error);
        continue;
      }
      size_t equals = value.find('=');
      if (equals == std::string::npos) return fail("--meta needs KEY=VALUE, not " + value, 2);
      metadata.emplace_back(value.substr(0, equals), value.substr(equals + 1));
      continue;
    }
    size_t equals = argument.find('=');
    if (argument.starts_with("--") || equals == std::string::npos)
      return fail("unknown argument " + argument + "\n" + kUsage, 2);
    std::string content;
    const std::string file = argument.substr(equals + 1);
    if (!readWholeFile(file, content)) return fail("cannot read " + file);
    entries.push_back(makeEntry(argument.substr(0, equals), std::move(content)));
  }
  if (!lumeno::bookpackage::writeBookPackage(out, entries, metadata, &error)) return fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--list") return list(argv[2]);
  if (argc < 2 || std::string(argv[1]).starts_with("--")) return fail(std::string("no output file\n") + kUsage, 2);
  return write(argc, argv);
}
