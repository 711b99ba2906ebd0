// The registry stand-in; see registry.h.
//
// Each root is one text file, "registry.txt" in the root's folder, read
// whole on every call.  Writers take an flock on the folder, read the file,
// change it in memory and replace it atomically, so concurrent writers of
// several processes never lose or mangle each other's values and readers
// never need the lock.
//
// The file holds a version line, then one line per key in creation order
// (parents before children) followed by that key's values:
//   K <path>                      the key path, segments joined with "\"
//   V <name> <type> <data>        type is the REG_* number; data is the
//                                 text, the decimal number, or hex bytes
// Texts are UTF-8 with "%", spaces and control characters written as %XX, so
// no field holds a space and no line a line break.
#include "platform/registry.h"

#include <memory>
#include <unordered_map>

#include "file_store.h"
#include "platform/known_folders.h"
#include "platform/text.h"
#include "platform/user_files.h"

namespace lumeno {

RegistryValue RegistryValue::string(std::u16string_view text, RegistryType type) {
  RegistryValue value;
  value.type = type;
  value.text = text;
  return value;
}

RegistryValue RegistryValue::dword(uint32_t number) {
  RegistryValue value;
  value.type = RegistryType::Dword;
  value.number = number;
  return value;
}

RegistryValue RegistryValue::binary(std::vector<uint8_t> bytes) {
  RegistryValue value;
  value.type = RegistryType::Binary;
  value.bytes = std::move(bytes);
  return value;
}

namespace {

constexpr std::string_view kVersionLine = "Lumeno registry 1";

// Children and values keep their order for writing and are found through
// indexes by lower-cased name, so reading a file of many keys or values takes
// time in proportion to its length.
struct Key {
  std::u16string name;
  std::vector<std::pair<std::u16string, RegistryValue>> values;
  std::vector<std::unique_ptr<Key>> children;
  std::unordered_map<std::u16string, Key*> childIndex;
  std::unordered_map<std::u16string, size_t> valueIndex;

  Key* child(std::u16string_view childName) const {
    const auto found = childIndex.find(asciiLowered(childName));
    return found == childIndex.end() ? nullptr : found->second;
  }
  Key* addChild(std::u16string childName) {
    children.push_back(std::make_unique<Key>());
    Key* added = children.back().get();
    childIndex.emplace(asciiLowered(childName), added);
    added->name = std::move(childName);
    return added;
  }
  RegistryValue* value(std::u16string_view valueName) {
    const auto found = valueIndex.find(asciiLowered(valueName));
    return found == valueIndex.end() ? nullptr : &values[found->second].second;
  }
  // Sets the value, adding it after the others when it is new.
  void setValue(std::u16string valueName, RegistryValue value) {
    const auto [at, added] = valueIndex.emplace(asciiLowered(valueName), values.size());
    if (added)
      values.emplace_back(std::move(valueName), std::move(value));
    else
      values[at->second].second = std::move(value);
  }
  void eraseValue(std::u16string_view valueName) {
    if (valueIndex.erase(asciiLowered(valueName)) == 0) return;
    std::erase_if(values, [&](const auto& entry) { return equalsIgnoreCase(entry.first, valueName); });
    for (size_t at = 0; at < values.size(); ++at) valueIndex[asciiLowered(values[at].first)] = at;
  }
  void eraseChild(std::u16string_view childName) {
    if (childIndex.erase(asciiLowered(childName)) == 0) return;
    std::erase_if(children, [&](const auto& entry) { return equalsIgnoreCase(entry->name, childName); });
  }
};

std::filesystem::path rootFolder(RegistryRoot root) {
  return root == RegistryRoot::CurrentUser ? configFolder() / "Lumeno" / "registry" : machineFolder() / "registry";
}

std::vector<std::u16string> splitKeyPath(std::u16string_view path) {
  std::vector<std::u16string> segments;
  std::u16string current;
  for (char16_t c : path) {
    if (c == u'\\' || c == u'/') {
      if (!current.empty()) segments.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) segments.push_back(std::move(current));
  return segments;
}

// --- text form ---------------------------------------------------------

std::string escape(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7F || c == '%') {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    } else {
      out.push_back(char(c));
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(char(high * 16 + low));
    i += 2;
  }
  return out;
}

std::string hexBytes(const std::vector<uint8_t>& bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

std::optional<std::vector<uint8_t>> bytesFromHex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(uint8_t(high * 16 + low));
  }
  return out;
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) return fields;
    start = space + 1;
  }
}

