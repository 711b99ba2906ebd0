// The reading-position file; see read_info_file.h.  Reading goes through
// the platform's profile functions (one ini parser in the project); only
// the damage test and the whole-file write are ours.
#include "reader_xml/read_info_file.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/set_aside.h"
#include "platform/text.h"
#include "platform/user_files.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

namespace {

// A text the profile functions wrote is UTF-8 (or UTF-16 after its mark),
// ends with a line feed and holds only sections, comments and key=value
// lines.  Anything else was cut short or overwritten by something else.
bool looksDamaged(const std::string& bytes) {
  if (bytes.empty()) return false;
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) return false;
  if (bytes.find('\0') != std::string::npos || !lumeno::isValidUtf8(bytes) || bytes.back() != '\n') return true;
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string_view text = lumeno::trim(std::string_view(line));
    if (text.empty() || text.front() == ';' || text.find('=') != std::string_view::npos) continue;
    if (text.front() == '[' && text.back() == ']') continue;
    return true;
  }
  return false;
}

// Never through a symbolic link planted under the file's name: its target's
// text would be read and then written into the file the next Save makes.
std::optional<std::string> readWhole(const std::filesystem::path& path) { return lumeno::readUserFile(path, SIZE_MAX); }

}  // namespace

int32_t QzxTypeOfPath(std::u16string_view bookPath) {
  QzxBook probe;
  probe.bookPath = bookPath;
  return probe.DetectType() ? probe.type : 0;
}

std::u16string ReadInfoPathOf(std::u16string_view bookPath) {
  if (bookPath.empty()) return {};
  // Beside the book's file as it lies on disk, decided once: a name that
  // holds "\" never leads to another book's file through the folders the
  // same text would name when taken apart.
  const std::filesystem::path book = lumeno::diskPath(bookPath);
  const std::u16string besideBook = lumeno::fromNativePath(lumeno::companionPath(book, u".bri"));
  switch (QzxTypeOfPath(bookPath)) {
    case 3:
      return {};
    case 7:
    case 8: {
      // An image-book description shares the file of its package "X.qzb".
      const std::string name = book.filename().string();
      if (name.size() < 4 || name[name.size() - 4] != '.') return besideBook;
      return lumeno::fromNativePath(book.parent_path() / (name.substr(0, name.size() - 4) + ".qzb.bri"));
    }
    case 5: {
      const std::filesystem::path folder = lumeno::appDataFolder() / "Lumeno" / "bri";
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      return lumeno::fromNativePath(lumeno::companionPath(folder / book.filename(), u".bri"));
    }
    default:
      // Packages included: "X.qzb" keeps "X.qzb.bri", and "X.qzm" its own
      // "X.qzm.bri" rather than the file of a different book "X.qzb".
      return besideBook;
  }
}

bool ReadInfoFile::Load() {
  sections_.clear();
  setAside_.clear();
  // A reader killed while saving leaves its temporary beside the book (as
  // large as the file); nobody else would ever remove it.
  lumeno::removeStaleTemporaries(path_);
  const std::optional<std::string> content = readWhole(path_);
  if (!content) return false;
  if (looksDamaged(*content)) {
    MoveAside();
    return true;
  }
  // The text read once, not once per section or key: a hostile file of
  // many keys must not cost the square of their number.
  for (lumeno::IniSection& section : lumeno::iniSections(*content))
    sections_.push_back(Section{std::move(section.name), std::move(section.values)});
  return true;
}

ReadInfoFile::Section ReadInfoFile::SectionOnDisk(std::u16string_view name) const {
  return Section{std::u16string(name), lumeno::iniSectionValues(readWhole(path_).value_or(""), name)};
}

bool ReadInfoFile::IsKeptOnDisk(std::u16string_view section) const {
  for (const std::u16string& kept : keptOnDisk_)
    if (lumeno::equalsIgnoreCase(kept, section)) return true;
  return false;
}

void ReadInfoFile::MoveAside() { setAside_ = lumeno::setAsideDamaged(path_); }

bool ReadInfoFile::Save() const {
  std::string text;
  const auto write = [&text](const Section& section) {
    text += "[" + lumeno::utf16ToUtf8(section.name) + "]\n";
    for (const auto& [key, value] : section.values)
      text += lumeno::utf16ToUtf8(key) + "=" + lumeno::utf16ToUtf8(value) + "\n";
  };
  for (const Section& section : sections_) write(IsKeptOnDisk(section.name) ? SectionOnDisk(section.name) : section);
  for (const std::u16string& kept : keptOnDisk_) {
    if (FindSection(kept)) continue;
    const Section section = SectionOnDisk(kept);
    if (!section.values.empty()) write(section);
  }
  return lumeno::writeFileAtomically(path_, text, 0600);
}

ReadInfoFile::Section* ReadInfoFile::FindSection(std::u16string_view name) {
  for (Section& section : sections_)
    if (lumeno::equalsIgnoreCase(section.name, name)) return &section;
  return nullptr;
}

const ReadInfoFile::Section* ReadInfoFile::FindSection(std::u16string_view name) const {
  return const_cast<ReadInfoFile*>(this)->FindSection(name);
}

std::u16string ReadInfoFile::GetString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view fallback) const {
  if (const Section* found = FindSection(section)) {
    for (const auto& [name, value] : found->values)
      if (lumeno::equalsIgnoreCase(name, key)) return value;
  }
  return std::u16string(fallback);
}

int32_t ReadInfoFile::GetInt(std::u16string_view section, std::u16string_view key, int32_t fallback) const {
  const std::string value = lumeno::utf16ToUtf8(lumeno::trim(GetString(section, key)));
  int32_t number = 0;
  const auto [end, problem] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (problem != std::errc() || end == value.data()) return fallback;
  return number;
}

void ReadInfoFile::SetString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  Section* found = FindSection(section);
  if (!found) {
    sections_.push_back(Section{std::u16string(section), {}});
    found = &sections_.back();
  }
  for (auto& [name, text] : found->values) {
    if (lumeno::equalsIgnoreCase(name, key)) {
      text = value;
      return;
    }
  }
  found->values.emplace_back(std::u16string(key), std::u16string(value));
}

void ReadInfoFile::SetInt(std::u16string_view section, std::u16string_view key, int32_t value) {
  SetString(section, key, lumeno::utf8ToUtf16(std::to_string(value)));
}

}  // namespace Qorin
