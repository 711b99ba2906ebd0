// Private-profile (.ini) files; see ini_file.h.
//
// A file is read into its lines, each classified as a section header, a
// "key=value" entry or anything else (comments, blank lines, text without
// "=").  Lookups walk the lines; writes change, insert or remove single lines
// and put the rest back byte for byte.
#include "platform/ini_file.h"

#include <sys/stat.h>

#include <unordered_set>

#include "file_store.h"
#include "platform/text.h"
#include "platform/user_files.h"

namespace lumeno {
namespace detail {

struct Line {
  enum class Kind { Other, Section, Entry };
  std::string text;  // UTF-8, without the line ending
  Kind kind = Kind::Other;
  std::u16string name;   // section or key, trimmed
  std::u16string value;  // entry value, trimmed, quotes kept
};

struct IniText {
  std::vector<Line> lines;
  std::string byteOrderMark;  // a UTF-8 mark the file began with, kept on write
  std::string newline = "\n";
};

}  // namespace detail

namespace {

using detail::IniText;
using detail::Line;

Line classify(std::string text) {
  Line line;
  line.text = std::move(text);
  const std::u16string wide = utf8ToUtf16(line.text);
  std::u16string_view content = trim(wide);
  if (content.empty() || content.front() == u';') return line;
  if (content.front() == u'[') {
    size_t close = content.rfind(u']');
    if (close == std::u16string_view::npos) return line;
    line.kind = Line::Kind::Section;
    line.name = trim(content.substr(1, close - 1));
    return line;
  }
  size_t equals = content.find(u'=');
  if (equals == std::u16string_view::npos) return line;
  line.kind = Line::Kind::Entry;
  line.name = trim(content.substr(0, equals));
  line.value = trim(content.substr(equals + 1));
  return line;
}

// UTF-16LE files with a byte-order mark are what Windows' own editors write
// when asked for Unicode; everything else is taken as UTF-8.
std::string toUtf8(std::string_view bytes, std::string& byteOrderMark) {
  if (bytes.starts_with("\xFF\xFE")) {
    std::u16string wide;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      wide.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return utf16ToUtf8(wide);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    byteOrderMark = bytes.substr(0, 3);
    bytes.remove_prefix(3);
  }
  return std::string(bytes);
}

IniText parse(std::string_view bytes) {
  IniText ini;
  const std::string text = toUtf8(bytes, ini.byteOrderMark);
  std::string_view rest = text;
  bool first = true;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
      if (first) ini.newline = "\r\n";
    }
    first = false;
    ini.lines.push_back(classify(std::string(line)));
  }
  return ini;
}

std::string format(const IniText& ini) {
  std::string out = ini.byteOrderMark;
  for (const auto& line : ini.lines) out += line.text + ini.newline;
  return out;
}

std::optional<IniText> load(const std::filesystem::path& file) {
  auto bytes = readUserFile(file, detail::kSettingsFileLimit);
  if (!bytes) return std::nullopt;
  return parse(*bytes);
}

// [begin, end) of the lines of the first section with this name: the header
// is lines[begin - 1].  Nothing when there is no such section.
std::optional<std::pair<size_t, size_t>> findSection(const IniText& ini, std::u16string_view section) {
  section = trim(section);
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    if (ini.lines[i].kind != Line::Kind::Section || !equalsIgnoreCase(ini.lines[i].name, section)) continue;
    size_t end = i + 1;
    while (end < ini.lines.size() && ini.lines[end].kind != Line::Kind::Section) ++end;
    return std::pair(i + 1, end);
  }
  return std::nullopt;
}

std::optional<size_t> findEntry(const IniText& ini, std::pair<size_t, size_t> range, std::u16string_view key) {
  key = trim(key);
  for (size_t i = range.first; i < range.second; ++i)
    if (ini.lines[i].kind == Line::Kind::Entry && equalsIgnoreCase(ini.lines[i].name, key)) return i;
  return std::nullopt;
}

// A value as read: one pair of enclosing quotes stripped.
std::u16string unquoted(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::u16string(value);
}

