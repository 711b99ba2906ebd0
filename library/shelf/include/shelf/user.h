// `User`: the member signed in to the store.  The log-in windows fill it and
// hand it to the data object; the shelf's requests read its member number.
#pragma once

#include <mutex>
#include <string>

#include "db/ref_count.h"

namespace shelf {

class User : public FW::RefCounted<User> {
 public:
  static FW::RefPtr<User> create() { return FW::RefPtr<User>::adopt(new User); }

  std::u16string getMemberNum() const { return read(memberNum_); }
  std::u16string getName() const { return read(name_); }
  std::u16string getUserId() const { return read(userId_); }
  bool isAdult() const {
    std::lock_guard lock(mutex_);
    return adult_;
  }
  void setMemberNum(std::u16string value) { write(memberNum_, std::move(value)); }
  void setName(std::u16string value) { write(name_, std::move(value)); }
  void setUserId(std::u16string value) { write(userId_, std::move(value)); }
  void setAdult(bool value) {
    std::lock_guard lock(mutex_);
    adult_ = value;
  }

 private:
  User() = default;
  // Workers read the member number while the window thread may sign in again.
  std::u16string read(const std::u16string& field) const {
    std::lock_guard lock(mutex_);
    return field;
  }
  void write(std::u16string& field, std::u16string value) {
    std::lock_guard lock(mutex_);
    field = std::move(value);
  }

  mutable std::mutex mutex_;
  std::u16string memberNum_;
  std::u16string name_;
  std::u16string userId_;
  bool adult_ = false;
};

}  // namespace shelf
