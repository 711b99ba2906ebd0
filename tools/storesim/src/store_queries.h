// Look-ups into the fixture that several route groups share: members by
// log-in, book files by their download key, the book-file information
// reply and the addresses of served files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "route_table.h"

namespace lumeno::storesim {

// The member with this log-in id and password, or null.
const Json* memberByLogin(const Json& document, std::string_view id, std::string_view password);

// The item number of a file row: its serial number when it has one, else
// its book number.
std::string itemNumber(const Json& row);
// Item number, volume and file type run together: the store's `booknum`.
std::string downloadKey(const Json& row);

// The book-file row (of "files" or "free_books") whose download key is
// `key`; a "files" row must belong to `memberNumber` unless that is empty.
const Json* findBookFile(const Json& document, std::string_view key, std::string_view memberNumber);

// The address under which the simulator serves a row's "_file".
std::string bookFileUrl(const RouteRequest& request, const Json& row);

// The book-file information reply: <lumeno><download url/><error num
// message/><user id/></lumeno>, the message URL-encoded as the store sends it.
std::string downloadInfoReply(std::string_view url, std::string_view errorNumber, std::string_view message,
                              std::string_view userId);

// The book-file information service (`user_num`, `booknum`); the shelf
// and the catalogue's download reply both answer with it.
Reply bookFileInformation(const RouteRequest& request, StoreState& state);

// Rows of `document[listName]` (an array of objects), or an empty list.
const Json& rowsOf(const Json& document, std::string_view listName);

// `text` with every byte outside A-Z a-z 0-9 - _ . ~ written as %XX (the
// platform's percent encoder, upper-case digits).
std::string percentEncode(std::string_view text);

}  // namespace lumeno::storesim
