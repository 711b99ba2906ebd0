// QzxBook: the in-memory model of one book of the store's own XML format
// (documents ".qzx"/".xml", book packages, and plain-text books), as the
// reader's own-format player keeps it while the book is open.
//
// The model is filled in stages: the file fields and the book type from the
// path (qzx_files.cpp), the document or plain text into a flat list of
// objects with anchors, links, the contents range and the metadata
// (qzx_parse_xml.cpp, qzx_text_objects.cpp), the styles from the style sheet
// (qzx_styles.cpp), the object sizes from the fonts (qzx_measure.cpp) and
// the page starts for a page size (qzx_paginate.cpp).  Page drawing, hit
// tests, positions and search then read it (qzx_positions.cpp,
// qzx_search.cpp).  QzxBookOpener (qzx_book_opener.h) runs the stages the
// way the player opens a book.
//
// A model is used by one thread at a time: the open-book thread while it
// loads, the window thread afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/huge_page_allocator.h"
#include "platform/logfont.h"
#include "platform/types.h"
#include "xmlbook/qzx_measure_context.h"
#include "xmlbook/qzx_package.h"
#include "xmlbook/qzx_style_sheet.h"

namespace Qorin {

enum QzxBookKind : int32_t { kQzxTextBook = 0, kQzxImageBookKind = 1, kQzxFlashBook = 2 };

enum QzxObjectKind : uint8_t {
  kQzxCharacter = 1,
  kQzxSpace = 2,
  kQzxFixedSpace = 3,
  kQzxIndent = 4,
  kQzxLineBreak = 5,
  kQzxNewPage = 6,
  kQzxImage = 7,
  kQzxFlash = 8,
  kQzxTab = 9,
  kQzxFootnoteMark = 11,
};

// Object flags.
enum : uint8_t {
  kQzxBold = 0x01,
  kQzxItalic = 0x02,
  kQzxUnderline = 0x04,
  kQzxLineThrough = 0x08,
  kQzxCentred = 0x10,
  kQzxRightAligned = 0x20,
  kQzxSearchHit = 0x40,
  kQzxHidden = 0x80,
};

enum QzxLinkKind : uint8_t { kQzxInternalLink = 1, kQzxExternalLink = 2, kQzxClipLink = 3 };

// The picture or movie of an Image or Flash object: its path as the document
// wrote it and its declared size.
struct QzxMedia {
  std::u16string path;
  int32_t width = 0;
  int32_t height = 0;
};

// A book holds millions of these: 24 bytes each.
struct QzxObject {
  uint8_t kind = 0;
  uint8_t style = 0;  // index into the style list
  uint8_t flags = 0;
  uint8_t linkMark = 0;    // 1 inside a link element
  char16_t character = 0;  // of a Character object, else 0
  std::unique_ptr<QzxMedia> media;
  SIZE size{0, 0};
};
static_assert(sizeof(QzxObject) == 24);

struct QzxAnchor {
  std::u16string id;
  int32_t object = 0;
};

struct QzxLink {
  uint8_t kind = 0;
  int32_t firstObject = 0;
  std::u16string target;  // anchor id, address or clip name
};

// The metadata, twelve texts in this order.
struct QzxBookInfo {
  std::u16string title, description, creator, contributor, publisher, isbn10, isbn13, date, rights,
      bookpublishdate, ebookpublishdate, ebksversion;
};

// One style of the style list; style 0 is the default style.
struct QzxStyle {
  std::u16string name;  // the selector, at most 31 units
  LOGFONTW font;        // the style's own font (full height)
  std::u16string face;  // the family as written (or the default face)
  uint8_t height = 0;   // low 8 bits of the font height
  COLORREF color = 0;
  int32_t bold = 0;
  int32_t italic = 0;
  int32_t strikeOut = 0;
  int32_t underline = 0;
  uint8_t alignment = 1;  // 1 left, 2 centre, 3 right
  int32_t indent = 0;     // first-line indent in pixels

  // A font from this style: face and height from `second` when given, the
  // weight (700 when bold), italic, underline and strike-out from this style.
  LOGFONTW CreateFont(const QzxStyle* second = nullptr) const;
};

// The image-book model of an image book (kept by the image-book module):
// what loading asks of it.
class QzxImageBookModel {
 public:
  virtual ~QzxImageBookModel() = default;
  // Takes the description's source: a path of an existing file, or
  // "IMAGEBOOK" for a description inside the book package.  False when refused.
  virtual bool SetSource(const std::u16string& source) = 0;
  virtual bool Open() = 0;
  virtual void StartDownload() = 0;
};

// A long book holds millions of objects, written once at parsing.
using QzxObjectList = std::vector<QzxObject, lumeno::HugePageAllocator<QzxObject>>;

using QzxProgressCallback = std::function<void(int32_t percent)>;

// The size of a document's book element: its elements (itself included)
// and the text units of its texts.
struct QzxDocumentSize {
  int32_t elements = 0;
  size_t textUnits = 0;
};

class QzxBook {
 public:
  QzxBook();
  ~QzxBook();
  QzxBook(const QzxBook&) = delete;
  QzxBook& operator=(const QzxBook&) = delete;

