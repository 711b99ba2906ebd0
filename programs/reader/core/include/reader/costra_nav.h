// `COstraNav`: the navigation side every format engine's wrapper offers
// (EPUB, KPC, PDF), with the book's table of contents `CToc`.  The contents,
// note-list and search dialogs and the reading-note context work through it,
// so they treat every format alike: page counting, links, reading positions
// (the engine's markable object positions), content files and object
// indexes.  `IEpubReader` (the EPUB-family wrappers) adds its own
// operations after these.
//
// The same operations appear under a second set of names in part of the
// reader's design notes; this table maps them to the names used here:
//
//   other name          name here
//   GetLinkPage         GetLink
//   GetPagePosition     GetMarkablePosition
//   GetPageLabel        GetMarkableString
//   GetPageOfPosition   GetPageMarkPosition
//   GetPagesBeforeItem  GetTotalPageBeforeContent
//   GetItemPageAtUtf8   GetContentPageAtPosUTF8
//   Utf8ToObjectIndex   ConvertObjectIndexUTF16
//   GetItemOfPage       GetContentByPage
//   GetPageStartUtf8    GetContentObjectIndexUTF8
//   GetPageEndUtf8      GetContentObjectCountUTF8
//   ObjectIndexToUtf8   ConvertObjectIndexUTF8
//   CTocItem identifier, title, level, link text
//                       key, label, depth, target
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/reading_units.h"

namespace Qorin {

// One table-of-contents entry.  The filler sets depth and target after
// construction.
class CTocItem {
 public:
  CTocItem(std::u16string key, std::u16string label) : key(std::move(key)), label(std::move(label)) {}
  virtual ~CTocItem() = default;

  std::u16string key;
  std::u16string label;
  int32_t depth = 0;  // 1 = top level
  int32_t page = 0;
  std::u16string target;  // the content file, possibly with "#anchor"
};

// The table of contents in document order; items are appended at the end.
// It reads in the book's direction: a right-to-left book's entries line up
// on the right, their words in that direction.
class CToc {
 public:
  void Append(CTocItem item) { items_.push_back(std::move(item)); }
  void Clear() {
    items_.clear();
    rightToLeft_ = false;
  }
  int32_t GetCount() const { return int32_t(items_.size()); }
  const CTocItem& GetAt(int32_t index) const { return items_.at(size_t(index)); }
  const std::vector<CTocItem>& Items() const { return items_; }
  void SetRightToLeft(bool rightToLeft) { rightToLeft_ = rightToLeft; }
  bool RightToLeft() const { return rightToLeft_; }

 private:
  std::vector<CTocItem> items_;
  bool rightToLeft_ = false;
};

class COstraNav {
 public:
  virtual ~COstraNav() { toc_.Clear(); }

  virtual CToc& GetToc() = 0;
  virtual int32_t GetPageCount() = 0;
  virtual PageIndex GetLastDrawnPage() = 0;
  // The page a link leads to, none when it leads nowhere.
  virtual std::optional<PageIndex> GetLink(std::u16string_view contentFile, std::u16string_view anchor) = 0;
  // The reading position (markable object position) of a page.
  virtual MarkablePosition GetMarkablePosition(PageIndex page) = 0;
  // A short text naming the page; empty when there is none.
  virtual std::u16string GetMarkableString(PageIndex page) = 0;
  // The page that shows a reading position.
  virtual PageIndex GetPageMarkPosition(MarkablePosition position) = 0;
  // The first page of a content file: the number of pages before it.
  virtual PageIndex GetTotalPageBeforeContent(std::u16string_view contentFile) = 0;
  // A spine may list one content file several times, each a copy with pages
  // of its own.  Which copy of its content file a page shows (0 for the
  // first, and for every page of a book without such repeats).
  virtual int32_t GetContentCopyByPage(PageIndex page) = 0;
  // The first page of a copy of a content file; the first copy's when the
  // book has fewer copies.
  virtual PageIndex GetTotalPageBeforeContentCopy(std::u16string_view contentFile, int32_t copy) = 0;
  // The page of a content file (counted within the file) holding an offset.
  virtual PageInFile GetContentPageAtPosUTF8(std::u16string_view contentFile, Utf8Offset offset) = 0;
  // The book-wide object at an offset of a content file.
  virtual ObjectIndex ConvertObjectIndexUTF16(std::u16string_view contentFile, Utf8Offset offset) = 0;
  // Whether the book-wide objects of a content file are not known yet: it,
  // or a file before it, waits for its first layout, which asking for one
  // of its objects would do now.  Engines that lay out at once never wait.
  virtual bool IsContentPending(std::u16string_view) { return false; }
  // Whether the book has a content file of that name, asked without laying
  // anything out; books whose places name no content file have none.
  virtual bool HasContent(std::u16string_view) { return false; }
  // Whether the book could not read that content file (damaged): it keeps
  // its place in the book but has no pages to show.
  virtual bool IsContentRefused(std::u16string_view) { return false; }
  virtual std::u16string GetContentByPage(PageIndex page) = 0;
  // Where a page of a content file starts and ends.
  virtual Utf8Offset GetContentObjectIndexUTF8(std::u16string_view contentFile, PageInFile page) = 0;
  virtual Utf8Offset GetContentObjectCountUTF8(std::u16string_view contentFile, PageInFile page) = 0;
  // The offset of an object counted within its content file.
  virtual Utf8Offset ConvertObjectIndexUTF8(std::u16string_view contentFile, ObjectIndex objectInFile) = 0;

 protected:
  CToc toc_;
};

}  // namespace Qorin
