// A text held once however many owners take it.  Every element keeps a
// computed style record, filled by copying its parent's and its rules'
// texts, and most of an element's attributes and a record's properties are
// never set: so a copy only counts a reference, and a text that is not set
// is a null pointer and holds nothing.  A text never changes once made;
// assigning makes or takes another.  An empty text is "not set".
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Qorin {

class SharedText {
 public:
  SharedText() = default;
  SharedText(std::u16string_view text);
  SharedText(const std::u16string& text) : SharedText(std::u16string_view(text)) {}
  SharedText(const char16_t* text) : SharedText(std::u16string_view(text)) {}
  SharedText(std::u16string&& text);
  SharedText(const SharedText& other) : block_(other.block_) {
    if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
  }
  SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~SharedText() {
    if (block_) release();
  }
  SharedText& operator=(const SharedText& other) {
    SharedText copy(other);
    std::swap(block_, copy.block_);
    return *this;
  }
  SharedText& operator=(SharedText&& other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  SharedText& operator=(std::u16string_view text) { return *this = SharedText(text); }
  SharedText& operator=(const std::u16string& text) { return *this = SharedText(text); }
  SharedText& operator=(const char16_t* text) { return *this = SharedText(text); }
  SharedText& operator=(std::u16string&& text) { return *this = SharedText(std::move(text)); }
  void clear() { release(); }

  const std::u16string& str() const { return block_ ? block_->text : emptyText(); }
  operator const std::u16string&() const { return str(); }
  operator std::u16string_view() const { return str(); }
  bool empty() const { return !block_; }
  size_t size() const { return str().size(); }
  const char16_t* c_str() const { return str().c_str(); }
  const char16_t* data() const { return str().data(); }
  char16_t operator[](size_t index) const { return str()[index]; }
  size_t find(std::u16string_view part, size_t from = 0) const { return str().find(part, from); }
  size_t find(char16_t part, size_t from = 0) const { return str().find(part, from); }
  friend bool operator==(const SharedText& a, std::u16string_view b) { return a.str() == b; }
  // Texts of the same letters are equal, whoever made them.  A template, so
  // that a literal compared with a text still takes the form above.
  template <std::same_as<SharedText> Same>
  friend bool operator==(const Same& a, const Same& b) {
    return a.block_ == b.block_ || a.str() == b.str();
  }

 private:
  struct Block {
    std::atomic<int32_t> references{1};
    std::u16string text;
  };
  static const std::u16string& emptyText();
  void release();

  Block* block_ = nullptr;
};

}  // namespace Qorin
