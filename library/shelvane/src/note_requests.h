// The store's three services for reading notes: a book file's notes (or
// only its last reading position), uploading a note and deleting one.
// This file builds their parameters from a note, sends them, and reads
// the replies; what the replies change in the library is the worker's
// (read_info_sync.h).
//
// Every value travels as a client parameter, so the client encodes it
// whole: a memo or highlighted text with "&", "=" or "%" reaches the store
// as written.  A reply counts only when it is the store's XML: a `root`
// element, and for an upload a numeric note number.  Anything else (a
// proxy's or captive portal's HTML page, a cut reply) is a failure, so a
// note is never taken as uploaded on a page that is not the store's.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/readinfo.h"
#include "webbit/webbit.h"
#include "xmldom/xml_node.h"

namespace lumeno::shelvane {

// A book file's key: book_num, split_num, file_type.
struct BookFile {
  std::u16string bookNum;
  std::u16string splitNum;
  std::u16string fileType;
};

using Parameters = std::vector<std::pair<std::u16string, std::u16string>>;

inline constexpr std::u16string_view kNoteListPath = u"/xml/member_book_file_list.asp";
inline constexpr std::u16string_view kNoteUploadPath = u"/xml/member_book_file_input.asp";
inline constexpr std::u16string_view kNoteDeletePath = u"/xml/member_book_file_delete.asp";

// The highlight palette: the wire number of a colour, none for a colour
// outside it; the colour of a wire number, 0 for anything but "0" to "4".
std::optional<int32_t> penColorOf(int32_t color);
int32_t colorOfPen(std::u16string_view penColor);

// A book file's notes; with `positionOnly` only its last reading position.
Parameters buildListQuery(const BookFile& file, std::u16string_view memberNum, bool positionOnly);
// The note query of an upload or a deletion.
Parameters buildNoteQuery(const ReadInfoDTO& note, std::u16string_view memberNum);

// One request at a time to the store's host, which another thread may
// cancel: the request running then ends at once, and every later one fails.
class StoreExchange {
 public:
  // GET of `path` on the store host with the parameters: the reply's `root`
  // element, or the empty node when the request failed, was cancelled, or
  // the reply is not the store's XML.
  XmlNode get(std::u16string_view path, const Parameters& parameters);
  // Any thread.
  void cancel();

 private:
  std::mutex lock_;
  QuvoWebbitHandle* running_ = nullptr;  // set only while a request runs
  bool cancelled_ = false;
};

// The first row's verdict on an upload or a deletion.  An upload succeeds
// only with a numeric `num`, the store's number of the note; a deletion
// succeeds without a row.  A row with an `error_num` other than empty or
// "0" fails both.
struct StoreVerdict {
  bool succeeded = false;
  int32_t number = 0;
};
StoreVerdict readUploadReply(const XmlNode& root);
StoreVerdict readDeleteReply(const XmlNode& root);

// One note row of a list reply, keyed by `file`; null for an error row.
FW::RefPtr<ReadInfoDTO> parseNoteRow(const XmlNode& row, const BookFile& file);

}  // namespace lumeno::shelvane
