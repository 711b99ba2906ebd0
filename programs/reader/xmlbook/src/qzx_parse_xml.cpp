// The walk over a document of the store's own XML format: one pass in
// document order that turns elements and their text into the model's objects,
// anchors, page anchors, links, contents range, metadata and book type.
//
// Every element below the root may name a style ("role"), replace the flags
// ("type") and name an anchor ("id"); some elements act when entered (links,
// paragraphs, footnotes, the contents, the cover), some only when they hold
// no child element (pictures, special characters, metadata).  Text between
// elements is content like any other.
#include "platform/text.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

using lumeno::equalsIgnoreCase;
using lumeno::trim;
using lumeno::XmlNode;
using lumeno::XmlOrderKind;

namespace {

constexpr std::u16string_view kPageAnchorPrefix = u"_qz.page.";
constexpr char16_t kCdataOpen[] = u"<![CDATA[";

// Attribute names are exact, unlike element names.
std::u16string_view attributeOf(const XmlNode& element, std::u16string_view name) {
  for (int32_t i = 0; i < element.attributeCount(); ++i) {
    const lumeno::XmlAttributeView attribute = element.attributeAt(i);
    if (attribute.name && name == attribute.name) return attribute.value ? attribute.value : u"";
  }
  return {};
}

// The text items of an element in document order, character-data sections
// included and comments left out, between order positions [from, to).
std::u16string textBetween(const XmlNode& element, int32_t from, int32_t to) {
  std::u16string text;
  for (int32_t i = from; i < to; ++i) {
    const int32_t entry = element.orderEntry(i);
    const auto kind = XmlOrderKind(entry & 3);
    if (kind == XmlOrderKind::Text) {
      text += element.textAt(entry >> 2);
    } else if (kind == XmlOrderKind::ClearSection) {
      const lumeno::XmlClearSectionView section = element.clearSectionAt(entry >> 2);
      if (std::u16string_view(section.openTag) == kCdataOpen) text += section.text;
    }
  }
  return text;
}

struct DocumentSize {
  int32_t elements = 0;
  size_t textUnits = 0;
};

// Elements (for progress) and text units (an upper bound of the objects
// the text makes, so the object list is allocated once).
void measureDocument(const XmlNode& element, DocumentSize& size) {
  ++size.elements;
  for (int32_t i = 0; i < element.textCount(); ++i) size.textUnits += std::char_traits<char16_t>::length(element.textAt(i));
  for (int32_t i = 0; i < element.clearSectionCount(); ++i)
    size.textUnits += std::char_traits<char16_t>::length(element.clearSectionAt(i).text);
  for (int32_t i = 0; i < element.childCount(); ++i) measureDocument(element.childAt(i), size);
}

enum class Element { Other, Cover, Toc, Uri, Xref, Figref, Paragraph, Ebook, Footnote, Fig, Xcharacter, Meta };

Element classify(std::u16string_view name) {
  if (name == u"fig") return Element::Fig;
  if (name == u"xcharacter") return Element::Xcharacter;
  static constexpr std::pair<std::u16string_view, Element> kNames[] = {
      {u"cover", Element::Cover}, {u"toc", Element::Toc},       {u"uri", Element::Uri},
      {u"xref", Element::Xref},   {u"figref", Element::Figref}, {u"p", Element::Paragraph},
      {u"title", Element::Paragraph}, {u"ebook", Element::Ebook}, {u"footnote", Element::Footnote},
  };
  for (const auto& [known, element] : kNames)
    if (equalsIgnoreCase(name, known)) return element;
  if (lumeno::startsWithIgnoreCase(name, u"dc:") || equalsIgnoreCase(name, u"x-meta")) return Element::Meta;
  return Element::Other;
}

// One walk: the state that lives during one ParseXml call.
class DocumentWalk {
 public:
  DocumentWalk(QzxBook& book, const QzxProgressCallback& progress, int32_t elementCount)
      : book_(book), progress_(progress), elementCount_(elementCount) {}