std::optional<RegistryValue> parseValue(std::string_view typeField, std::string_view data) {
  if (typeField == "1" || typeField == "2") {
    auto text = unescape(data);
    if (!text) return std::nullopt;
    return RegistryValue::string(utf8ToUtf16(*text),
                                 typeField == "1" ? RegistryType::String : RegistryType::ExpandString);
  }
  if (typeField == "3") {
    auto bytes = bytesFromHex(data);
    if (!bytes) return std::nullopt;
    return RegistryValue::binary(std::move(*bytes));
  }
  if (typeField == "4") {
    if (data.empty() || data.size() > 10) return std::nullopt;
    uint64_t number = 0;
    for (char c : data) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + uint64_t(c - '0');
    }
    if (number > UINT32_MAX) return std::nullopt;
    return RegistryValue::dword(uint32_t(number));
  }
  return std::nullopt;
}

Key* findOrCreate(Key& root, const std::vector<std::u16string>& segments) {
  Key* key = &root;
  for (const auto& segment : segments) {
    Key* next = key->child(segment);
    key = next ? next : key->addChild(segment);
  }
  return key;
}

// Lines that cannot be read are skipped: a damaged line costs that entry, not the store.
std::unique_ptr<Key> parseStore(std::string_view text) {
  auto root = std::make_unique<Key>();
  Key* current = nullptr;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    auto fields = splitFields(line);
    if (fields[0] == "K" && fields.size() == 2) {
      auto path = unescape(fields[1]);
      current = path ? findOrCreate(*root, splitKeyPath(utf8ToUtf16(*path))) : nullptr;
    } else if (fields[0] == "V" && fields.size() == 4 && current) {
      auto name = unescape(fields[1]);
      auto value = parseValue(fields[2], fields[3]);
      if (!name || !value) continue;
      current->setValue(utf8ToUtf16(*name), std::move(*value));
    }
  }
  return root;
}

void writeKey(const Key& key, const std::u16string& path, std::string& out) {
  out += "K " + escape(utf16ToUtf8(path)) + "\n";
  for (const auto& [name, value] : key.values) {
    out += "V " + escape(utf16ToUtf8(name)) + " " + std::to_string(uint32_t(value.type)) + " ";
    switch (value.type) {
      case RegistryType::String:
      case RegistryType::ExpandString:
        out += escape(utf16ToUtf8(value.text));
        break;
      case RegistryType::Binary:
        out += hexBytes(value.bytes);
        break;
      case RegistryType::Dword:
        out += std::to_string(value.number);
        break;
    }
    out += "\n";
  }
  for (const auto& child : key.children) writeKey(*child, path.empty() ? child->name : path + u'\\' + child->name, out);
}

std::string formatStore(const Key& root) {
  std::string out(kVersionLine);
  out += "\n";
  writeKey(root, u"", out);
  return out;
}

// --- access ------------------------------------------------------------

std::unique_ptr<Key> loadStore(RegistryRoot root) {
  auto text = readUserFile(rootFolder(root) / "registry.txt", detail::kSettingsFileLimit);
  return parseStore(text ? *text : std::string());
}

Key* findKey(Key& root, std::u16string_view keyPath) {
  Key* key = &root;
  for (const auto& segment : splitKeyPath(keyPath))
    if (!(key = key->child(segment))) return nullptr;
  return key;
}

