// The record of a shelf's delete under way; see bookshelf_delete_record.h.
// A text file of lines "<key> <value>": "bookshelf-delete 1" first, then
// "shelf" with the shelf's id, "name" with its name, a "row" per download
// id and a "file" per file, and "end" last.  Texts are UTF-8 with "\" ,
// line feeds and carriage returns escaped.
#include "db/bookshelf_delete_record.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/user_files.h"

namespace library_files {
namespace {

namespace fs = std::filesystem;

// Keeps one small text file in the library folder for each shelf delete under way, so that a
// delete cut short can be found again. Writing puts the whole record in place at once, and
// removing takes it away; both then sync the folder. The scan for left records reads each file
// back through a strict parser and sorts it into readable or unreadable. The shelf id stands both
// in the file name and in the text, and the two must agree.
constexpr std::string_view kPrefix = "bookshelf-delete-";
constexpr std::string_view kFirstLine = "bookshelf-delete 1";
// A shelf of many thousand books names a few files each.
constexpr size_t kLargestRecord = size_t(64) << 20;

// Shelf 7 gives "bookshelf-delete-7", so a second record for the same shelf takes the place of the
// first.
fs::path recordOf(int32_t shelfId) { return libraryFolder() / (std::string(kPrefix) + std::to_string(shelfId)); }

// Keeps a value on one line, as the parser splits at line feeds. The backslash is escaped too, so
// that a name holding a real backslash followed by "n" does not come back as a line feed.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps to the character after the backslash; a backslash that ends the text has none, and the
    // value is refused.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// The number must fill the whole text: "12" is read, while "", "12x", " 12" and a value too large
// for the type give nothing.
template <class Number>
std::optional<Number> numberOf(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The shelf id a record's file name gives; nothing for another file.
std::optional<int32_t> shelfIdOfName(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const std::optional<int32_t> id = numberOf<int32_t>(name.substr(kPrefix.size()));
  return id && *id > 0 ? id : std::nullopt;
}

// Accepts a record only when it is complete, with one shelf, one name and the closing "end"; an
// unknown key or a malformed value refuses it all. Rows and files may be absent, and they keep the
// order of their lines.
std::optional<BookshelfDeleteRecord> parse(std::string_view text) {
  BookshelfDeleteRecord record;
  std::istringstream lines{std::string(text)};
  std::string line;
  if (!std::getline(lines, line) || line != kFirstLine) return std::nullopt;
  // A flag marks the name as seen because an empty name is valid and could not be told from a
  // missing one.
  bool named = false, ended = false;
  while (std::getline(lines, line)) {
    if (ended) return std::nullopt;
    if (line == "end") {
      ended = true;
      continue;
    }
    const size_t space = line.find(' ');
    if (space == std::string::npos) return std::nullopt;
    const std::string_view key = std::string_view(line).substr(0, space);
    // Only the first space separates, so "name My old shelf" gives "My old shelf". Both views
    // point into line and hold only until the next getline.
    const std::string_view value = std::string_view(line).substr(space + 1);
    if (key == "shelf") {
      const std::optional<int32_t> id = numberOf<int32_t>(value);
      // The id stays 0 until a shelf line is read, so a nonzero one here means a second such line.
      if (!id || *id <= 0 || record.shelfId != 0) return std::nullopt;
      record.shelfId = *id;
    } else if (key == "row") {
      const std::optional<int32_t> id = numberOf<int32_t>(value);
      if (!id) return std::nullopt;
      record.downloadIds.push_back(*id);
    } else if (key == "name" || key == "file") {
      const std::optional<std::string> text = unescaped(value);
      if (!text || (key == "file" && text->empty())) return std::nullopt;
      if (key == "file") {
        record.files.emplace_back(*text);
      } else {
        if (named) return std::nullopt;
        named = true;
        record.shelfName = lumeno::utf8ToUtf16(*text);
      }
    } else {
      return std::nullopt;
    }
  }
  if (!ended || !named || record.shelfId == 0) return std::nullopt;
  return record;
}

// A rename is kept over a crash of the system only once its folder is.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool writeBookshelfDeleteRecord(const BookshelfDeleteRecord& record) {
  std::string text = std::string(kFirstLine) + "\nshelf " + std::to_string(record.shelfId) + "\nname " +
                     escaped(lumeno::utf16ToUtf8(record.shelfName)) + '\n';
  for (const int32_t id : record.downloadIds) text += "row " + std::to_string(id) + '\n';
  for (const fs::path& file : record.files) text += "file " + escaped(file.string()) + '\n';
  text += "end\n";
  // Cleared so that the number noted on failure is not one left by an earlier call.
  errno = 0;
  if (!lumeno::writeFileAtomically(recordOf(record.shelfId), text, 0600)) {
    noteSQLiteFailure(SQLITE_IOERR, errno);
    return false;
  }
  syncFolder(libraryFolder());
  return true;
}

void removeBookshelfDeleteRecord(int32_t shelfId) { giveUpBookshelfDeleteRecord(recordOf(shelfId)); }

void giveUpBookshelfDeleteRecord(const fs::path& record) {
  std::error_code error;
  // The folder is synced only when something was removed; without that, a crash of the system
  // could bring the record back. A missing record is no error.
  if (fs::remove(record, error)) syncFolder(record.parent_path());
}

LeftBookshelfDeletes leftBookshelfDeletes() {
  LeftBookshelfDeletes left;
  std::error_code error;
  // Paths are gathered before any is read, and the set orders them as paths, so shelf 10 comes
  // before shelf 2.
  std::set<fs::path> records;
  for (fs::directory_iterator entry(libraryFolder(), error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(kPrefix)) continue;
    // A temporary ("<record>.XXXXXX") a writer killed before its rename left.
    const std::string base = name.substr(0, name.find('.'));
    // A name such as "bookshelf-delete-x" is passed over, and is not listed as unreadable either.
    if (!shelfIdOfName(base)) continue;
    if (base != name) {
      lumeno::removeStaleTemporaries(libraryFolder() / base);
      continue;
    }
    records.insert(entry->path());
  }
  for (const fs::path& file : records) {
    const std::optional<std::string> text = lumeno::readUserFile(file, kLargestRecord);
    std::optional<BookshelfDeleteRecord> record = text ? parse(*text) : std::nullopt;
    // A record of shelf 7 found under the name for shelf 8 counts as unreadable, as does one that
    // could not be read or parsed.
    if (record && record->shelfId == shelfIdOfName(file.filename().string()))
      left.records.push_back(std::move(*record));
    else
      left.unreadable.push_back(file);
  }
  return left;
}

}  // namespace library_files
