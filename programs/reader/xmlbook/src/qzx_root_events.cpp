// Finding the book element among a document's events.  A declaration that
// holds an element is where the book element must be: when none of its
// elements is one, the document has none, as when the model held the tree.
#include "qzx_root_events.h"

namespace Qorin {

namespace {

constexpr std::u16string_view kCdataOpen = u"<![CDATA[";

// Book documents keep their text exactly: every space counts, and "&"
// followed by anything but the five predefined entities is written as meant.
lumeno::XmlParseOptions bookDocumentOptions() {
  lumeno::XmlParseOptions options;
  options.keepWhitespace = true;
  options.predefinedEntitiesOnly = true;
  return options;
}

}  // namespace

bool QzxRootEvents::Read(const std::u16string& text) {
  return lumeno::readXmlEvents(text.c_str(), bookDocumentOptions(), *this) && search_ == Search::Done;
}

void QzxRootEvents::passOnStart() {
  if (!starting_) return;
  starting_ = false;
  Started(startName_, startAttributes_, depth_ - rootDepth_);
  startAttributes_.clear();
}

void QzxRootEvents::elementStarted(std::u16string_view name, bool isDeclaration) {
  passOnStart();
  ++depth_;
  if (search_ == Search::Inside) {
    starting_ = true;
    startName_.assign(name);
  } else if (search_ == Search::Looking && depth_ == lookingIn_ + 1) {
    holdsElement_ = true;
    if (isDeclaration) {
      lookingIn_ = depth_;
      holdsElement_ = false;
    } else {
      search_ = Search::Inside;
      rootDepth_ = depth_;
      starting_ = true;
      startName_.assign(name);
    }
  }
}

void QzxRootEvents::attributeRead(lumeno::XmlAttribute& attribute) {
  if (starting_) startAttributes_.push_back(std::move(attribute));
}

void QzxRootEvents::textRead(std::u16string_view text) {
  passOnStart();
  if (search_ == Search::Inside) TextRead(text);
}

void QzxRootEvents::clearSectionRead(std::u16string_view text, const char16_t* openTag, const char16_t*) {
  passOnStart();
  if (search_ == Search::Inside && openTag == kCdataOpen) TextRead(text);
}

void QzxRootEvents::elementEnded() {
  passOnStart();
  if (search_ == Search::Inside) {
    Ended(depth_ - rootDepth_);
    if (depth_ == rootDepth_) search_ = Search::Done;
  } else if (search_ == Search::Looking && depth_ == lookingIn_) {
    // A declaration that held no element: the search goes on beside it.
    if (holdsElement_) {
      search_ = Search::Failed;
    } else {
      --lookingIn_;
      holdsElement_ = true;
    }
  }
  --depth_;
}

namespace {

class DocumentMeasure : public QzxRootEvents {
 public:
  explicit DocumentMeasure(QzxDocumentSize& size) : size_(size) {}

 private:
  void Started(std::u16string_view, std::vector<lumeno::XmlAttribute>&, int32_t) override { ++size_.elements; }
  void TextRead(std::u16string_view text) override { size_.textUnits += text.size(); }
  void Ended(int32_t) override {}

  QzxDocumentSize& size_;
};

}  // namespace

bool MeasureQzxDocument(const std::u16string& text, QzxDocumentSize& size) {
  size = {};
  DocumentMeasure measure(size);
  return measure.Read(text);
}

}  // namespace Qorin
