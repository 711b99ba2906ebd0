// Small helpers for the own-format book tests: UTF-8 literals to UTF-16, a
// model parsed from a document text, and a compact picture of its objects.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xmlbook/qzx_book.h"

namespace Qorin::testing {

std::u16string u16(std::string_view utf8);
std::string u8(std::u16string_view text);

// A model of `type` whose document (UTF-8) and style sheet are parsed, its
// styles built with fixed metrics; the objects are not finished.
std::unique_ptr<QzxBook> ParseBook(std::string_view document, std::string_view styleSheet = {}, int32_t type = 3);

// One symbol per object: a Character is itself, Space " ", FixedSpace "~",
// Indent ">", LineBreak "/", NewPage "#", Image "@", Flash "$", Tab "^",
// FootnoteMark "*".
std::string Shape(const QzxBook& book);

// Objects made directly from a shape (the inverse of Shape; "@" pictures
// are 100 by 50), with style 0 and no flags.
std::unique_ptr<QzxBook> BookOfShape(std::string_view shape);

}  // namespace Qorin::testing