  // --- fields -------------------------------------------------------------
  std::unique_ptr<QzxImageBookModel> imageBook;
  int32_t kind = kQzxTextBook;
  std::unique_ptr<QzxPackage> package;
  int32_t lineGap = 20;
  QzxStyleSheet styleSheet;
  int32_t type = 0;  // book-type code
  int32_t currentTextPage = 0;
  int32_t currentImagePage = 0;
  QzxBookInfo info;
  // The plain text of a text book, or the XML document SetDocumentText took,
  // until the objects are made of it.
  std::u16string documentText;
  QzxDocumentSize documentSize;  // of the XML document
  std::u16string styleText;
  std::u16string bookPath;
  std::u16string fileName;
  std::u16string folder;  // ends with the separator
  std::u16string extension;
  uint32_t fileSize = 0;
  std::u16string imageBookLocation;
  std::u16string mainFlashName;
  int32_t flashCount = 0;
  int32_t searchDisplay = 0;
  LOGFONTW defaultFont;
  int32_t tocStart = -1;
  int32_t tocEnd = -1;
  QzxObjectList objects;
  std::vector<QzxStyle> styles;
  std::vector<uint32_t> pageStarts;
  std::vector<int32_t> pageAnchors;  // positions in `anchors` of the "_qz.page." anchors
  std::vector<QzxAnchor> anchors;
  std::vector<QzxLink> links;
  std::vector<int32_t> images;  // object indices of the Image objects
  std::vector<uint32_t> searchHits;
  std::u16string lastSearchWord;
  int32_t lastLayoutWidth = 0;
  int32_t lastLayoutHeight = 0;
  int32_t adult = 0;

  // Opens book packages; the shared package reader unless a caller sets one.
  QzxPackageOpener packageOpener;
  // Reports a message-table identifier to the player that owns this model.
  std::function<void(int32_t message)> messageRelay;

  // --- small queries (qzx_book.cpp) ---------------------------------------
  // The characters of objects first..first+count (inclusive), a Space or
  // LineBreak read as one space, trimmed; empty past the last object.
  std::u16string GetText(int32_t first, int32_t count) const;
  // The text of the link that starts at `first`.
  std::u16string GetLinkText(int32_t first) const;
  // The object of the first anchor whose id equals `name` ignoring case; -1.
  int32_t FindAnchor(std::u16string_view name) const;
  // The book path up to and including its last separator; empty without one.
  std::u16string GetFolder() const;
  // The file a picture, clip or movie path of the content names inside the
  // book's folder; none when the path is absolute, climbs out with "..",
  // or is empty.  Book content never reaches files outside its folder.
  std::optional<std::u16string> ResolveContentPath(std::u16string_view path) const;
  // The anchor record of the n-th paper page (0-based position in pageAnchors).
  const QzxAnchor& PageAnchor(size_t position) const { return anchors[size_t(pageAnchors[position])]; }
  // Releases the image-book model, every record and the package.
  void Close();

  // --- files and loading (qzx_files.cpp) ----------------------------------
  bool SetFile(std::u16string_view path);
  bool DetectType();
  // Reads a plain-text book into documentText, which stays empty when the
  // file cannot be read; false (and told) only when it is over
  // kQzxDocumentLimit, as a book too large to open.
  bool ReadTextFile();
  bool ReadQzxFile();
  bool ReadQzsFile();
  bool ReadPackage();
  std::u16string GetStylePath() const;
  std::u16string GetPackagePath() const;
  std::u16string GetImageBookPath() const;
  // Takes a document text for ParseXml; false when it is not usable XML.
  bool SetDocumentText(std::u16string text);

  // --- objects (qzx_text_objects.cpp, qzx_parse_xml.cpp) ------------------
  bool ParseXml(const QzxProgressCallback& progress = {});
  bool TextToObjects(const QzxProgressCallback& progress = {});
  // lineStart may be null; progress (may be empty) is reported every
  // hundredth character.
  bool AddText(std::u16string_view text, uint8_t style, uint8_t flags, int32_t linkMark, int32_t paragraphCount,
               bool* lineStart, const QzxProgressCallback& progress = {});
  bool AddFigure(std::u16string_view uri, int32_t width, int32_t height, uint8_t style, uint8_t flags,
                 int32_t linkMark);
  void AddSpecialCharacter(std::u16string_view comment, uint8_t style, uint8_t flags, int32_t linkMark);
  bool FinishObjects();
  static uint8_t FlagsOfType(std::u16string_view type);
  static int32_t ParseSize(std::u16string_view text);

  // --- styles (qzx_styles.cpp) --------------------------------------------
  bool BuildStyles(const QzxMeasureContext& context);
  void SetDefaultStyle();
  bool SetDefaultFont(const LOGFONTW& font);
  int32_t StyleIndexOfRole(std::u16string_view role) const;

  // --- measuring and pagination (qzx_measure.cpp, qzx_paginate.cpp) -------
  bool MeasureObjects(QzxMeasureContext& context, const QzxProgressCallback& progress, bool useSameFont);
  bool Paginate(int32_t width, int32_t height, bool force, bool twoPage, int32_t gutter);
  bool IsBlankRange(int32_t first, int32_t last) const;
  int32_t PageCount() const { return int32_t(pageStarts.size()); }

  // --- positions (qzx_positions.cpp) --------------------------------------
  int32_t PaperPageOfPage(int32_t page) const;
  int32_t LastPaperPageOfPage(int32_t page) const;
  int32_t PageOfPaperPage(int32_t paperPage) const;
  int32_t PageOfObject(int32_t object) const;
  int32_t PaperPageOfObject(int32_t object) const;
  int32_t FootnoteEnd(int32_t object) const;
  void ReadAdultFlag();

 private:
  int32_t PaperPageSearch(int32_t position) const;
  void RelayMessage(int32_t message) const;
};

// Searches the book for `word` (trimmed; case ignored for ASCII letters),
// marks the objects of every hit with the search-hit flag after clearing
// the previous marks, and lists the first object of every hit.  Spaces,
// line breaks and other non-character objects inside a match are passed
// over.  Answers the hit count, -1 for an empty word; the same word again
// answers the previous count without searching.
int32_t FindTextInQzxBook(QzxBook& book, std::u16string_view word);

}  // namespace Qorin
