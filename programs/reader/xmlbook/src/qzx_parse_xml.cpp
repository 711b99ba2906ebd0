// The walk over a document of the store's own XML format: one pass in
// document order that turns elements and their text into the model's objects,
// anchors, page anchors, links, contents range, metadata and book type.
//
// Every element below the root may name a style ("role"), replace the flags
// ("type") and name an anchor ("id"); some elements act when entered (links,
// paragraphs, footnotes, the contents, the cover), some only when they hold
// no child element (pictures, special characters, metadata).  Text between
// elements is content like any other.
//
// The walk follows the document as it is read: an element's own effects
// wait for its end only where they depend on whether it holds an element.
#include "platform/text.h"
#include "qzx_root_events.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

using lumeno::equalsIgnoreCase;
using lumeno::trim;
using lumeno::XmlAttribute;

namespace {

constexpr std::u16string_view kPageAnchorPrefix = u"_qz.page.";

// Attribute names are exact, unlike element names.
const XmlAttribute* findAttribute(const std::vector<XmlAttribute>& attributes, std::u16string_view name) {
  for (const XmlAttribute& attribute : attributes)
    if (attribute.name == name) return &attribute;
  return nullptr;
}

std::u16string_view attributeOf(const std::vector<XmlAttribute>& attributes, std::u16string_view name) {
  const XmlAttribute* attribute = findAttribute(attributes, name);
  if (!attribute || !attribute->value) return {};
  return *attribute->value;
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
class DocumentWalk : public QzxRootEvents {
 public:
  DocumentWalk(QzxBook& book, const QzxProgressCallback& progress, int32_t elementCount)
      : book_(book), progress_(progress), elementCount_(elementCount) {}

 private:
  // An element entered and not yet left.
  struct OpenElement {
    Element kind = Element::Other;
    std::u16string name;
    std::vector<XmlAttribute> attributes;
    bool holdsElement = false;
  };

  void Started(std::u16string_view name, std::vector<XmlAttribute>& attributes, int32_t depth) override {
    if (depth == 0) {
      styles_.push_back(uint8_t(book_.StyleIndexOfRole(attributeOf(attributes, u"role"))));
      flags_.push_back(QzxBook::FlagsOfType(attributeOf(attributes, u"type")));
      elementNumber_ = 1;
    } else {
      OpenElement& parent = open_[size_t(depth) - 1];
      // The root's own text before its first child is not content.
      if (depth > 1 || parent.holdsElement) addText(depth - 1);
      text_.clear();
      parent.holdsElement = true;
    }
    if (open_.size() <= size_t(depth)) open_.resize(size_t(depth) + 1);
    OpenElement& element = open_[size_t(depth)];
    element.kind = classify(name);
    element.name.assign(name);
    element.attributes.swap(attributes);
    element.holdsElement = false;
    if (depth > 0) enter(element, depth);
  }

  void TextRead(std::u16string_view text) override { text_ += text; }

  void Ended(int32_t depth) override {
    const OpenElement& element = open_[size_t(depth)];
    if (element.holdsElement)
      addText(depth);
    else if (depth > 0)
      applyLeafEffect(element, depth);
    text_.clear();
    if (depth > 0) leave(element.kind, depth - 1);
  }

  void enter(const OpenElement& element, int32_t depth) {
    ++elementNumber_;
    if (progress_) progress_(elementCount_ > 0 ? int32_t(20 + 60 * int64_t(elementNumber_) / (elementCount_ + 1)) : 50);
    const std::vector<XmlAttribute>& attributes = element.attributes;
    const size_t anchorsBefore = book_.anchors.size();
    const std::u16string_view id = trim(attributeOf(attributes, u"id"));
    if (!id.empty()) {
      book_.anchors.push_back({std::u16string(id), int32_t(book_.objects.size())});
      if (lumeno::startsWithIgnoreCase(id, kPageAnchorPrefix))
        book_.pageAnchors.push_back(int32_t(book_.anchors.size() - 1));
    }
    styles_.resize(size_t(depth) + 1);
    flags_.resize(size_t(depth) + 1);
    styles_[size_t(depth)] = findAttribute(attributes, u"role")
                                 ? uint8_t(book_.StyleIndexOfRole(attributeOf(attributes, u"role")))
                                 : styles_[size_t(depth) - 1];
    flags_[size_t(depth)] = findAttribute(attributes, u"type") ? QzxBook::FlagsOfType(attributeOf(attributes, u"type"))
                                                                : flags_[size_t(depth) - 1];

    applyEntryEffect(element.kind, attributes, depth, anchorsBefore);
    if (footnoteOpen_) flags_[size_t(depth)] |= kQzxHidden;
  }

  void applyEntryEffect(Element kind, const std::vector<XmlAttribute>& attributes, int32_t depth,
                        size_t anchorsBefore) {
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
        startLink(kQzxExternalLink, attributeOf(attributes, u"ulink"), depth);
        break;
      case Element::Xref:
        startLink(kQzxInternalLink, attributeOf(attributes, u"idref"), depth);
        break;
      case Element::Figref: {
        const std::u16string_view comment = attributeOf(attributes, u"comment");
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
        book_.info.ebksversion = attributeOf(attributes, u"ebksversion");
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

  void applyLeafEffect(const OpenElement& element, int32_t depth) {
    const std::vector<XmlAttribute>& attributes = element.attributes;
    const uint8_t style = styles_[size_t(depth)];
    const uint8_t flags = flags_[size_t(depth)];
    switch (element.kind) {
      case Element::Fig:
        book_.AddFigure(attributeOf(attributes, u"uri"), QzxBook::ParseSize(attributeOf(attributes, u"sizex")),
                        QzxBook::ParseSize(attributeOf(attributes, u"sizey")), style, flags, linkMark_);
        return;
      case Element::Xcharacter:
        book_.AddSpecialCharacter(attributeOf(attributes, u"comment"), style, flags, linkMark_);
        return;
      case Element::Meta:
        if (storeMetadata(element.name, attributes)) return;
        break;
      default:
        break;
    }
    addText(depth);
  }

  // False when the element is no metadata element after all.
  bool storeMetadata(std::u16string_view name, const std::vector<XmlAttribute>& attributes) {
    QzxBookInfo& info = book_.info;
    const auto text = [&] { return std::u16string(trim(text_)); };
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
    const std::u16string_view key = attributeOf(attributes, u"name");
    const std::u16string_view content = attributeOf(attributes, u"content");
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

  // Climbing out of an element of `kind` back to `depth`, its parent's depth.
  void leave(Element kind, int32_t depth) {
    if (linkMark_ && linkDepth_ == depth) linkMark_ = 0;
    if (tocDepth_ >= 0 && tocDepth_ - 1 == depth) {
      book_.tocEnd = int32_t(book_.objects.size()) - 1;
      tocDepth_ = -1;
    }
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

  // The text read since the last element began or ended, as content of the
  // element at `depth`.
  void addText(int32_t depth) {
    if (text_.empty()) return;
    book_.AddText(text_, styles_[size_t(depth)], flags_[size_t(depth)], linkMark_, paragraphCount_, &lineStart_);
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
  std::vector<OpenElement> open_;  // per depth, kept for their capacity
  std::u16string text_;            // read since the last element began or ended
};

}  // namespace

bool QzxBook::ParseXml(const QzxProgressCallback& progress) {
  if (!objects.empty()) return false;
  if (documentText.empty()) return true;
  // Each element adds at most a mark, a picture or a break and an indent;
  // the final break comes last.  A root with no child element adds nothing.
  if (documentSize.elements > 1) objects.reserve(documentSize.textUnits + 2 * size_t(documentSize.elements) + 1);
  DocumentWalk walk(*this, progress, documentSize.elements);
  const bool read = walk.Read(documentText);
  documentText.clear();
  documentText.shrink_to_fit();
  return read;
}

}  // namespace Qorin
