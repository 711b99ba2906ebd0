// A book of three content files of 100 objects each for the note tests,
// laid out with a chosen number of objects per page (10 gives 3 files × 10
// pages).  Every object is three UTF-8 bytes (one Hangul syllable), object
// indexes are book-wide like the engine's, and a content file the book does
// not have is answered as the engine does (page -1, the object count).
#pragma once

#include <algorithm>
#include <string>

#include "reader/costra_nav.h"

namespace Qorin::fakes {

class FakeBookNav : public COstraNav {
 public:
  static constexpr int32_t kFiles = 3;
  static constexpr int32_t kObjects = 100;
  static constexpr int32_t kBytesPerObject = 3;

  explicit FakeBookNav(int32_t objectsPerPage = 10) : perPage_(objectsPerPage) {}

  static std::u16string FileName(int32_t file) { return u"Text/c" + std::u16string(1, char16_t(u'1' + file)) + u".xhtml"; }

  int32_t PagesPerFile() const { return kObjects / perPage_; }

  CToc& GetToc() override { return toc_; }
  int32_t GetPageCount() override { return kFiles * PagesPerFile(); }
  PageIndex GetLastDrawnPage() override { return {}; }
  std::optional<PageIndex> GetLink(std::u16string_view, std::u16string_view) override { return std::nullopt; }
  MarkablePosition GetMarkablePosition(PageIndex page) override { return {page.value * perPage_}; }
  std::u16string GetMarkableString(PageIndex page) override { return u"쪽 " + Digits(page.value); }
  PageIndex GetPageMarkPosition(MarkablePosition position) override {
    return {std::clamp(position.value / perPage_, 0, GetPageCount() - 1)};
  }
  PageIndex GetTotalPageBeforeContent(std::u16string_view file) override {
    const int32_t index = FileIndex(file);
    return {index < 0 ? 0 : index * PagesPerFile()};
  }
  int32_t GetContentCopyByPage(PageIndex) override { return 0; }
  PageIndex GetTotalPageBeforeContentCopy(std::u16string_view file, int32_t) override {
    return GetTotalPageBeforeContent(file);
  }
  PageInFile GetContentPageAtPosUTF8(std::u16string_view file, Utf8Offset offset) override {
    if (FileIndex(file) < 0) return {-1};
    return {std::min(offset.value / kBytesPerObject / perPage_, PagesPerFile() - 1)};
  }
  ObjectIndex ConvertObjectIndexUTF16(std::u16string_view file, Utf8Offset offset) override {
    const int32_t index = FileIndex(file);
    return {index < 0 ? kFiles * kObjects : index * kObjects + offset.value / kBytesPerObject};
  }
  bool HasContent(std::u16string_view file) override { return FileIndex(file) >= 0; }
  std::u16string GetContentByPage(PageIndex page) override {
    return FileName(std::clamp(page.value / PagesPerFile(), 0, kFiles - 1));
  }
  Utf8Offset GetContentObjectIndexUTF8(std::u16string_view, PageInFile page) override {
    return {page.value * perPage_ * kBytesPerObject};
  }
  Utf8Offset GetContentObjectCountUTF8(std::u16string_view, PageInFile) override {
    return {perPage_ * kBytesPerObject};
  }
  Utf8Offset ConvertObjectIndexUTF8(std::u16string_view, ObjectIndex objectInFile) override {
    return {objectInFile.value * kBytesPerObject};
  }

 private:
  static std::u16string Digits(int32_t n) {
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
  }
  static int32_t FileIndex(std::u16string_view file) {
    for (int32_t i = 0; i < kFiles; ++i)
      if (file == FileName(i)) return i;
    return -1;
  }

  int32_t perPage_;
};

}  // namespace Qorin::fakes