std::optional<std::u16string> findValue(const IniText& ini, std::u16string_view section, std::u16string_view key) {
  auto range = findSection(ini, section);
  if (!range) return std::nullopt;
  auto entry = findEntry(ini, *range, key);
  if (!entry) return std::nullopt;
  return unquoted(ini.lines[*entry].value);
}

// Reads the file under the folder's lock, lets `change` edit it, and writes it
// back atomically when `change` reports an edit that changes its bytes.  A file that exists but
// cannot be read is never replaced.
template <typename Change>
bool updateFile(const std::filesystem::path& file, Change change) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  detail::FileLock lock(folder);
  if (!lock.held()) return false;
  auto bytes = readUserFile(file, detail::kSettingsFileLimit);
  if (!bytes) return false;
  IniText ini = parse(*bytes);
  if (!change(ini)) return true;
  // A value set again as it stands costs no write: the reader saves every
  // setting at once, and each write of the file waits for the disk.
  std::string text = format(ini);
  if (text == *bytes) return true;
  struct stat info {};
  mode_t mode = ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0600;
  return detail::replaceFile(file, text, mode);
}

bool holdsLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

}  // namespace

PrivateProfileReading::PrivateProfileReading(const std::filesystem::path& file) {
  if (auto ini = load(file)) ini_ = std::make_unique<const IniText>(std::move(*ini));
}

PrivateProfileReading::~PrivateProfileReading() = default;

std::u16string PrivateProfileReading::string(std::u16string_view section, std::u16string_view key,
                                             std::u16string_view fallback) const {
  auto value = ini_ ? findValue(*ini_, section, key) : std::nullopt;
  return value ? *value : std::u16string(fallback);
}

int32_t PrivateProfileReading::integer(std::u16string_view section, std::u16string_view key, int32_t fallback) const {
  auto value = ini_ ? findValue(*ini_, section, key) : std::nullopt;
  if (!value || value->empty()) return fallback;
  std::u16string_view text = trim(*value);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  uint32_t base = 10;
  if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Digits accumulate modulo 2^32 as Windows does, so "4294967297" reads as 1.
  uint32_t number = 0;
  for (char16_t c : text) {
    uint32_t digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      break;
    number = number * base + digit;
  }
  return int32_t(negative ? 0u - number : number);
}

std::u16string getPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view fallback, const std::filesystem::path& file) {
  return PrivateProfileReading(file).string(section, key, fallback);
}

int32_t getPrivateProfileInt(std::u16string_view section, std::u16string_view key, int32_t fallback,
                             const std::filesystem::path& file) {
  return PrivateProfileReading(file).integer(section, key, fallback);
}

namespace {

// Whether a write of the key may go to the file: a line break or a stray
// "=" would let the text start lines of its own.  Section and key trimmed.
bool writable(std::u16string_view section, std::u16string_view key, std::optional<std::u16string_view> value) {
  return !holdsLineBreak(section) && !holdsLineBreak(key) && key.find(u'=') == std::u16string_view::npos &&
         !key.starts_with(u';') && !key.starts_with(u'[') && !(value && holdsLineBreak(*value));
}

// Sets (or without a value removes) the key in the text; whether it changed.
bool setEntry(IniText& ini, std::u16string_view section, std::u16string_view key,
              std::optional<std::u16string_view> value) {
  auto range = findSection(ini, section);
  auto entry = range ? findEntry(ini, *range, key) : std::nullopt;
  if (!value) {
    if (!entry) return false;
    ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(*entry));
    return true;
  }
  if (entry) {
    Line& line = ini.lines[*entry];
    line = classify(utf16ToUtf8(line.name) + "=" + utf16ToUtf8(*value));
    return true;
  }
  Line entryLine = classify(utf16ToUtf8(key) + "=" + utf16ToUtf8(*value));
  if (range) {
    // After the section's last entry, so blank lines and comments that
    // introduce the next section stay with it.
    size_t at = range->first;
    for (size_t i = range->first; i < range->second; ++i)
      if (ini.lines[i].kind == Line::Kind::Entry) at = i + 1;
    ini.lines.insert(ini.lines.begin() + std::ptrdiff_t(at), std::move(entryLine));
    return true;
  }
  if (!ini.lines.empty() && !ini.lines.back().text.empty()) ini.lines.push_back(classify(""));
  ini.lines.push_back(classify("[" + utf16ToUtf8(section) + "]"));
  ini.lines.push_back(std::move(entryLine));
  return true;
}

}  // namespace

