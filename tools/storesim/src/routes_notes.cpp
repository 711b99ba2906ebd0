// Reading notes kept at the store: the list of a book file's notes (all of
// them, or only the last reading position with scrapFlag=0), uploading a
// note and deleting one.  Uploads and deletions change the run's state.
//
// Fixture fields: "notes": rows with "_member" and the book file's
// book_num, split_num and file_type, and the note's num, scrapFlag,
// scrap_date, file_name, start_index, end_index, pen_color, scrap_title,
// ratio and memo.
#include "store_queries.h"

namespace lumeno::storesim {
namespace {

// The attributes an upload stores, as the note rows name them.
constexpr const char* kNoteFields[] = {"scrapFlag", "scrap_date",  "file_name", "start_index", "end_index",
                                       "pen_color", "scrap_title", "ratio",     "memo"};

bool sameBookFile(const Json& note, const RouteRequest& request, std::string_view member) {
  return note.value("_member", "") == member && note.value("book_num", "") == request.param("book_num") &&
         note.value("split_num", "") == request.param("split_num") &&
         note.value("file_type", "") == request.param("file_type");
}

// A note upload or deletion names its note by kind, document and place;
// the last reading position is one per book file.
bool sameNote(const Json& note, const RouteRequest& request) {
  const std::string flag = request.param("scrapFlag");
  if (note.value("scrapFlag", "") != flag) return false;
  if (flag == "0") return true;
  return note.value("file_name", "") == request.param("file_name") &&
         note.value("start_index", "") == request.param("start_index") &&
         note.value("end_index", "0") == (request.hasParam("end_index") ? request.param("end_index") : "0");
}

// The member and book-file keys every note request carries; an error reply
// when one is missing or the member is unknown.
std::optional<Reply> refuseBadKeys(const Json& document, const RouteRequest& request) {
  if (!StoreState::findMember(document, request.param("member_num")))
    return xmlReply(errorRow("-101", "회원 정보가 없습니다."));
  for (const char* key : {"book_num", "split_num", "file_type"}) {
    if (request.param(key).empty()) return xmlReply(errorRow("-102", std::string(key) + " 값이 없습니다."));
  }
  return std::nullopt;
}

Reply listNotes(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    if (auto refusal = refuseBadKeys(document, request)) return *refusal;
    const std::string member = request.param("member_num");
    std::vector<Json> rows;
    for (const auto& note : rowsOf(document, "notes")) {
      if (!sameBookFile(note, request, member)) continue;
      if (request.hasParam("scrapFlag") && note.value("scrapFlag", "") != request.param("scrapFlag")) continue;
      Json row;
      row["num"] = note.value("num", "");
      for (const char* field : kNoteFields) row[field] = note.value(field, "");
      row["error_num"] = "0";
      rows.push_back(std::move(row));
    }
    return xmlReply(rootRows(rows));
  });
}

Reply uploadNote(const RouteRequest& request, StoreState& state) {
  const std::string fresh = state.nextNumber();
  return state.with([&](Json& document) {
    if (auto refusal = refuseBadKeys(document, request)) return *refusal;
    const std::string flag = request.param("scrapFlag");
    if (flag.size() != 1 || flag[0] < '0' || flag[0] > '3')
      return xmlReply(errorRow("-103", "scrapFlag 값이 틀립니다."));
    const std::string member = request.param("member_num");
    if (!document.contains("notes")) document["notes"] = Json::array();
    Json* stored = nullptr;
    for (auto& note : document["notes"]) {
      if (sameBookFile(note, request, member) && sameNote(note, request)) stored = &note;
    }
    if (!stored) {
      Json note;
      note["_member"] = member;
      for (const char* key : {"book_num", "split_num", "file_type"}) note[key] = request.param(key);
      note["num"] = fresh;
      document["notes"].push_back(std::move(note));
      stored = &document["notes"].back();
    }
    for (const char* field : kNoteFields) (*stored)[field] = request.param(field);
    if ((*stored)["end_index"] == "") (*stored)["end_index"] = "0";
    Json row;
    row["error_num"] = "0";
    row["num"] = (*stored)["num"];
    return xmlReply(rootRows({row}));
  });
}

Reply deleteNote(const RouteRequest& request, StoreState& state) {
  return state.with([&](Json& document) {
    if (auto refusal = refuseBadKeys(document, request)) return *refusal;
    const std::string member = request.param("member_num");
    if (document.contains("notes")) {
      auto& notes = document["notes"];
      for (auto note = notes.begin(); note != notes.end();) {
        note = sameBookFile(*note, request, member) && sameNote(*note, request) ? notes.erase(note) : note + 1;
      }
    }
    // Deleting a note the store no longer has is no error: the client's
    // aim, that it is gone, is met.
    Json row;
    row["error_num"] = "0";
    return xmlReply(rootRows({row}));
  });
}

}  // namespace

void addNoteRoutes(RouteTable& table) {
  table.add({"notes.list", "GET", "/xml/member_book_file_list\\.asp", ErrorForm::RootRow, listNotes});
  table.add({"notes.upload", "GET", "/xml/member_book_file_input\\.asp", ErrorForm::RootRow, uploadNote});
  table.add({"notes.delete", "GET", "/xml/member_book_file_delete\\.asp", ErrorForm::RootRow, deleteNote});
}

}  // namespace lumeno::storesim
