// The registry stand-in: one hierarchical store of typed values per root,
// with Windows' case-insensitive key paths and value names.
//
// HKCU lives under $XDG_CONFIG_HOME/Lumeno/registry/, HKLM under
// machineFolder()/registry/.  Every call reads or writes the files anew, so
// two processes see each other's writes; writes are atomic (temporary file +
// rename) under an flock, and the files are mode 0600.
//
// Key paths are written with "\" (Windows form) or "/"; both separate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumeno {

enum class RegistryRoot { CurrentUser, LocalMachine };

// The Windows value types, with their REG_* numbers.
enum class RegistryType : uint32_t { String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

struct RegistryValue {
  RegistryType type = RegistryType::String;
  std::u16string text;         // String and ExpandString
  uint32_t number = 0;         // Dword
  std::vector<uint8_t> bytes;  // Binary

  static RegistryValue string(std::u16string_view text, RegistryType type = RegistryType::String);
  static RegistryValue dword(uint32_t number);
  static RegistryValue binary(std::vector<uint8_t> bytes);
  bool operator==(const RegistryValue&) const = default;
};

// Reads a value; nothing when the key or the value does not exist.
std::optional<RegistryValue> readRegistryValue(RegistryRoot root, std::u16string_view keyPath,
                                               std::u16string_view valueName);
// Typed reads: nothing when missing or of another type (String and
// ExpandString both read as text; ExpandString is returned unexpanded).
std::optional<std::u16string> readRegistryString(RegistryRoot root, std::u16string_view keyPath,
                                                 std::u16string_view valueName);
std::optional<uint32_t> readRegistryDword(RegistryRoot root, std::u16string_view keyPath,
                                          std::u16string_view valueName);

// The values of one key from one read of the store, for a run of reads at
// start: each answers as the reads above did on the store as it was read.
class RegistryKeyReading {
 public:
  RegistryKeyReading(RegistryRoot root, std::u16string_view keyPath);
  std::optional<RegistryValue> value(std::u16string_view valueName) const;
  std::optional<std::u16string> string(std::u16string_view valueName) const;
  std::optional<uint32_t> dword(std::u16string_view valueName) const;

 private:
  std::unordered_map<std::u16string, RegistryValue> values_;  // by name in ASCII lower case
};

// Writes a value, creating the key and its parents.  False when the store
// cannot be written.
bool writeRegistryValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view valueName,
                        const RegistryValue& value);
// Removes one value; true when it existed and is gone.
bool deleteRegistryValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view valueName);
// Removes a key with its values and sub-keys; true when it existed and is gone.
bool deleteRegistryKey(RegistryRoot root, std::u16string_view keyPath);

bool registryKeyExists(RegistryRoot root, std::u16string_view keyPath);
// Names as first written, in the order they were created.
std::vector<std::u16string> registryValueNames(RegistryRoot root, std::u16string_view keyPath);
std::vector<std::u16string> registrySubKeyNames(RegistryRoot root, std::u16string_view keyPath);

}  // namespace lumeno
