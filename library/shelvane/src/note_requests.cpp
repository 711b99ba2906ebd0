// Parameters, the exchange and the replies of the store's note services;
// see note_requests.h.
#include "note_requests.h"

#include <array>

#include "platform/ascii_number.h"
#include "platform/text.h"
#include "runenv/program_folder.h"
#include "shelf/shelf_time.h"
#include "shelf/store_client.h"

namespace lumeno::shelvane {
namespace {

// The index of a colour is its wire number, used in both directions, so reordering entries would
// change the colour of notes already stored. colorOfPen spells out the last index as "4", so a
// longer table needs that bound raised too.
constexpr std::array<int32_t, 5> kPalette = {0x47FFFF00, 0x47EE1C24, 0x657CC576, 0x650072BC, 0x65662D91};

std::u16string decimal(int64_t value) { return u16format(u"%ld", static_cast<int32_t>(value)); }

// A whole decimal number that fits 32 bits; none for anything else.
std::optional<int32_t> numberOf(std::u16string_view text) {
  // Eleven characters hold the longest 32-bit value, "-2147483648"; longer text is refused before
  // it is parsed, even if it is only padded with zeros.
  if (text.size() > 11) return std::nullopt;
  return asciiNumber<int32_t>(text);
}

using shelf::attributeText;
using shelf::isErrorRow;

// The system the note was made on, as the store records it.
std::u16string systemName() {
  const SystemVersion version = systemVersion();
  // Version 10.0 gives "WINNT10.0".
  return u16format(u"WINNT%ld.%ld", version.major, version.minor);
}

// A reply cut short still parses (the model forgives an open element), so
// only a reply that ends with a tag is taken whole.
bool endsWithTag(std::u16string_view text) {
  // Trimmed first, so a line break after the closing tag does not make a whole reply look cut.
  text = trim(text);
  return !text.empty() && text.back() == u'>';
}

}  // namespace

std::optional<int32_t> penColorOf(int32_t color) {
  for (size_t pen = 0; pen < kPalette.size(); ++pen) {
    if (kPalette[pen] == color) return static_cast<int32_t>(pen);
  }
  return std::nullopt;
}

int32_t colorOfPen(std::u16string_view penColor) {
  // Exactly one character is accepted: "3" gives 0x650072BC, while "", "5" and "03" give 0.
  if (penColor.size() != 1 || penColor[0] < u'0' || penColor[0] > u'4') return 0;
  return kPalette[penColor[0] - u'0'];
}

Parameters buildListQuery(const BookFile& file, std::u16string_view memberNum, bool positionOnly) {
  Parameters parameters;
  if (positionOnly) parameters.emplace_back(u"scrapFlag", u"0");
  parameters.emplace_back(u"member_num", memberNum);
  parameters.emplace_back(u"book_num", file.bookNum);
  parameters.emplace_back(u"split_num", file.splitNum);
  parameters.emplace_back(u"file_type", file.fileType);
  return parameters;
}

Parameters buildNoteQuery(const ReadInfoDTO& note, std::u16string_view memberNum) {
  const int32_t type = note.getInfoType();
  Parameters parameters;
  // A type outside this range is sent without a scrapFlag; the rest of the query is still built.
  if (type >= ReadInfoDTO::kPosition && type <= ReadInfoDTO::kMemo)
    parameters.emplace_back(u"scrapFlag", decimal(type));
  parameters.emplace_back(u"member_num", memberNum);
  parameters.emplace_back(u"book_num", note.getBookNum());
  parameters.emplace_back(u"split_num", note.getSplitNum());
  parameters.emplace_back(u"file_type", note.getFileType());
  if (!note.getMarkString().empty()) parameters.emplace_back(u"scrap_title", note.getMarkString());
  if (!note.getMarkProgress().empty()) parameters.emplace_back(u"ratio", note.getMarkProgress());
  if (note.getMarkTime() != 0) {
    // "YYYY-MM-DDThh:mm:ss": the local time with a "T" for the blank.
    std::u16string date = shelf::formatLocalTime(note.getMarkTime());
    // Index 10 is the blank after the ten characters of the date. A shorter text has no such
    // place, and scrap_date is then left out.
    if (date.size() > 10) {
      date[10] = u'T';
      parameters.emplace_back(u"scrap_date", date);
    }
  }
  if (!note.getContent().empty()) parameters.emplace_back(u"file_name", note.getContent());
  parameters.emplace_back(u"start_index", decimal(note.getMarkPosition()));
  // An end of 0 is not sent; parseNoteRow reads a missing end_index back as 0.
  if (note.getMarkPositionEnd() != 0) parameters.emplace_back(u"end_index", decimal(note.getMarkPositionEnd()));
  if (type == ReadInfoDTO::kHighlight || type == ReadInfoDTO::kMemo) {
    // A colour outside the palette has no wire number, so the note goes without pen_color instead
    // of failing.
    if (auto pen = penColorOf(note.getColor())) parameters.emplace_back(u"pen_color", decimal(*pen));
  }
  // Sent even when empty, unlike the optional texts above.
  if (type == ReadInfoDTO::kMemo) parameters.emplace_back(u"memo", note.getMemo());
  const std::u16string system = systemName();
  parameters.emplace_back(u"OS_info", system);
  parameters.emplace_back(u"device_name", system);
  return parameters;
}

XmlNode StoreExchange::get(std::u16string_view path, const Parameters& parameters) {
  // A worker asked to stop starts no request: not even the handle, whose
  // transfer would set the network library up (at a program's end, after
  // that library's exit handlers ran).
  {
    std::lock_guard hold(lock_);
    if (cancelled_) return {};
  }
  const std::u16string url = shelf::storeAddress(path);
  QuvoWebbitHandle* handle = QuvoWebbit_new(url.c_str(), u"UTF-8", 0);
  if (!handle) return {};
  {
    std::lock_guard hold(lock_);
    // Checked again because a cancel that came while the handle was being made found running_ null
    // and could end nothing. Check and assignment share one hold of the lock, so a later cancel
    // finds the handle.
    if (cancelled_) {
      QuvoWebbit_free(&handle);
      return {};
    }
    running_ = handle;
  }
  for (const auto& [key, value] : parameters) QuvoWebbit_setParam(handle, key.c_str(), value.c_str());
  std::u16string text;
  bool answered = QuvoWebbit_connect(handle) && QuvoWebbit_getResponseType(handle) == QuvoWebbitResponseText;
  if (answered) {
    const int32_t size = QuvoWebbit_getResponseSize(handle);
    // One unit more than the reply, for the closing zero: a size of 100 gives a buffer of 101, cut
    // back to 100 below. A size of 0 or less leaves the text empty and counts as no answer.
    text.assign(static_cast<size_t>(size > 0 ? size : 0) + 1, u'\0');
    answered = size > 0 && QuvoWebbit_getResponse(handle, text.data(), static_cast<uint32_t>(text.size()));
    text.resize(answered ? static_cast<size_t>(size) : 0);
  }
  {
    // Cleared before the free, so a cancel never reaches a freed handle.
    std::lock_guard hold(lock_);
    running_ = nullptr;
  }
  QuvoWebbit_free(&handle);
  if (!answered || !endsWithTag(text)) return {};
  return XmlNode::parse(text.c_str(), u"root");
}

void StoreExchange::cancel() {
  // Held through the client's cancel, so get() cannot clear running_ and free the handle
  // meanwhile. Nothing resets cancelled_, so a cancelled exchange stays unusable.
  std::lock_guard hold(lock_);
  cancelled_ = true;
  if (running_) QuvoWebbit_cancel(running_);
}

StoreVerdict readUploadReply(const XmlNode& root) {
  const XmlNode row = root.findChild(u"row");
  if (row.isEmpty() || isErrorRow(row)) return {};
  const auto number = numberOf(attributeText(row, u"num"));
  // Zero is refused as well as negatives: the library uses an upload id of 0 for a note without a
  // store number.
  if (!number || *number <= 0) return {};
  return {true, *number};
}

StoreVerdict readDeleteReply(const XmlNode& root) {
  // An empty root means the exchange failed, unlike a root without a row, which is a successful
  // deletion.
  if (root.isEmpty()) return {};
  const XmlNode row = root.findChild(u"row");
  return {row.isEmpty() || !isErrorRow(row), 0};
}

FW::RefPtr<ReadInfoDTO> parseNoteRow(const XmlNode& row, const BookFile& file) {
  if (isErrorRow(row)) return {};
  auto note = ReadInfoDTO::create();
  note->setBookNum(file.bookNum);
  note->setSplitNum(file.splitNum);
  note->setFileType(file.fileType);
  // An unreadable number becomes 0, and mergeServerList passes over such a note.
  note->setUploadId(numberOf(attributeText(row, u"num")).value_or(0));
  const std::u16string flag = attributeText(row, u"scrapFlag");
  // Anything but a single digit from "0" to "3" becomes 0, the flag buildListQuery sends to ask
  // for the reading position.
  note->setInfoType(flag.size() == 1 && flag[0] >= u'0' && flag[0] <= u'3' ? flag[0] - u'0' : 0);
  // The merge compares this time and the type with the local row's to decide whether the row needs
  // an update.
  note->setMarkTime(shelf::parseTime64(attributeText(row, u"scrap_date")));
  note->setContent(attributeText(row, u"file_name"));
  note->setMarkPosition(numberOf(attributeText(row, u"start_index")).value_or(0));
  if (note->getInfoType() == ReadInfoDTO::kHighlight || note->getInfoType() == ReadInfoDTO::kMemo) {
    note->setMarkPositionEnd(numberOf(attributeText(row, u"end_index")).value_or(0));
    note->setColor(colorOfPen(attributeText(row, u"pen_color")));
  }
  note->setMarkString(attributeText(row, u"scrap_title"));
  note->setMarkProgress(attributeText(row, u"ratio"));
  note->setMemo(attributeText(row, u"memo"));
  return note;
}

}  // namespace lumeno::shelvane
