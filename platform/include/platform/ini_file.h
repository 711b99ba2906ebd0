// Private-profile (.ini) files with Windows' semantics: case-insensitive
// sections and keys, the first of duplicate sections or keys wins on read,
// defaults for anything missing.  Files are UTF-8 on disk (a UTF-16LE file
// with a byte-order mark is read too); writes keep every other line of the
// file as it was and are atomic (temporary file + rename).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumeno {

// GetPrivateProfileString: the value with surrounding white space removed and
// one pair of enclosing quotes stripped; `fallback` when the file, section or
// key is missing.
std::u16string getPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view fallback, const std::filesystem::path& file);

// GetPrivateProfileInt: the value's leading decimal number (an optional sign,
// then digits; "0x" starts hexadecimal; digits beyond 32 bits wrap around as
// on Windows), 0 when the value starts with no number, `fallback` when the key
// is missing or its value is empty.
int32_t getPrivateProfileInt(std::u16string_view section, std::u16string_view key, int32_t fallback,
                             const std::filesystem::path& file);

namespace detail {
struct IniText;
}

// A file read once for a run of lookups, each answered as the two functions
// above answer it on the file as it was read: a program reading its settings
// at start opens the file once, not once a key.
class PrivateProfileReading {
 public:
  explicit PrivateProfileReading(const std::filesystem::path& file);
  ~PrivateProfileReading();
  PrivateProfileReading(const PrivateProfileReading&) = delete;
  PrivateProfileReading& operator=(const PrivateProfileReading&) = delete;

  std::u16string string(std::u16string_view section, std::u16string_view key, std::u16string_view fallback) const;
  int32_t integer(std::u16string_view section, std::u16string_view key, int32_t fallback) const;

 private:
  std::unique_ptr<const detail::IniText> ini_;  // null when the file could not be read
};

// WritePrivateProfileString: sets a key (creating the file, the section and
// the key as needed); a missing value deletes the key.  False when the file
// cannot be written (its folder is missing, for example); the folder is not
// created.
bool writePrivateProfileString(std::u16string_view section, std::u16string_view key,
                               std::optional<std::u16string_view> value, const std::filesystem::path& file);

// WritePrivateProfileString for several keys in one replacement of the file
// (one read, one atomic write, none when nothing changes): the file ends as
// the calls one by one, in order, would leave it.  An entry a single call
// would refuse is left out, and the answer is then false, as it is when the
// file cannot be written.
struct PrivateProfileEntry {
  std::u16string section;
  std::u16string key;
  std::optional<std::u16string> value;  // none removes the key
};
bool writePrivateProfileStrings(std::span<const PrivateProfileEntry> entries, const std::filesystem::path& file);

// Removes a whole section; true when the file was written.
bool deletePrivateProfileSection(std::u16string_view section, const std::filesystem::path& file);

std::vector<std::u16string> getPrivateProfileSectionNames(const std::filesystem::path& file);
std::vector<std::u16string> getPrivateProfileKeyNames(std::u16string_view section, const std::filesystem::path& file);

// The keys and values of the first section named `section` in an ini text
// held in memory (an archive entry, for example), read by the same rules as
// the files: first duplicate key wins, values trimmed and unquoted once.
std::vector<std::pair<std::u16string, std::u16string>> iniSectionValues(std::string_view text,
                                                                        std::u16string_view section);

// Every section of an ini text held in memory, in the text's order: the first
// of duplicate sections, each with its keys and values as iniSectionValues
// reads them.  One pass over the text, whatever the number of sections.
struct IniSection {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> values;
};
std::vector<IniSection> iniSections(std::string_view text);

}  // namespace lumeno