bool writePrivateProfileString(std::u16string_view section, std::u16string_view key,
                               std::optional<std::u16string_view> value, const std::filesystem::path& file) {
  section = trim(section);
  key = trim(key);
  if (!writable(section, key, value)) return false;
  return updateFile(file, [&](IniText& ini) { return setEntry(ini, section, key, value); });
}

bool writePrivateProfileStrings(std::span<const PrivateProfileEntry> entries, const std::filesystem::path& file) {
  bool allWritable = true;
  const bool written = updateFile(file, [&](IniText& ini) {
    bool changed = false;
    for (const PrivateProfileEntry& entry : entries) {
      const std::u16string_view section = trim(entry.section), key = trim(entry.key);
      const std::optional<std::u16string_view> value = entry.value;
      if (!writable(section, key, value)) {
        allWritable = false;
        continue;
      }
      changed = setEntry(ini, section, key, value) || changed;
    }
    return changed;
  });
  return written && allWritable;
}

bool deletePrivateProfileSection(std::u16string_view section, const std::filesystem::path& file) {
  return updateFile(file, [&](IniText& ini) {
    bool removed = false;
    while (auto range = findSection(ini, section)) {
      ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(range->first - 1),
                      ini.lines.begin() + std::ptrdiff_t(range->second));
      removed = true;
    }
    return removed;
  });
}

std::vector<std::u16string> getPrivateProfileSectionNames(const std::filesystem::path& file) {
  std::vector<std::u16string> names;
  auto ini = load(file);
  if (!ini) return names;
  std::unordered_set<std::u16string> seen;
  for (const auto& line : ini->lines) {
    if (line.kind == Line::Kind::Section && seen.insert(asciiLowered(line.name)).second) names.push_back(line.name);
  }
  return names;
}

std::vector<std::u16string> getPrivateProfileKeyNames(std::u16string_view section, const std::filesystem::path& file) {
  std::vector<std::u16string> names;
  auto ini = load(file);
  if (!ini) return names;
  auto range = findSection(*ini, section);
  if (!range) return names;
  std::unordered_set<std::u16string> seen;
  for (size_t i = range->first; i < range->second; ++i) {
    const Line& line = ini->lines[i];
    if (line.kind == Line::Kind::Entry && seen.insert(asciiLowered(line.name)).second) names.push_back(line.name);
  }
  return names;
}

std::vector<std::pair<std::u16string, std::u16string>> iniSectionValues(std::string_view text,
                                                                        std::u16string_view section) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  IniText ini = parse(text);
  auto range = findSection(ini, section);
  if (!range) return values;
  std::unordered_set<std::u16string> seen;
  for (size_t i = range->first; i < range->second; ++i) {
    const Line& line = ini.lines[i];
    if (line.kind == Line::Kind::Entry && seen.insert(asciiLowered(line.name)).second)
      values.emplace_back(line.name, unquoted(line.value));
  }
  return values;
}

std::vector<IniSection> iniSections(std::string_view text) {
  std::vector<IniSection> sections;
  const IniText ini = parse(text);
  std::unordered_set<std::u16string> seenSections, seenKeys;
  bool inFirstOfItsName = false;
  for (const Line& line : ini.lines) {
    if (line.kind == Line::Kind::Section) {
      inFirstOfItsName = seenSections.insert(asciiLowered(line.name)).second;
      if (inFirstOfItsName) sections.push_back(IniSection{line.name, {}});
      seenKeys.clear();
    } else if (line.kind == Line::Kind::Entry && inFirstOfItsName && seenKeys.insert(asciiLowered(line.name)).second) {
      sections.back().values.emplace_back(line.name, unquoted(line.value));
    }
  }
  return sections;
}

}  // namespace lumeno