  void walkRoot(const XmlNode& root) {
    styles_.push_back(uint8_t(book_.StyleIndexOfRole(attributeOf(root, u"role"))));
    flags_.push_back(QzxBook::FlagsOfType(attributeOf(root, u"type")));
    elementNumber_ = 1;
    // The root's own text before its first child is not content.
    walkChildren(root, 0);
  }

 private:
  // The children of `element` (at `depth`) and the text between and after them.
  void walkChildren(const XmlNode& element, int32_t depth) {
    const int32_t orderCount = element.orderCount();
    int32_t position = 0;
    while (position < orderCount && XmlOrderKind(element.orderEntry(position) & 3) != XmlOrderKind::Child) ++position;
    while (position < orderCount) {
      const XmlNode child = element.childAt(element.orderEntry(position) >> 2);
      enter(child, depth + 1);
      leave(child, depth);
      int32_t next = position + 1;
      while (next < orderCount && XmlOrderKind(element.orderEntry(next) & 3) != XmlOrderKind::Child) ++next;
      addText(textBetween(element, position + 1, next), depth);
      position = next;
    }
  }

  void enter(const XmlNode& element, int32_t depth) {
    ++elementNumber_;
    if (progress_) progress_(elementCount_ > 0 ? int32_t(20 + 60 * int64_t(elementNumber_) / (elementCount_ + 1)) : 50);
    const std::u16string_view name = element.name() ? element.name() : u"";
    const size_t anchorsBefore = book_.anchors.size();
    const std::u16string_view id = trim(attributeOf(element, u"id"));
    if (!id.empty()) {
      book_.anchors.push_back({std::u16string(id), int32_t(book_.objects.size())});
      if (lumeno::startsWithIgnoreCase(id, kPageAnchorPrefix))
        book_.pageAnchors.push_back(int32_t(book_.anchors.size() - 1));
    }
    const std::u16string_view role = attributeOf(element, u"role");
    const bool hasRole = hasAttribute(element, u"role");
    styles_.resize(size_t(depth) + 1);
    flags_.resize(size_t(depth) + 1);
    styles_[size_t(depth)] = hasRole ? uint8_t(book_.StyleIndexOfRole(role)) : styles_[size_t(depth) - 1];
    flags_[size_t(depth)] =
        hasAttribute(element, u"type") ? QzxBook::FlagsOfType(attributeOf(element, u"type")) : flags_[size_t(depth) - 1];

    const Element kind = classify(name);
    applyEntryEffect(kind, element, depth, anchorsBefore);
    if (footnoteOpen_) flags_[size_t(depth)] |= kQzxHidden;

    if (element.childCount() > 0) {
      int32_t first = 0;
      while (XmlOrderKind(element.orderEntry(first) & 3) != XmlOrderKind::Child) ++first;
      addText(textBetween(element, 0, first), depth);
      walkChildren(element, depth);
    } else {
      applyLeafEffect(kind, name, element, depth);
    }
  }

  static bool hasAttribute(const XmlNode& element, std::u16string_view name) {
    for (int32_t i = 0; i < element.attributeCount(); ++i) {
      const lumeno::XmlAttributeView attribute = element.attributeAt(i);
      if (attribute.name && name == attribute.name) return true;
    }
    return false;
  }

