// Book packages from entries and metadata; see package_writer.h.
#include "bookpackage/package_writer.h"

#include <set>

#include "bookpackage/book_package.h"
#include "bookpackage/entry_names.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace lumeno::bookpackage {
namespace {

// A line break (or a zero byte, which ends a text) would cut the line.
bool holdsLineBreak(std::string_view text) {
  // The explicit length of 3 keeps the zero byte in the searched set; a view built from the bare
  // literal would stop before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// What the ini reader would change in a value: white space at its ends, or a
// pair of enclosing quotes.
bool needsQuotes(std::string_view value) {
  // front() and back() below need at least one character, and an empty value has nothing to lose
  // when read back.
  if (value.empty()) return false;
  if (isAsciiSpace(value.front()) || isAsciiSpace(value.back())) return true;
  // The size test keeps a lone quote from counting as its own pair. A value "a" that includes its
  // quotes is written as ""a"", so taking off one pair gives the value back.
  return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

std::optional<std::string> keyProblem(std::string_view key) {
  std::string_view trimmed = trim(key);
  if (trimmed.empty() || trimmed.size() != key.size()) return "a metadata key is empty or has white space at its ends";
  // The check above must come first: key.front() needs a key that is not empty.
  if (key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[' || holdsLineBreak(key))
    return "the metadata key \"" + std::string(key) + "\" cannot be written (\"=\", \";\", \"[\" or a line break)";
  return std::nullopt;
}

}  // namespace

// Nothing is checked or escaped here: a line break in a value would start a new line of the
// section. makeBookPackage therefore runs packageProblem before calling this.
std::string metadataText(const Metadata& metadata) {
  std::string text = "[" + utf16ToUtf8(kMetadataSection) + "]\n";
  for (const auto& [key, value] : metadata)
    text += key + "=" + (needsQuotes(value) ? "\"" + value + "\"" : value) + "\n";
  return text;
}

std::optional<std::string> packageProblem(const std::vector<Entry>& entries, const Metadata& metadata) {
  std::set<std::u16string> names;
  const std::u16string metadataName = kMetadataEntry;
  // Reserves the name only when a metadata entry will be added. Without metadata, a caller may
  // pass an entry of that name and it is written like the others.
  if (!metadata.empty()) names.insert(metadataName);
  for (const Entry& entry : entries) {
    if (!isValidUtf8(entry.name)) return "the entry name \"" + entry.name + "\" is not UTF-8";
    // Names are compared with their separators unified, so "a\b" and "a/b" count as the same
    // entry. Case still matters: "A.xml" and "a.xml" may stand side by side.
    std::u16string name = normalizedEntryName(utf8ToUtf16(entry.name));
    if (!isSafeEntryName(name)) return "the entry name \"" + entry.name + "\" is not safe";
    if (!names.insert(name).second)
      return name == metadataName ? "the entry \"" + entry.name + "\" is written from the metadata"
                                  : "the entry name \"" + entry.name + "\" is given twice";
  }
  std::set<std::u16string> keys;
  for (const auto& [key, value] : metadata) {
    if (!isValidUtf8(key) || !isValidUtf8(value)) return "the metadata \"" + key + "\" is not UTF-8";
    if (auto problem = keyProblem(key)) return problem;
    if (holdsLineBreak(value)) return "the value of \"" + key + "\" holds a line break";
    // Lowered before comparing, because BookPackage_getMeta ignores case and returns the first
    // match: of "Title" and "title", the second could never be read.
    if (!keys.insert(asciiLowered(utf8ToUtf16(key))).second) return "the metadata key \"" + key + "\" is given twice";
  }
  return std::nullopt;
}

std::optional<std::string> makeBookPackage(const std::vector<Entry>& entries, const Metadata& metadata,
                                           std::string* error) {
  if (auto problem = packageProblem(entries, metadata)) {
    if (error) *error = *problem;
    return std::nullopt;
  }
  std::string bytes;
  if (metadata.empty()) {
    bytes = makeZipArchive(entries);
  } else {
    std::vector<Entry> all = entries;
    // Appended after the caller's entries, so that their first one stays the first entry of the
    // archive.
    all.push_back({utf16ToUtf8(kMetadataEntry), metadataText(metadata)});
    bytes = makeZipArchive(all);
  }
  // makeZipArchive reports failure only through an empty result, so no cause can be passed on.
  if (bytes.empty()) {
    if (error) *error = "the archive could not be made";
    return std::nullopt;
  }
  return bytes;
}

bool writeBookPackage(const std::filesystem::path& file, const std::vector<Entry>& entries, const Metadata& metadata,
                      std::string* error) {
  std::optional<std::string> bytes = makeBookPackage(entries, metadata, error);
  if (!bytes) return false;
  // The whole archive is already in memory here, so a problem with entries or metadata returns
  // before the disk is touched.
  if (!writeFileAtomically(file, *bytes)) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace lumeno::bookpackage
