// Binds a statement's values in order, with the NULL-for-empty rules the
// tables use (an empty text or a zero number stored as NULL).
#pragma once

#include <cstdint>
#include <string_view>

#include "db/sqlite.h"

class Binder {
 public:
  explicit Binder(SQLiteStatement& statement) : statement_(statement) {}

  Binder& integer(int64_t value) {
    statement_.bindInt64(++index_, value);
    return *this;
  }
  Binder& integerOrNull(int64_t value) {
    if (value == 0) {
      statement_.bindNull(++index_);
      return *this;
    }
    return integer(value);
  }
  Binder& text(std::u16string_view value) {
    statement_.bindString(++index_, value);
    return *this;
  }
  Binder& textOrNull(std::u16string_view value) {
    if (value.empty()) {
      statement_.bindNull(++index_);
      return *this;
    }
    return text(value);
  }

 private:
  SQLiteStatement& statement_;
  int index_ = 0;
};