  void applyEntryEffect(Element kind, const XmlNode& element, int32_t depth, size_t anchorsBefore) {
    const uint8_t style = styles_[size_t(depth)];
    switch (kind) {
      case Element::Cover:
        discardBeforeCover(anchorsBefore);
        break;
      case Element::Toc:
        book_.tocStart = int32_t(book_.objects.size());
        tocDepth_ = depth;
        break;
      case Element::Uri:
        startLink(kQzxExternalLink, attributeOf(element, u"ulink"), depth);
        break;
      case Element::Xref:
        startLink(kQzxInternalLink, attributeOf(element, u"idref"), depth);
        break;
      case Element::Figref: {
        const std::u16string_view comment = attributeOf(element, u"comment");
        if (comment.size() > 8 && lumeno::startsWithIgnoreCase(comment, u"file") &&
            lumeno::endsWithIgnoreCase(comment, u".mp3"))
          startLink(kQzxClipLink, comment, depth);
        break;
      }
      case Element::Paragraph:
        ++paragraphCount_;
        lineStart_ = true;
        break;
      case Element::Ebook:
        book_.info.ebksversion = attributeOf(element, u"ebksversion");
        break;
      case Element::Footnote: {
        QzxObject& mark = book_.objects.emplace_back();
        mark.kind = kQzxFootnoteMark;
        mark.style = style;
        mark.flags = flags_[size_t(depth)];
        flags_[size_t(depth)] = uint8_t((flags_[size_t(depth)] & ~(kQzxCentred | kQzxRightAligned)) | kQzxHidden);
        footnoteOpen_ = true;
        footnoteStyle_ = style;
        footnoteFlags_ = flags_[size_t(depth)];
        break;
      }
      default:
        break;
    }
  }

  // Everything before the cover is discarded: its objects, pictures,
  // anchors, page anchors and links would otherwise point into nothing.
  void discardBeforeCover(size_t anchorsBefore) {
    book_.objects.clear();
    book_.images.clear();
    // The cover's own anchor now names the first object.
    std::vector<QzxAnchor> kept(book_.anchors.begin() + std::ptrdiff_t(anchorsBefore), book_.anchors.end());
    for (QzxAnchor& anchor : kept) anchor.object = 0;
    std::vector<int32_t> keptPages;
    for (int32_t position : book_.pageAnchors)
      if (size_t(position) >= anchorsBefore) keptPages.push_back(position - int32_t(anchorsBefore));
    book_.anchors = std::move(kept);
    book_.pageAnchors = std::move(keptPages);
    book_.links.clear();
    if (tocDepth_ < 0) {
      book_.tocStart = -1;
      book_.tocEnd = -1;
    } else {
      book_.tocStart = 0;
    }
  }

  void startLink(uint8_t kind, std::u16string_view target, int32_t depth) {
    if (target.empty()) return;
    book_.links.push_back({kind, int32_t(book_.objects.size()), std::u16string(target)});
    linkDepth_ = depth - 1;
    linkMark_ = 1;
  }

  void applyLeafEffect(Element kind, std::u16string_view name, const XmlNode& element, int32_t depth) {
    const uint8_t style = styles_[size_t(depth)];
    const uint8_t flags = flags_[size_t(depth)];
    switch (kind) {
      case Element::Fig:
        book_.AddFigure(attributeOf(element, u"uri"), QzxBook::ParseSize(attributeOf(element, u"sizex")),
                        QzxBook::ParseSize(attributeOf(element, u"sizey")), style, flags, linkMark_);
        return;
      case Element::Xcharacter:
        book_.AddSpecialCharacter(attributeOf(element, u"comment"), style, flags, linkMark_);
        return;
      case Element::Meta:
        if (storeMetadata(name, element)) return;
        break;
      default:
        break;
    }
    addText(textBetween(element, 0, element.orderCount()), depth);
  }

  // False when the element is no metadata element after all.
  bool storeMetadata(std::u16string_view name, const XmlNode& element) {
    QzxBookInfo& info = book_.info;
    const auto text = [&] { return std::u16string(trim(textBetween(element, 0, element.orderCount()))); };
    static constexpr std::pair<std::u16string_view, std::u16string QzxBookInfo::*> kFields[] = {
        {u"dc:title", &QzxBookInfo::title},         {u"dc:description", &QzxBookInfo::description},
        {u"dc:creator", &QzxBookInfo::creator},     {u"dc:contributor", &QzxBookInfo::contributor},
        {u"dc:publisher", &QzxBookInfo::publisher}, {u"dc:date", &QzxBookInfo::date},
        {u"dc:rights", &QzxBookInfo::rights},
    };
    for (const auto& [field, member] : kFields) {
      if (equalsIgnoreCase(name, field)) {
        info.*member = text();
        return true;
      }
    }
    if (equalsIgnoreCase(name, u"dc:format")) {
      applyFormat(text());
      return true;
    }
    if (!equalsIgnoreCase(name, u"x-meta")) return false;
    const std::u16string_view key = attributeOf(element, u"name");
    const std::u16string_view content = attributeOf(element, u"content");
    if (equalsIgnoreCase(key, u"ISBN10"))
      info.isbn10 = content;
    else if (equalsIgnoreCase(key, u"ISBN13"))
      info.isbn13 = content;
    else if (equalsIgnoreCase(key, u"bookpublishdate"))
      info.bookpublishdate = content;
    else if (equalsIgnoreCase(key, u"ebookpublishdate")) {
      if (!equalsIgnoreCase(content, u"{epubdate}")) info.ebookpublishdate = content;
    } else if (equalsIgnoreCase(key, u"adult")) {
      if (equalsIgnoreCase(content, u"Y")) book_.adult = 1;
    }
    return true;
  }

