// The bookmark records of the reading-position file; see qzx_bookmarks.h.
#include "reader_xml/qzx_bookmarks.h"

#include <charconv>

#include "platform/text.h"

namespace Qorin {

namespace {

constexpr char16_t kSection[] = u"BookMark";
constexpr char16_t kKey[] = u"Data";

// Only the leading digits count: "12x" gives 12. Text that starts with no number, or one too large
// for int32_t, gives 0, because from_chars leaves its output untouched when it fails.
int32_t numberOf(std::u16string_view text) {
  const std::string digits = lumeno::utf16ToUtf8(lumeno::trim(text));
  int32_t number = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return number;
}

}  // namespace

QzxBookmark ParseQzxBookmark(std::u16string_view record) {
  record = lumeno::trim(record);
  QzxBookmark bookmark;
  size_t commas[3];
  size_t found = 0;
  // The search ends at the third comma, so later commas belong to the text: "120,30,4,a,b" gives
  // 120, 30, 4 and the text "a,b".
  for (size_t at = 0; found < 3; ++found) {
    at = record.find(u',', at);
    if (at == std::u16string_view::npos) break;
    commas[found] = at++;
  }
  if (found < 3) {
    // Each number needs the comma after it.
    if (found >= 1) bookmark.objectCount = numberOf(record.substr(0, commas[0]));
    if (found >= 2) bookmark.firstObject = numberOf(record.substr(commas[0] + 1, commas[1] - commas[0] - 1));
    bookmark.text = record;
    return bookmark;
  }
  bookmark.objectCount = numberOf(record.substr(0, commas[0]));
  bookmark.firstObject = numberOf(record.substr(commas[0] + 1, commas[1] - commas[0] - 1));
  bookmark.page = numberOf(record.substr(commas[1] + 1, commas[2] - commas[1] - 1));
  const std::u16string_view rest = record.substr(commas[2] + 1);
  if (rest.size() >= 2) bookmark.text = rest;
  return bookmark;
}

std::u16string FormatQzxBookmark(const QzxBookmark& bookmark) {
  return lumeno::utf8ToUtf16(std::to_string(bookmark.objectCount) + "," + std::to_string(bookmark.firstObject) + "," +
                             std::to_string(bookmark.page) + ",") +
         bookmark.text;
}

// A semicolon left in the text would end the record early when Load splits the list. Each replaced
// unit becomes one space, so the length stays the same.
std::u16string BookmarkText(std::u16string_view text) {
  std::u16string cleaned(text);
  for (char16_t& unit : cleaned)
    if (unit == u',' || unit == u';' || unit < 0x20) unit = u' ';
  return cleaned;
}

// A null file leaves the list empty. Otherwise the pointer is kept for Save without being owned,
// so the file must live until Clear or the next Load. A record counts only with its closing
// semicolon; text after the last one is not read.
void QzxBookmarkList::Load(ReadInfoFile* file) {
  Clear();
  file_ = file;
  if (!file_) return;
  data_ = file_->GetString(kSection, kKey);
  for (size_t start = 0;;) {
    const size_t end = data_.find(u';', start);
    if (end == std::u16string::npos || end <= 3) break;
    bookmarks_.push_back(ParseQzxBookmark(std::u16string_view(data_).substr(start, end - start)));
    start = end + 1;
  }
}

void QzxBookmarkList::Clear() {
  file_ = nullptr;
  saveFailed_ = false;
  data_.clear();
  bookmarks_.clear();
}

QzxBookmarkList::AddResult QzxBookmarkList::Add(std::u16string_view record) {
  record = lumeno::trim(record);
  if (record.size() < 5 || !file_) return kNotAdded;
  if (Count() >= kLimit) return kFull;
  if (!bookmarks_.empty() && data_.find(record) != std::u16string::npos) return kDuplicate;
  bookmarks_.push_back(ParseQzxBookmark(record));
  // A failed write does not change the answer: the record stays in the list, and saveFailed_ tells
  // that the file lacks it.
  Save();
  return kAdded;
}

bool QzxBookmarkList::Remove(int32_t index) {
  if (index < 0 || index >= Count()) return false;
  bookmarks_.erase(bookmarks_.begin() + index);
  Save();
  return true;
}

bool QzxBookmarkList::Save() {
  // Rebuilt even without a file, since Add looks for duplicates in data_ and it has to match the
  // records.
  data_.clear();
  for (const QzxBookmark& bookmark : bookmarks_) data_ += FormatQzxBookmark(bookmark) + u";";
  if (!file_) return true;
  file_->SetString(kSection, kKey, data_);
  saveFailed_ = !file_->Save();
  return !saveFailed_;
}

}  // namespace Qorin
