// The in-memory package's services.
#include "memory_package.h"

#include <algorithm>

namespace Qorin {

MemoryPackage::MemoryPackage()
    : dictionary_(std::make_unique<CHtmlDictionary>()), defaultSheet_(std::make_unique<DefaultStyleSheet>()) {}

MemoryPackage::~MemoryPackage() = default;

std::unique_ptr<RenderDocument> MemoryPackage::loadDocument(const std::u16string& name) {
  auto found = files.find(name);
  // A name that is not in the package still yields a document, parsed from null data of size 0.
  const std::string* bytes = found == files.end() ? nullptr : &found->second;
  auto document = std::make_unique<RenderDocument>(
      name, bytes ? reinterpret_cast<const uint8_t*>(bytes->data()) : nullptr, bytes ? bytes->size() : 0);
  // A cancellation left from an earlier load would otherwise stop this one at its first
  // continueLoading call.
  cancelled = false;
  CPellinParser parser(*this);
  parser.parseDocument(*document);
  // The data pointed into the string held by `files`, which a later addFile for the same path
  // replaces, so the document must not keep the pointer.
  document->data = nullptr;
  document->size = 0;
  return document;
}

RuleStore* MemoryPackage::loadStyleSheet(const std::u16string& baseFolder, const std::u16string& href) {
  auto readFile = [this](const std::u16string& path, const uint8_t*& data, size_t& size) {
    auto found = files.find(path);
    if (found == files.end()) return false;
    // Recorded just for files that were found, so a missing sheet leaves no trace in `reads`.
    reads.push_back(path);
    data = reinterpret_cast<const uint8_t*>(found->second.data());
    size = found->second.size();
    return true;
  };
  return sheets_.load(*this, readFile, baseFolder, href);
}

RuleStore* MemoryPackage::parseStyleText(RenderDocument& document, const char16_t* text, size_t length) {
  return sheets_.parseText(*this, document, text, length);
}

bool MemoryPackage::loadFontFace(const std::u16string& baseFolder, const FontFaceRule& face) {
  // Recorded before the checks, so rules that are then refused are listed too.
  fontFaceRules.push_back(face);
  if (!useEmbeddedFonts) return false;
  // The first face of a family wins; a later one reports success without its file being looked up
  // or read.
  if (std::any_of(fontFaces.begin(), fontFaces.end(), [&](const auto& known) { return known.first == face.family; }))
    return true;
  std::u16string path = resolvePath(baseFolder, face.source);
  if (!files.contains(path)) return false;
  reads.push_back(path);
  fontFaces.emplace_back(face.family, path);
  return true;
}

bool MemoryPackage::queryImageSize(const std::u16string& baseFolder, const std::u16string& src, SIZE& size) {
  auto found = imageSizes.find(resolvePath(baseFolder, src));
  if (found == imageSizes.end()) return false;
  size = found->second;
  return true;
}

void MemoryPackage::resolveElementSizes(CPellin& element) {
  // The qualifier selects the free function; the bare name would find this member.
  Qorin::resolveElementSizes(element, baseFontSize, userSizesOnly);
}

bool MemoryPackage::continueLoading() {
  if (cancelled) return false;
  // Cancelling latches: once `progress` returns false it is not asked again until loadDocument
  // clears the flag.
  if (progress && !progress()) cancelled = true;
  return !cancelled;
}

}  // namespace Qorin