// Runs `change` on the current store under the folder's lock and writes the
// result back when it reports a change.  `change` answers whether it changed
// anything; the result is whether that change (if any) reached the disk.
template <typename Change>
bool updateStore(RegistryRoot root, bool& changed, Change change) {
  changed = false;
  const std::filesystem::path folder = rootFolder(root);
  if (!detail::makePrivateFolders(folder)) return false;
  detail::FileLock lock(folder);
  if (!lock.held()) return false;
  auto text = readUserFile(folder / "registry.txt", detail::kSettingsFileLimit);
  if (!text) return false;
  auto store = parseStore(*text);
  changed = change(*store);
  if (!changed) return true;
  // A value set again as it stands costs no write: the reader stores its
  // window's place at every close, and each write waits for the disk.
  std::string formatted = formatStore(*store);
  return formatted == *text || detail::replaceFile(folder / "registry.txt", formatted, 0600);
}

}  // namespace

RegistryKeyReading::RegistryKeyReading(RegistryRoot root, std::u16string_view keyPath) {
  auto store = loadStore(root);
  if (Key* key = findKey(*store, keyPath))
    for (auto& [lowered, index] : key->valueIndex) values_.emplace(lowered, std::move(key->values[index].second));
}

std::optional<RegistryValue> RegistryKeyReading::value(std::u16string_view valueName) const {
  const auto found = values_.find(asciiLowered(valueName));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::u16string> RegistryKeyReading::string(std::u16string_view valueName) const {
  auto value = this->value(valueName);
  if (!value || (value->type != RegistryType::String && value->type != RegistryType::ExpandString)) return std::nullopt;
  return value->text;
}

std::optional<uint32_t> RegistryKeyReading::dword(std::u16string_view valueName) const {
  auto value = this->value(valueName);
  if (!value || value->type != RegistryType::Dword) return std::nullopt;
  return value->number;
}

std::optional<RegistryValue> readRegistryValue(RegistryRoot root, std::u16string_view keyPath,
                                               std::u16string_view valueName) {
  return RegistryKeyReading(root, keyPath).value(valueName);
}

std::optional<std::u16string> readRegistryString(RegistryRoot root, std::u16string_view keyPath,
                                                 std::u16string_view valueName) {
  return RegistryKeyReading(root, keyPath).string(valueName);
}

std::optional<uint32_t> readRegistryDword(RegistryRoot root, std::u16string_view keyPath,
                                          std::u16string_view valueName) {
  return RegistryKeyReading(root, keyPath).dword(valueName);
}

bool writeRegistryValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view valueName,
                        const RegistryValue& value) {
  bool changed;
  return updateStore(root, changed, [&](Key& store) {
    findOrCreate(store, splitKeyPath(keyPath))->setValue(std::u16string(valueName), value);
    return true;
  });
}

bool deleteRegistryValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view valueName) {
  bool changed;
  bool written = updateStore(root, changed, [&](Key& store) {
    Key* key = findKey(store, keyPath);
    if (!key || !key->value(valueName)) return false;
    key->eraseValue(valueName);
    return true;
  });
  return written && changed;
}

bool deleteRegistryKey(RegistryRoot root, std::u16string_view keyPath) {
  auto segments = splitKeyPath(keyPath);
  if (segments.empty()) return false;  // a root itself cannot be removed
  bool changed;
  bool written = updateStore(root, changed, [&](Key& store) {
    std::u16string last = segments.back();
    segments.pop_back();
    std::u16string parentPath;
    for (const auto& segment : segments) parentPath += segment + u'\\';
    Key* parent = findKey(store, parentPath);
    if (!parent || !parent->child(last)) return false;
    parent->eraseChild(last);
    return true;
  });
  return written && changed;
}

bool registryKeyExists(RegistryRoot root, std::u16string_view keyPath) {
  return findKey(*loadStore(root), keyPath) != nullptr;
}

std::vector<std::u16string> registryValueNames(RegistryRoot root, std::u16string_view keyPath) {
  auto store = loadStore(root);
  std::vector<std::u16string> names;
  if (const Key* key = findKey(*store, keyPath))
    for (const auto& entry : key->values) names.push_back(entry.first);
  return names;
}

std::vector<std::u16string> registrySubKeyNames(RegistryRoot root, std::u16string_view keyPath) {
  auto store = loadStore(root);
  std::vector<std::u16string> names;
  if (const Key* key = findKey(*store, keyPath))
    for (const auto& child : key->children) names.push_back(child->name);
  return names;
}

}  // namespace lumeno