  void applyFormat(std::u16string_view format) {
    const bool package = book_.type >= 4 && book_.type <= 6;
    const bool documentFile = book_.type == 3;
    if (equalsIgnoreCase(format, u"application/x-shockwave-flash")) {
      if (package) book_.type = 11;
      if (documentFile) book_.type = 12;
    } else if (equalsIgnoreCase(format, u"application/xml+image")) {
      if (package) book_.type = 15;
      if (documentFile) book_.type = 16;
    }
  }

  // Climbing out of `element` back to `depth`, its parent's depth.
  void leave(const XmlNode& element, int32_t depth) {
    if (linkMark_ && linkDepth_ == depth) linkMark_ = 0;
    if (tocDepth_ >= 0 && tocDepth_ - 1 == depth) {
      book_.tocEnd = int32_t(book_.objects.size()) - 1;
      tocDepth_ = -1;
    }
    const std::u16string_view name = element.name() ? element.name() : u"";
    const Element kind = classify(name);
    if (kind == Element::Paragraph) {
      pushBreak(styles_[size_t(depth)], flags_[size_t(depth)]);
      --paragraphCount_;
    } else if (kind == Element::Footnote) {
      pushBreak(footnoteStyle_, footnoteFlags_);
      footnoteOpen_ = false;
    }
  }

  void pushBreak(uint8_t style, uint8_t flags) {
    for (uint8_t kind : {uint8_t(kQzxLineBreak), uint8_t(kQzxIndent)}) {
      QzxObject& object = book_.objects.emplace_back();
      object.kind = kind;
      object.style = style;
      object.flags = flags;
    }
  }

  void addText(std::u16string_view text, int32_t depth) {
    if (text.empty()) return;
    book_.AddText(text, styles_[size_t(depth)], flags_[size_t(depth)], linkMark_, paragraphCount_, &lineStart_);
  }

  QzxBook& book_;
  const QzxProgressCallback& progress_;
  const int32_t elementCount_;
  int32_t elementNumber_ = 0;
  std::vector<uint8_t> styles_;  // per depth
  std::vector<uint8_t> flags_;   // per depth
  int32_t paragraphCount_ = 0;
  bool lineStart_ = false;
  int32_t linkDepth_ = -1;
  int32_t linkMark_ = 0;
  int32_t tocDepth_ = -1;
  bool footnoteOpen_ = false;
  uint8_t footnoteStyle_ = 0;
  uint8_t footnoteFlags_ = 0;
};

}  // namespace

bool QzxBook::ParseXml(const QzxProgressCallback& progress) {
  if (!objects.empty()) return false;
  if (document.isEmpty() || document.childCount() == 0) return true;
  DocumentSize size;
  measureDocument(document, size);
  // Each element adds at most a mark, a picture or a break and an indent;
  // the final break comes last.
  objects.reserve(size.textUnits + 2 * size_t(size.elements) + 1);
  DocumentWalk walk(*this, progress, size.elements);
  walk.walkRoot(document);
  // The objects hold everything the book needs; the tree is several times
  // their size.
  document = lumeno::XmlNode();
  return true;
}

}  // namespace Qorin
