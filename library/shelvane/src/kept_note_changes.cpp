// The kept note changes' file; see kept_note_changes.h.
//
// A line: "1", then the fields below, each after a tab, then the checksum
// (FNV-1a, 64 bits, of everything before its tab) in hexadecimal.  Numbers
// are decimal, written and read without the locale; texts are their UTF-16
// units, four hexadecimal digits each, so any text (tabs, line breaks,
// unpaired surrogates) comes back exactly.
#include "kept_note_changes.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "db/library_files.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/user_files.h"

namespace lumeno::shelvane {

namespace {

constexpr std::string_view kVersion = "1";
// version, kind, book, split, type, info type, id, time, content, start,
// end, progress, mark string, colour, memo, checksum
constexpr size_t kFields = 16;
// Far above what a session's changes take; a larger file is not ours.
constexpr size_t kMaxBytes = size_t(64) << 20;
constexpr char kDigits[] = "0123456789abcdef";

uint64_t checksumOf(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char byte : text) hash = (hash ^ uint8_t(byte)) * 1099511628211ull;
  return hash;
}

template <class Number>
void putNumber(std::string& line, Number value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  line += '\t';
  line.append(digits, end);
}

void putText(std::string& line, std::u16string_view text) {
  line += '\t';
  for (const char16_t unit : text)
    for (int shift = 12; shift >= 0; shift -= 4) line += kDigits[(unit >> shift) & 0xF];
}

template <size_t Width>
void putField(std::string& line, const char16_t (&field)[Width]) {
  size_t length = 0;
  while (length < Width && field[length] != u'\0') ++length;
  putText(line, std::u16string_view(field, length));
}

template <class Number>
bool readNumber(std::string_view field, Number& value) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size();
}

bool readText(std::string_view field, std::u16string& text) {
  if (field.size() % 4 != 0) return false;
  text.clear();
  for (size_t at = 0; at < field.size(); at += 4) {
    uint16_t unit = 0;
    const auto [end, error] = std::from_chars(field.data() + at, field.data() + at + 4, unit, 16);
    if (error != std::errc() || end != field.data() + at + 4) return false;
    text += char16_t(unit);
  }
  return true;
}

template <size_t Width>
bool readField(std::string_view field, char16_t (&out)[Width]) {
  std::u16string text;
  if (!readText(field, text) || text.size() >= Width) return false;
  lumeno::copyTruncated(out, text);
  return true;
}

std::string lineOf(const NoteChange& change) {
  const ShelvaneReadInfo& record = change.record;
  std::string line(kVersion);
  putNumber(line, int(change.kind));
  putText(line, change.file.bookNum);
  putText(line, change.file.splitNum);
  putText(line, change.file.fileType);
  putNumber(line, record.info_type);
  putNumber(line, record.id);
  putNumber(line, record.mark_time);
  putField(line, record.content);
  putNumber(line, record.mark_position);
  putNumber(line, record.mark_position_end);
  putField(line, record.mark_progress);
  putField(line, record.mark_string);
  putNumber(line, record.color);
  putField(line, record.memo);
  char sum[17];
  const auto end = std::to_chars(sum, sum + 16, checksumOf(line), 16).ptr;
  line += '\t';
  line.append(sum, end);
  return line;
}

bool changeOf(std::string_view line, NoteChange& change) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() != kFields || fields[0] != kVersion) return false;
  const std::string_view summed = line.substr(0, line.size() - fields.back().size() - 1);
  uint64_t sum = 0;
  const auto [sumEnd, sumError] =
      std::from_chars(fields.back().data(), fields.back().data() + fields.back().size(), sum, 16);
  if (sumError != std::errc() || sumEnd != fields.back().data() + fields.back().size() || sum != checksumOf(summed))
    return false;
  int kind = 0;
  ShelvaneReadInfo& record = change.record;
  record = ShelvaneReadInfo{};
  if (!readNumber(fields[1], kind) || kind < int(NoteChange::Kind::Place) || kind > int(NoteChange::Kind::Memo))
    return false;
  change.kind = NoteChange::Kind(kind);
  return readText(fields[2], change.file.bookNum) && readText(fields[3], change.file.splitNum) &&
         readText(fields[4], change.file.fileType) && readNumber(fields[5], record.info_type) &&
         readNumber(fields[6], record.id) && readNumber(fields[7], record.mark_time) &&
         readField(fields[8], record.content) && readNumber(fields[9], record.mark_position) &&
         readNumber(fields[10], record.mark_position_end) && readField(fields[11], record.mark_progress) &&
         readField(fields[12], record.mark_string) && readNumber(fields[13], record.color) &&
         readField(fields[14], record.memo);
}

}  // namespace

std::filesystem::path keptNoteChangesFile() {
  return lumeno::toNativePath(library_files::libraryFile(library_files::kWaitingNotesFile));
}

std::string encodeKeptChanges(const std::vector<NoteChange>& changes) {
  std::string text;
  for (const NoteChange& change : changes) text += lineOf(change) + '\n';
  return text;
}

std::vector<NoteChange> decodeKeptChanges(std::string_view text, size_t& unreadLines) {
  std::vector<NoteChange> changes;
  unreadLines = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    NoteChange change;
    if (end > start) {
      if (changeOf(text.substr(start, end - start), change))
        changes.push_back(std::move(change));
      else
        ++unreadLines;
    }
    start = end + 1;
  }
  return changes;
}

std::vector<NoteChange> readKeptChanges(const std::filesystem::path& file) {
  const std::optional<std::string> text = lumeno::readUserFile(file, kMaxBytes);
  if (!text) {
    std::fprintf(stderr, "Shelvane: the waiting note changes in %s could not be read\n", file.c_str());
    return {};
  }
  size_t unread = 0;
  std::vector<NoteChange> changes = decodeKeptChanges(*text, unread);
  if (unread > 0)
    std::fprintf(stderr, "Shelvane: %zu waiting note changes in %s did not read and are passed over\n", unread,
                 file.c_str());
  return changes;
}

bool writeKeptChanges(const std::filesystem::path& file, const std::vector<NoteChange>& changes) {
  std::error_code error;
  if (changes.empty()) {
    if (std::filesystem::remove(file, error) || !error) return true;
  } else if (lumeno::writeFileAtomically(file, encodeKeptChanges(changes), 0600)) {
    return true;
  }
  std::fprintf(stderr, "Shelvane: %zu waiting note changes could not be kept in %s\n", changes.size(), file.c_str());
  return false;
}

}  // namespace lumeno::shelvane
