// The reading-position file of an own-format book (its ".bri" file): the
// last reading position (section "ReadInfo"), the bookmarks ("BookMark")
// and the view state of image books ("iBook"), in the ini layout of the
// platform's profile functions.
//
// The file is the user's data, so it is never half written: a ReadInfoFile
// holds the whole file in memory and every Save replaces it in one atomic
// step (temporary file, flush, rename), so a reader killed while saving
// leaves either the old file or the new one.  A file that is damaged anyway
// (truncated by a full disk, binary garbage, lines that are no ini lines)
// is not trusted: Load moves it aside under a unique name beside it, so the
// next Save cannot silently overwrite what may still be recovered, and the
// book opens at its start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Qorin {

// The own-format type of a book file by its name (its content for unknown
// extensions); 0 when it is none.
int32_t QzxTypeOfPath(std::u16string_view bookPath);

// The path of a book's reading-position file, by the type of its own file
// name (never the type its content claims later): empty for documents with
// a separate style file, which keep none; an image-book description
// "X.bii", "X.bbi" or "X.pdi" shares "X.qzb.bri" with its package;
// compressed documents keep theirs in the reader's own "bri" folder (made
// when missing); every other book keeps "<book file>.bri" beside itself.
// Decided on disk once (lumeno::diskPath): the answer is read whole
// (lumeno::wholePath).
std::u16string ReadInfoPathOf(std::u16string_view bookPath);

class ReadInfoFile {
 public:
  explicit ReadInfoFile(std::filesystem::path path) : path_(std::move(path)) {}

  // Reads the file; a missing file is an empty one.  A damaged file is
  // moved aside (see above) and read as empty; `SetAside` then names where
  // it went.  False only when the file exists and could not be read, or is
  // a symbolic link (never read).  Temporaries of saves that were killed
  // are removed first.
  bool Load();
  // Writes every section at once, atomically; false when the file could
  // not be replaced (it then stays as it was).
  bool Save() const;
  // Hands a section to another writer while the book is open (the image
  // page drawing keeps its view state in "iBook" itself): Save then writes
  // that section as the file holds it at that moment, never the copy read
  // at Load, so it cannot undo what the other writer wrote.
  void KeepSectionOnDisk(std::u16string_view section) { keptOnDisk_.emplace_back(section); }

  // A value's text; `fallback` when the section or key is missing.
  std::u16string GetString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view fallback = {}) const;
  // A value's leading decimal number; `fallback` when missing, empty or
  // not a number.
  int32_t GetInt(std::u16string_view section, std::u16string_view key, int32_t fallback) const;
  void SetString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void SetInt(std::u16string_view section, std::u16string_view key, int32_t value);

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& SetAside() const { return setAside_; }

 private:
  struct Section {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> values;
  };
  Section* FindSection(std::u16string_view name);
  const Section* FindSection(std::u16string_view name) const;
  void MoveAside();
  bool IsKeptOnDisk(std::u16string_view section) const;
  // The section as the file holds it now; empty values when it has none.
  Section SectionOnDisk(std::u16string_view name) const;

  std::filesystem::path path_;
  std::filesystem::path setAside_;
  std::vector<Section> sections_;
  std::vector<std::u16string> keptOnDisk_;
};

}  // namespace Qorin
